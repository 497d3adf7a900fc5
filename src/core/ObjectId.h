#pragma once

#include "core/DateTime.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace Zenvar
{

class HashBuilder;

// The 12-byte identifier: three signed 32-bit parts, big-endian in byte form. A
// generated id holds its creation time in seconds since 1970 (read as unsigned), a
// 40-bit random value fixed per process and a 24-bit counter.
class ObjectId
{
public:
    constexpr ObjectId() = default;

    // From text; never fails. Null or empty text gives the empty id. Text of 23 or more
    // hexadecimal digits (an odd count gets an implied leading 0; digits after the
    // 24th are ignored) gives the id it spells; any other text maps to an id generated
    // once per text for the rest of the process.
    explicit ObjectId(std::string_view value);
    explicit ObjectId(const char* value) : ObjectId(value ? std::string_view(value) : std::string_view()) {}
    explicit ObjectId(const std::string& value) : ObjectId(std::string_view(value)) {}

    // From exactly 12 bytes; any other length fails with an argument error.
    explicit ObjectId(std::span<const uint8_t> bytes);
    // The 12 bytes at `index`; fewer remaining fail with an index error.
    ObjectId(std::span<const uint8_t> bytes, int index);
    // 12 bytes that the caller guarantees; a null pointer fails with an argument-null error.
    explicit ObjectId(const uint8_t* bytes);

    // Local ids from a 64-bit number: (1, low half, high half) ...
    explicit ObjectId(uint64_t id);
    // ... and (prefix + 2, low half, high half) for assets and picture caches.
    ObjectId(int32_t prefix, uint64_t id);

    // The legacy view's constructors: _a = timestamp, _b = machine << 8 | pid's high
    // byte, _c = pid's low byte << 24 | increment.
    ObjectId(int32_t timestamp, int32_t machine, int16_t pid, int32_t increment);
    ObjectId(const DateTime& timestamp, int32_t machine, int16_t pid, int32_t increment);

    static ObjectId Empty() { return ObjectId(); }
    bool IsEmpty() const { return _a == 0 && _b == 0 && _c == 0; }

    static ObjectId GenerateNewId();
    // Seconds since 1970 of the time converted to UTC; outside 0..4294967295 fails
    // with an argument-out-of-range error.
    static ObjectId GenerateNewId(const DateTime& timestamp);
    static ObjectId GenerateNewId(int32_t timestamp);

    // Exactly 24 hexadecimal digits; anything else fails with a format error.
    static ObjectId Parse(std::string_view s);
    static bool TryParse(std::string_view s, ObjectId& result);

    // 24 lowercase hexadecimal digits.
    std::string ToString() const;
    operator std::string() const { return ToString(); }
    std::array<uint8_t, 12> ToByteArray() const;
    // Writes the 12 bytes at `offset`; too little room fails with an argument error.
    void ToByteArray(std::span<uint8_t> destination, int offset) const;
    // Writes 12 bytes at destination + offset, room for which the caller guarantees.
    void ToByteArray(uint8_t* destination, int offset) const;

    DateTime CreationTime() const;

    // The user's voice id: bytes 1, 2, 3 and 11 of the byte form, the last three
    // widened with their sign (so a byte of 0x80 or more sets every higher bit).
    explicit operator uint32_t() const;

    void AppendHash(HashBuilder& builder) const;

    int32_t CompareTo(const ObjectId& other) const;
    bool Equals(const ObjectId& other) const { return *this == other; }
    // 861101 + 1369·_a + 37·_b + _c in wrapping 32-bit arithmetic.
    int32_t GetHashCode() const;

    friend constexpr bool operator==(const ObjectId& x, const ObjectId& y)
    {
        return x._a == y._a && x._b == y._b && x._c == y._c;
    }
    // Each part compared as unsigned, so ids sort like their bytes and texts.
    friend constexpr std::strong_ordering operator<=>(const ObjectId& x, const ObjectId& y)
    {
        if (auto c = static_cast<uint32_t>(x._a) <=> static_cast<uint32_t>(y._a); c != 0)
            return c;
        if (auto c = static_cast<uint32_t>(x._b) <=> static_cast<uint32_t>(y._b); c != 0)
            return c;
        return static_cast<uint32_t>(x._c) <=> static_cast<uint32_t>(y._c);
    }
    friend constexpr ObjectId operator^(const ObjectId& x, const ObjectId& y)
    {
        return ObjectId(PartsTag{}, x._a ^ y._a, x._b ^ y._b, x._c ^ y._c);
    }

    // Legacy view: kept by the type, used by nothing in the system.
    int32_t Timestamp() const { return _a; }
    int32_t Machine() const { return static_cast<int32_t>(static_cast<uint32_t>(_b) >> 8); }
    int16_t Pid() const;
    int32_t Increment() const { return _c & 0xFFFFFF; }

    struct Unpacked
    {
        int32_t timestamp;
        int32_t machine;
        int16_t pid;
        int32_t increment;
    };
    static std::array<uint8_t, 12> Pack(int32_t timestamp, int32_t machine, int16_t pid, int32_t increment);
    // A length other than 12 fails with an argument error.
    static Unpacked Unpack(std::span<const uint8_t> bytes);

    // The platform's generic conversion: to text, to the voice id or to the id
    // itself; any other target fails with an invalid-cast error.
    template <class T> T ConvertTo() const
    {
        if constexpr (std::is_same_v<T, std::string>)
            return ToString();
        else if constexpr (std::is_same_v<T, uint32_t>)
            return static_cast<uint32_t>(*this);
        else if constexpr (std::is_same_v<T, ObjectId>)
            return *this;
        else
            ThrowInvalidCast(typeid(T).name());
    }

private:
    struct PartsTag
    {
    };
    constexpr ObjectId(PartsTag, int32_t a, int32_t b, int32_t c) : _a(a), _b(b), _c(c) {}
    static ObjectId Create(int32_t timestamp, int64_t random, int32_t increment);
    static bool TryDecode(std::string_view text, ObjectId& result);
    [[noreturn]] static void ThrowInvalidCast(const char* target);
    void FromBytes(const uint8_t* bytes);

    int32_t _a = 0;
    int32_t _b = 0;
    int32_t _c = 0;
};

} // namespace Zenvar

template <> struct std::hash<Zenvar::ObjectId>
{
    size_t operator()(const Zenvar::ObjectId& id) const noexcept
    {
        return static_cast<size_t>(static_cast<uint32_t>(id.GetHashCode()));
    }
};
