#pragma once

#include "core/Signal.h"

#include <cstdint>

namespace Zenvar::Signals
{

// The screen's size in pixels changed in both directions (a rotation).
struct ScreenSizeChanged : ISignal
{
    ScreenSizeChanged(int32_t width, int32_t height) : Width(width), Height(height) {}
    int32_t Width;
    int32_t Height;
};

// The conversations list switched its edit mode.
struct EditModeToggled : ISignal
{
    explicit EditModeToggled(bool isInEditMode) : IsInEditMode(isInEditMode) {}
    bool IsInEditMode;
};

} // namespace Zenvar::Signals
