#pragma once

#include <string>
#include <string_view>

namespace Zenvar::UIElements
{

// UTF-8 as text fields see it: decoding replaces each maximal invalid sequence with
// U+FFFD (so pasted bytes never break a field), and lengths can be counted in
// UTF-16 units, as field limits are.
class Utf8Text
{
public:
    static std::u32string Decode(std::string_view utf8);
    static std::string Encode(std::u32string_view text);
    static void Append(std::string& out, char32_t c);
    // Code units of one code point in UTF-16 (2 above U+FFFF).
    static int Utf16Units(char32_t c) { return c > 0xFFFF ? 2 : 1; }
    static int Utf16Length(std::u32string_view text);
};

} // namespace Zenvar::UIElements
