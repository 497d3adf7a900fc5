#pragma once

#include "localization/LocalizedValue.h"

#include <cstdint>
#include <string>

namespace Zenvar::Localization
{

// The handle by which code names a text: a key index into the localization database.
// It carries nothing else, so it can be stored anywhere; it is resolved in the current
// language each time it is formatted. While the localization module is not loaded
// every text formats as the empty string.
class LocalizedString
{
public:
    constexpr LocalizedString() = default;
    constexpr explicit LocalizedString(int32_t index) : _index(index) {}

    // No text (index -1).
    static constexpr LocalizedString None() { return LocalizedString(-1); }

    constexpr int32_t Index() const { return _index; }
    constexpr void SetIndex(int32_t index) { _index = index; }

    std::string ToString() const { return Format(); }
    operator std::string() const { return Format(); }

    std::string Format(const LocalizedValue& param1 = LocalizedValue::None(),
                       const LocalizedValue& param2 = LocalizedValue::None(),
                       const LocalizedValue& param3 = LocalizedValue::None(),
                       const LocalizedValue& param4 = LocalizedValue::None(),
                       const LocalizedValue& param5 = LocalizedValue::None()) const;

    // The plural form that the language's rule gives for `count`; the count itself,
    // as a whole number in the language's format, is parameter 1.
    std::string FormatPlural(double count, const LocalizedValue& param2 = LocalizedValue::None(),
                             const LocalizedValue& param3 = LocalizedValue::None(),
                             const LocalizedValue& param4 = LocalizedValue::None(),
                             const LocalizedValue& param5 = LocalizedValue::None()) const;

    friend constexpr bool operator==(LocalizedString a, LocalizedString b) { return a._index == b._index; }

private:
    int32_t _index = -1;
};

} // namespace Zenvar::Localization
