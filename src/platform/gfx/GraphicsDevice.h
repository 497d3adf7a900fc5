#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zenvar::Engine
{

class RenderTexture;

// The one GL ES 3 context of the process, made current on the main thread. Headless
// it is an EGL surfaceless context on Mesa; windowed it is an SDL2 window. Both draw
// every frame into the same offscreen screen target, which a window copies to its
// back buffer on `Present`, so headless and windowed runs share one code path and
// any frame can be read back.
class GraphicsDevice
{
public:
    static std::unique_ptr<GraphicsDevice> CreateHeadless(int width, int height);
    static std::unique_ptr<GraphicsDevice> CreateWindowed(const std::string& title, int width, int height);

    // The live device, or null.
    static GraphicsDevice* Current();
    // The live device; fails with GraphicsException("No graphics device") when none exists
    // and with InvalidOperationException on any thread but the one that made it.
    static GraphicsDevice& Require();

    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    bool IsHeadless() const;
    int Width() const;
    int Height() const;
    // The target of cameras that have no target texture.
    RenderTexture& Screen();
    // Shows the screen target in the window; headless it only finishes the frame.
    void Present();
    // Handles window events; false once the window was asked to close.
    bool PollEvents();
    std::string RendererName() const;

    // GL names alive now (textures, buffers, framebuffers, programs, vertex arrays);
    // tests check it comes back to its start once owners are disposed.
    int LiveNames() const { return _liveNames; }
    void TrackNames(int delta) { _liveNames += delta; }

    // Run before the context goes away, in reverse order of registration: caches of
    // shaders and temporary targets release their GL names here.
    void AddShutdownHook(std::function<void()> hook);

private:
    struct Impl;
    explicit GraphicsDevice(std::unique_ptr<Impl> impl);
    void CreateScreen(int width, int height);

    std::unique_ptr<Impl> _impl;
    std::unique_ptr<RenderTexture> _screen;
    std::vector<std::function<void()>> _shutdownHooks;
    int _liveNames = 0;
};

} // namespace Zenvar::Engine
