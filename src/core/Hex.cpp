/*
 * Writes bytes as lowercase hexadecimal text and checks text for that form.
 */
#include "core/Hex.h"

#include <algorithm>

namespace Zenvar
{

std::string Hex::Encode(std::span<const uint8_t> bytes)
{
    std::string out(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // High half first: 0x3F becomes "3f".
        out[2 * i] = Digits[bytes[i] >> 4];
        out[2 * i + 1] = Digits[bytes[i] & 0xF];
    }
    return out;
}

// Uppercase digits fail, as does any other length.
bool Hex::IsLowercase(std::string_view text, size_t digits)
{
    return text.size() == digits &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace Zenvar
