/*
 * Converts text between UTF-8 and UTF-16 and repairs malformed input on the way. Decode is the
 * single UTF-8 reader: conversion to UTF-16, length counting and sanitising all loop over it.
 * AppendUtf8 is the single writer, so both directions agree on what becomes U+FFFD.
 */
#include "core/Utf16.h"

namespace Zenvar
{

// `index` must be below the text's size. It moves by at least one byte on every path, which is
// what ends the callers' loops. C3 A9 gives 3 from the lead, then (3 << 6) | 0x29 = U+00E9.
char32_t Utf16::Decode(std::string_view text, size_t& index)
{
    constexpr char32_t replacement = 0xFFFD;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(index);
    if (lead < 0x80)
    {
        ++index;
        return lead;
    }
    size_t length;
    char32_t cp;
    // The valid range of the second byte narrows for E0, ED, F0 and F4 so that
    // overlong forms, surrogates and values above U+10FFFF are refused.
    uint8_t low = 0x80, high = 0xBF;
    // C0 and C1 could only begin overlong forms, so they end in the last branch with stray
    // continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        cp = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
    {
        ++index;
        return replacement;
    }
    size_t i = index + 1;
    for (size_t k = 1; k < length; ++k, ++i)
    {
        // A text ending in E2 82 yields one U+FFFD for both bytes.
        if (i >= text.size())
        {
            index = i;
            return replacement;
        }
        uint8_t b = byte(i);
        if (b < low || b > high)
        {
            // The bad byte starts the next sequence.
            index = i;
            return replacement;
        }
        // The narrowed range holds for the second byte only; later ones may be anything from 80 to
        // BF.
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    index = i;
    return cp;
}

std::u16string Utf16::FromUtf8(std::string_view text)
{
    std::u16string out;
    // Enough for any input: up to three bytes give one unit and four bytes give two.
    out.reserve(text.size());
    ForEachCodeUnit(text, [&](char16_t u) { out.push_back(u); });
    return out;
}

std::string Utf16::SanitizeUtf8(std::string_view text)
{
    std::string out;
    // Only a starting size, since one bad byte grows into the three bytes of U+FFFD.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        AppendUtf8(out, Decode(text, i));
    return out;
}

size_t Utf16::Length(std::string_view text)
{
    size_t n = 0;
    ForEachCodeUnit(text, [&](char16_t) { ++n; });
    return n;
}

void Utf16::AppendUtf8(std::string& out, char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80)
    {
        out.push_back(static_cast<char>(cp));
    }
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        // U+20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf16::ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t u = text[i];
        // Only a high surrogate directly followed by a low one is joined; any other surrogate
        // reaches AppendUtf8 alone and is replaced there.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, u);
    }
    return out;
}

} // namespace Zenvar
