/*
 * Keeps one process-wide display mode and dpi behind a mutex, so readers and setters may be on
 * different threads.
 */
#include "platform/engine/Screen.h"

#include <mutex>

namespace Zenvar::Engine
{

namespace
{

struct ScreenState
{
    std::mutex mutex;
    Resolution resolution{1280, 720, 60, 1};
    float dpi = 160;
};

ScreenState& S()
{
    static ScreenState s;
    return s;
}

} // namespace

int Screen::Width()
{
    std::lock_guard lock(S().mutex);
    return S().resolution.width;
}

int Screen::Height()
{
    std::lock_guard lock(S().mutex);
    return S().resolution.height;
}

float Screen::Dpi()
{
    std::lock_guard lock(S().mutex);
    return S().dpi;
}

// Copies the mode under one lock, so its fields belong together; separate Width and Height calls
// may straddle a change.
Resolution Screen::CurrentResolution()
{
    std::lock_guard lock(S().mutex);
    return S().resolution;
}

// Changes the pixel size only; the refresh rate stays.
void Screen::SetResolution(int width, int height)
{
    std::lock_guard lock(S().mutex);
    S().resolution.width = width;
    S().resolution.height = height;
}

void Screen::SetCurrentResolution(Resolution resolution)
{
    std::lock_guard lock(S().mutex);
    S().resolution = resolution;
}

void Screen::SetDpi(float dpi)
{
    std::lock_guard lock(S().mutex);
    S().dpi = dpi;
}

} // namespace Zenvar::Engine
