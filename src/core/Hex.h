#pragma once

#include "platform/engine/ColorUtility.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Zenvar
{

// The one hexadecimal codec: lowercase digits out, either case in.
struct Hex
{
    static constexpr char Digits[] = "0123456789abcdef";

    // Two lowercase digits per byte.
    static std::string Encode(std::span<const uint8_t> bytes);
    // The value of one digit; -1 for anything that is not a hexadecimal digit.
    static constexpr int DigitValue(char c) { return Engine::ColorUtility::HexDigitValue(c); }
    // Exactly `digits` lowercase hexadecimal digits (a stored MD5 digest is 32).
    static bool IsLowercase(std::string_view text, size_t digits);
};

} // namespace Zenvar
