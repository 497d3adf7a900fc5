#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Zenvar
{

class Regex;

// Strips the text renderer's tags from text that players typed or that must be
// measured without markup.
struct RichTextUtils
{
    // Group 1 is the closing slash, group 2 the tag name; the rest up to ">" is the argument.
    static constexpr std::string_view RichTextTagPattern = R"(<(/?)([\w-]+)[^>]*>)";
    static constexpr std::array<std::string_view, 4> AllowedTags{"b", "i", "s", "strikethrough"};
    static const Regex& RichTextTagRegex();

    static std::string RemoveAllTags(std::string_view input);
    // Keeps only tags whose lower-cased name is exactly one of AllowedTags (opening
    // and closing, as written): a prefix match would let size, sprite or style through.
    // An allowed tag whose argument contains "<" is removed as well.
    static std::string RemoveUnsafeTags(std::string_view input);
};

} // namespace Zenvar
