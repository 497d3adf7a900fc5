#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// A display mode: pixels and refresh rate as a ratio of two integers.
struct Resolution
{
    int width = 0;
    int height = 0;
    uint32_t refreshRateNumerator = 60;
    uint32_t refreshRateDenominator = 1;

    double RefreshRate() const
    {
        return refreshRateDenominator ? static_cast<double>(refreshRateNumerator) / refreshRateDenominator
                                      : 0.0;
    }
};

// The screen the app draws on, as the window or the headless surface reports it.
class Screen
{
public:
    static int Width();
    static int Height();
    static float Dpi();
    static Resolution CurrentResolution();

    // Set by whatever owns the surface (the window, the headless runner, tests).
    static void SetResolution(int width, int height);
    static void SetCurrentResolution(Resolution resolution);
    static void SetDpi(float dpi);
};

} // namespace Zenvar::Engine
