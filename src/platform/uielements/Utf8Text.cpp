/*
 * Converts between UTF-8 bytes and code points, putting U+FFFD in place of what is not valid in
 * either direction. Decode checks each sequence byte by byte, Encode builds on Append, and
 * Utf16Length only counts. No state is kept between calls.
 */
#include "platform/uielements/Utf8Text.h"

namespace Zenvar::UIElements
{

std::u32string Utf8Text::Decode(std::string_view s)
{
    std::u32string out;
    // A byte yields at most one code point, so this reserve is always enough.
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n)
    {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80)
        {
            out.push_back(b0);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        // Allowed range of the second byte; some lead bytes narrow it below.
        unsigned char lo = 0x80, hi = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms; they reach the
        // last branch, as stray continuation bytes do.
        if (b0 >= 0xC2 && b0 <= 0xDF)
        {
            length = 2;
            cp = b0 & 0x1F;
        }
        else if (b0 >= 0xE0 && b0 <= 0xEF)
        {
            length = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0)
                lo = 0xA0; // no overlong forms
            if (b0 == 0xED)
                hi = 0x9F; // no surrogates
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4)
        {
            length = 4;
            cp = b0 & 0x07;
            // F0 8F BF BF would spell U+FFFF, which fits in three bytes.
            if (b0 == 0xF0)
                lo = 0x90;
            if (b0 == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        }
        else
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a broken sequence becomes one U+FFFD
        // and decoding resumes at the byte that broke it.
        size_t j = i + 1;
        int taken = 1;
        bool ok = true;
        while (taken < length)
        {
            if (j >= n)
            {
                ok = false;
                break;
            }
            const auto b = static_cast<unsigned char>(s[j]);
            const unsigned char min = taken == 1 ? lo : 0x80;
            const unsigned char max = taken == 1 ? hi : 0xBF;
            if (b < min || b > max)
            {
                ok = false;
                break;
            }
            // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
            ++j;
            ++taken;
        }
        out.push_back(ok ? cp : char32_t{0xFFFD});
        // For E2 82 41 this is the index of 41, so the result is U+FFFD and then "A". It is at
        // least one past the lead byte, so the loop always advances.
        i = j;
    }
    return out;
}

void Utf8Text::Append(std::string& out, char32_t c)
{
    // Done before the length is chosen, so surrogates and values above the range are written as
    // the three bytes of U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80)
        out.push_back(static_cast<char>(c));
    else if (c < 0x800)
    {
        // U+00E9 becomes C3 A9: the top bits 3 go in the first byte, the low six bits 0x29 in the
        // second.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf8Text::Encode(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        Append(out, c);
    return out;
}

int Utf8Text::Utf16Length(std::u32string_view text)
{
    // "a" followed by U+1F600 counts 1 + 2 = 3.
    int n = 0;
    for (char32_t c : text)
        n += Utf16Units(c);
    return n;
}

} // namespace Zenvar::UIElements
