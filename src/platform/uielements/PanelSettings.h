#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"

#include <cstdint>

namespace Zenvar::UIElements
{

enum class PanelScaleMode : uint8_t
{
    ConstantPixelSize,   // scale as given
    ScaleWithScreenSize, // the reference resolution fits the display
    ConstantPhysicalSize // scale from the display's DPI against the reference DPI
};

// How a panel maps UI units onto the display.
struct PanelSettings
{
    PanelScaleMode scaleMode = PanelScaleMode::ConstantPixelSize;
    float scale = 1;
    Engine::Vector2 referenceResolution{390, 844};
    // 0 matches the width, 1 the height, between blends the two (in log space).
    float match = 0;
    float referenceDpi = 96;
    float fallbackDpi = 96;
    float screenDpi = 0; // 0: unknown, the fallback is used
    // The display in physical pixels.
    Engine::Rect displayRect{0, 0, 390, 844};
    Engine::Color clearColor = Engine::Color::Clear();
    // Rendering order among panels (higher draws later).
    int sortingOrder = 0;
};

} // namespace Zenvar::UIElements
