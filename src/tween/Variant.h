#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Kiv::Tweening
{

// One value of any kind a provider animates, stored at the start of a fixed block
// with the rest zero. Nothing records which kind it holds: only the provider that
// reads it knows. The block is copied by value and never allocates.
class Variant
{
public:
    // The largest kinds, style rotations and translations, take 28 bytes.
    static constexpr size_t Capacity = 32;

    template <class T>
    static constexpr bool Holds = std::is_trivially_copyable_v<T> && sizeof(T) <= Capacity &&
                                  alignof(T) <= alignof(std::max_align_t) && !std::is_same_v<T, Variant>;

    Variant() = default;

    template <class T>
    requires Holds<T> Variant(const T& value) { std::memcpy(_bytes.data(), &value, sizeof(T)); }

    // Reads the bytes at the start as the asked kind, unchecked.
    template <class T>
    requires Holds<T> T As()
    const
    {
        T value;
        std::memcpy(&value, _bytes.data(), sizeof(T));
        return value;
    }

    template <class T>
    requires Holds<T>
    operator T() const { return As<T>(); }

    Zenvar::Engine::Quaternion q() const { return As<Zenvar::Engine::Quaternion>(); }
    Zenvar::Engine::Vector4 v4() const { return As<Zenvar::Engine::Vector4>(); }
    Zenvar::Engine::Vector3 v3() const { return As<Zenvar::Engine::Vector3>(); }
    Zenvar::Engine::Vector3 v2() const { return As<Zenvar::Engine::Vector3>(); }
    float f() const { return As<float>(); }
    char16_t i8() const { return As<char16_t>(); }
    int16_t i16() const { return As<int16_t>(); }
    int32_t i32() const { return As<int32_t>(); }
    int64_t i64() const { return As<int64_t>(); }
    uint8_t ui8() const { return As<uint8_t>(); }
    uint16_t ui16() const { return As<uint16_t>(); }
    uint32_t ui32() const { return As<uint32_t>(); }
    uint64_t ui64() const { return As<uint64_t>(); }
    double d() const { return As<double>(); }
    Zenvar::Engine::Color c() const { return As<Zenvar::Engine::Color>(); }

private:
    alignas(std::max_align_t) std::array<std::byte, Capacity> _bytes{};
};

} // namespace Kiv::Tweening
