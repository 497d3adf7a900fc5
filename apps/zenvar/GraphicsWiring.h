#pragma once

#include <string>

namespace Zenvar::App
{

// Opens the graphics device (a window, or headless on EGL) at the given size and
// renders and presents every frame of the engine loop through the pipeline. Fails
// with the device's exception when no device can be made.
void StartGraphics(bool headless, int width, int height);
// Writes the last rendered frame as a PNG; false (logged) when it cannot be written.
bool SaveScreenshot(const std::string& path);
void StopGraphics();

} // namespace Zenvar::App
