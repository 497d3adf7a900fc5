#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Zenvar
{

// A four-character code in one 32-bit number; the first character is the most
// significant byte.
class FourCC
{
public:
    constexpr FourCC() = default;
    constexpr explicit FourCC(uint32_t value) : _value(value) {}
    // From four UTF-16 characters: only their low bits that fit survive, summed in
    // wrapping 32-bit arithmetic.
    constexpr FourCC(char16_t a, char16_t b, char16_t c, char16_t d)
        : _value((uint32_t{b} << 16) + (uint32_t{a} << 24) + ((uint32_t{c} & 0xFFFF) << 8) +
                 (uint32_t{d} & 0xFFFF))
    {
    }
    constexpr FourCC(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
        : _value(uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | uint32_t{d})
    {
    }
    // Plain characters are taken as bytes, which for ASCII is the same value.
    constexpr FourCC(char a, char b, char c, char d)
        : FourCC(static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                 static_cast<uint8_t>(d))
    {
    }

    // The four bytes at `byteOffset`, big-endian. Fewer than four bytes there fail
    // with an index error.
    static FourCC Create(std::span<const uint8_t> bytes, int byteOffset);

    constexpr uint32_t Value() const { return _value; }
    constexpr operator uint32_t() const { return _value; }

    constexpr bool Equals(FourCC other) const { return _value == other._value; }
    bool Equals(std::span<const uint8_t> bytes, int offset) const
    {
        return _value == Create(bytes, offset)._value;
    }
    friend constexpr bool operator==(FourCC a, FourCC b) { return a._value == b._value; }

    constexpr int32_t GetHashCode() const { return static_cast<int32_t>(_value); }
    // Each byte, most significant first, as one character (U+0000..U+00FF) in UTF-8.
    std::string ToString() const;

private:
    uint32_t _value = 0;
};

} // namespace Zenvar
