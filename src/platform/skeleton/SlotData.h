#pragma once

#include "platform/skeleton/Color.h"

#include <optional>
#include <string>

namespace Zenvar::Skeletal
{

enum class BlendMode
{
    Normal,
    Additive,
    Multiply,
    Screen
};

// A slot of the setup pose: where on which bone an attachment is drawn, and which
// one by default. The slot order of the data is the setup draw order.
struct SlotData
{
    int Index = 0;
    std::string Name;
    int Bone = 0;
    Skeletal::Color Color;
    std::optional<std::string> AttachmentName;
    BlendMode Blend = BlendMode::Normal;
};

} // namespace Zenvar::Skeletal
