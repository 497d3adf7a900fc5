#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Zenvar
{

// The one bridge between the project's UTF-8 strings and the UTF-16 code units on
// which some behaviours are defined (hashes, text lengths and indexes). Invalid
// UTF-8 (stray continuation bytes, overlong forms, surrogates, truncated sequences)
// decodes as U+FFFD, one per maximal bad subpart, as the platform's decoders do.
class Utf16
{
public:
    // Calls `sink(char16_t)` for every UTF-16 code unit of `text`, without allocating.
    template <class Sink> static void ForEachCodeUnit(std::string_view text, Sink&& sink)
    {
        size_t i = 0;
        while (i < text.size())
        {
            char32_t cp = Decode(text, i);
            if (cp >= 0x10000)
            {
                cp -= 0x10000;
                sink(static_cast<char16_t>(0xD800 + (cp >> 10)));
                sink(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            }
            else
            {
                sink(static_cast<char16_t>(cp));
            }
        }
    }

    static std::u16string FromUtf8(std::string_view text);
    // Unpaired surrogates become U+FFFD.
    static std::string ToUtf8(std::u16string_view text);
    // The text with every invalid sequence replaced by U+FFFD (valid text is unchanged).
    static std::string SanitizeUtf8(std::string_view text);
    // The number of UTF-16 code units of `text`.
    static size_t Length(std::string_view text);
    // Appends the UTF-8 form of one code point (U+FFFD for surrogates and values above U+10FFFF).
    static void AppendUtf8(std::string& out, char32_t codePoint);

    // Decodes the code point at `index` and moves `index` past it.
    static char32_t Decode(std::string_view text, size_t& index);
};

} // namespace Zenvar
