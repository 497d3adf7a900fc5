/*
 * Names the ways an inspector can treat a property and pairs each value with its text through
 * EnumTraits, specialized in the outer namespace.
 */
#pragma once

#include "core/EnumTraits.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace Zenvar::Serialization
{

enum class InspectorVisibility : int32_t
{
    Default = 0,
    Hidden = 1,
    Disabled = 2,
    // Decided by the member of the inspected object that the attribute names.
    Property = 3,
};

} // namespace Zenvar::Serialization

namespace Zenvar
{
template <> struct EnumTraits<Serialization::InspectorVisibility>
{
    using T = Serialization::InspectorVisibility;
    // A value added to the enum needs its pair here too, since nothing ties the two lists
    // together; the array takes its size from the list.
    static constexpr std::array Entries{std::pair{T::Default, std::string_view("Default")},
                                        std::pair{T::Hidden, std::string_view("Hidden")},
                                        std::pair{T::Disabled, std::string_view("Disabled")},
                                        std::pair{T::Property, std::string_view("Property")}};
};
} // namespace Zenvar
