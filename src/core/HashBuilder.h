#pragma once

#include "core/Utf16.h"
#include "platform/engine/Color32.h"

#include <cstdint>
#include <string_view>

namespace Zenvar
{

// 64-bit FNV-1a over the values fed to it. Texts are fed as whole UTF-16 code units
// (each unit XOR-ed as one value, not its bytes), numbers as their little-endian
// bytes. A builder made as the plain zero value (`HashBuilder{}`) starts from 0;
// `Create()` starts from the offset basis. Both starts are part of callers' key
// formats, so neither may change.
class HashBuilder
{
public:
    static constexpr uint64_t OffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t FnvPrime = 1099511628211ull;

    constexpr HashBuilder() = default;

    static constexpr HashBuilder Create() { return HashBuilder(OffsetBasis); }
    static constexpr HashBuilder Create(uint64_t hash) { return HashBuilder(hash); }

    HashBuilder& AddString(std::string_view value)
    {
        Utf16::ForEachCodeUnit(value, [this](char16_t unit) { Step(unit); });
        return *this;
    }
    // A null text (nullptr) feeds one zero unit; any other text its code units.
    HashBuilder& AddString(const char* value)
    {
        if (value == nullptr)
        {
            Step(0);
            return *this;
        }
        return AddString(std::string_view(value));
    }
    constexpr HashBuilder& AddInt(int32_t value)
    {
        auto v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            Step((v >> (8 * i)) & 0xFF);
        return *this;
    }
    constexpr HashBuilder& AddULong(uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            Step((value >> (8 * i)) & 0xFF);
        return *this;
    }
    constexpr HashBuilder& AddByte(uint8_t value)
    {
        Step(value);
        return *this;
    }
    constexpr HashBuilder& AddBool(bool value)
    {
        Step(value ? 1 : 0);
        return *this;
    }
    constexpr HashBuilder& AddColor(Engine::Color32 color)
    {
        Step(color.r);
        Step(color.g);
        Step(color.b);
        Step(color.a);
        return *this;
    }

    constexpr uint64_t ToHash() const { return _hash; }

    // Create(), AddString(value), ToHash().
    static uint64_t Hash(std::string_view value) { return Create().AddString(value).ToHash(); }
    static uint64_t Hash(const char* value) { return Create().AddString(value).ToHash(); }

private:
    constexpr explicit HashBuilder(uint64_t hash) : _hash(hash) {}
    // Unsigned arithmetic wraps modulo 2^64, as the hash requires.
    constexpr void Step(uint64_t unit) { _hash = (_hash ^ unit) * FnvPrime; }

    uint64_t _hash = 0;
};

} // namespace Zenvar
