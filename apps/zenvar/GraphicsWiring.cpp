/*
 * Owns the one graphics device of the process and ties the render pipeline to its lifetime.
 * StartGraphics makes the device and then installs the pipeline; StopGraphics takes them down in
 * the opposite order. A screenshot reads the device's screen, so it has to be taken between the
 * two.
 */
#include "GraphicsWiring.h"

#include "platform/engine/Debug.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/RenderPipeline.h"
#include "platform/gfx/RenderTexture.h"

#include <fstream>
#include <memory>

namespace Zenvar::App
{

namespace
{
std::unique_ptr<Engine::GraphicsDevice> s_device;
}

void StartGraphics(bool headless, int width, int height)
{
    s_device = headless ? Engine::GraphicsDevice::CreateHeadless(width, height)
                        : Engine::GraphicsDevice::CreateWindowed("Zenvar", width, height);
    Engine::RenderPipeline::Install();
    Engine::Debug::Log("Zenvar: graphics on " + s_device->RendererName() + (headless ? " (headless)" : ""));
}

bool SaveScreenshot(const std::string& path)
{
    if (!s_device)
        return false;
    std::vector<uint8_t> png = s_device->Screen().EncodeToPNG();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    // One check covers opening, writing and closing. Closing first flushes the buffer, so a late
    // write error shows here too.
    if (!file)
    {
        Engine::Debug::LogError("Zenvar: the screenshot cannot be written to " + path);
        return false;
    }
    Engine::Debug::Log("Zenvar: screenshot saved to " + path);
    return true;
}

void StopGraphics()
{
    // Makes a second stop, or a stop without a start, do nothing.
    if (!s_device)
        return;
    Engine::RenderPipeline::Uninstall();
    Engine::RenderPipeline::Reset();
    s_device.reset();
}

} // namespace Zenvar::App
