#pragma once

#include "core/EnumTraits.h"

#include <cstdint>

namespace Zenvar
{

// The gradient presets of the text renderer's style sheet.
enum class TextGradient : int32_t
{
    MythicalGradient = 0,
};

template <> struct EnumTraits<TextGradient>
{
    static constexpr std::array Entries{
        std::pair{TextGradient::MythicalGradient, std::string_view("MythicalGradient")}};
};

} // namespace Zenvar
