#pragma once

#include "core/TextGradient.h"
#include "platform/engine/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zenvar
{

class Regex;

// Rich-text wrappers (the text renderer's tags) and text helpers.
struct StringExtensions
{
    static constexpr std::string_view TitleCaseRegexPattern = "(?!^)(The|And|Or)";
    static constexpr std::string_view ParseSizeInBytesRegexPattern =
        R"((?<value>\d+(?:\.\d*)?)\s*(?<unit>mb|gb)?)";
    static const Regex& TitleCaseRegex();
    // Case-insensitive.
    static const Regex& ParseSizeInBytesRegex();

    static std::string Boldened(std::string_view s);
    static std::string Italicized(std::string_view s);
    static std::string Sized(std::string_view s, int fontSize);
    // No closing tag: the line height holds to the end of the text.
    static std::string WithLineHeight(std::string_view s, int lineHeight);
    // "<color=#RRGGBBAA>" (uppercase) ... "</color>".
    static std::string Colored(std::string_view s, const Engine::Color& color);
    // The link id is the text itself when none is given.
    static std::string Link(std::string_view s, std::optional<std::string_view> id = std::nullopt);
    static std::string WithGradient(std::string_view s, TextGradient gradient);
    // Every run of whitespace becomes one space; the ends are not trimmed.
    static std::string WithCollapsedWhitespace(std::string_view s);
    // The current culture's title casing, then every later The, And or Or lower-cased
    // wherever it starts a word (so also "theatre", "andrew", "orange").
    static std::string ToTitleCase(std::string_view s);
    // The first "<number> [MB|GB]" in the text, in bytes (the number is read with a
    // point as its decimal separator). No number gives nothing; a number without a
    // known unit gives 0; a size beyond the 64-bit range gives nothing.
    static std::optional<int64_t> TryParseSizeInBytes(std::string_view input);
};

} // namespace Zenvar
