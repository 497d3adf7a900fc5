/*
 * Owns the process's one graphics device: a GL ES 3 context made either without a surface through
 * EGL or with an SDL window. In both cases rendering goes to an offscreen screen texture, which
 * Present scales into the window if there is one. Creation publishes the device in s_current and
 * records its thread, and Require checks both. Shutdown runs in a fixed order, with hooks and the
 * screen released before the context they depend on.
 */
#include "platform/gfx/GraphicsDevice.h"

#include "platform/engine/Debug.h"
#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsException.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/WindowInput.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <thread>

namespace Zenvar::Engine
{

namespace
{
GraphicsDevice* s_current = nullptr;
// The context is current on the thread that made the device only.
std::thread::id s_owner;
} // namespace

// glGetError reads and clears a recorded error, so one raised by an earlier unchecked call is
// reported under this `what`. The code is printed in decimal: GL_INVALID_OPERATION shows as 1282.
void Gl::Check(const char* what)
{
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw GraphicsException(std::string("GL error ") + std::to_string(error) + " in " + what);
}

struct GraphicsDevice::Impl
{
    bool headless = true;
    int width = 0;
    int height = 0;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    // The window's input, handed to the engine's input.
    std::unique_ptr<WindowInput> input;

    // Also cleans up after a creation that failed halfway, so each handle is tested before it is
    // released. Input goes first because it was built on the window, and the SDL context goes
    // before its window.
    ~Impl()
    {
        input.reset();
        if (display != EGL_NO_DISPLAY)
        {
            // A context that is still current is only marked for deletion, so it is detached from
            // the thread first.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context != EGL_NO_CONTEXT)
                eglDestroyContext(display, context);
            // The display stays initialised for the process: a later device reuses it, and
            // terminating it would unload the driver with allocations it never frees.
            eglReleaseThread();
        }
        if (sdlContext)
            SDL_GL_DeleteContext(sdlContext);
        if (window)
        {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

GraphicsDevice::GraphicsDevice(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

std::unique_ptr<GraphicsDevice> GraphicsDevice::CreateHeadless(int width, int height)
{
    if (s_current)
        throw InvalidOperationException("A graphics device already exists");
    if (width <= 0 || height <= 0)
        throw ArgumentException("The screen size must be positive");
    auto impl = std::make_unique<Impl>();
    impl->headless = true;
    impl->width = width;
    impl->height = height;

    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        throw GraphicsException("EGL has no platform displays");
    impl->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (impl->display == EGL_NO_DISPLAY)
        throw GraphicsException("No surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(impl->display, &major, &minor))
    {
        // Makes the destructor skip its EGL calls, which would be invalid on a display that was
        // never initialised.
        impl->display = EGL_NO_DISPLAY;
        throw GraphicsException("EGL initialisation failed");
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        throw GraphicsException("EGL has no GL ES");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    impl->context = eglCreateContext(impl->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (impl->context == EGL_NO_CONTEXT)
        throw GraphicsException("No GL ES 3 context");
    // Both surfaces are absent, so there is no default framebuffer to draw on; the screen texture
    // made below takes its place.
    if (!eglMakeCurrent(impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl->context))
        throw GraphicsException("The GL ES context cannot be made current");

    std::unique_ptr<GraphicsDevice> device(new GraphicsDevice(std::move(impl)));
    // Published before the screen is made, so that Require already works inside CreateScreen. If
    // that throws, the device's destructor clears s_current again and another attempt is possible.
    s_current = device.get();
    s_owner = std::this_thread::get_id();
    device->CreateScreen(width, height);
    return device;
}

std::unique_ptr<GraphicsDevice> GraphicsDevice::CreateWindowed(const std::string& title, int width,
                                                               int height)
{
    if (s_current)
        throw InvalidOperationException("A graphics device already exists");
    if (width <= 0 || height <= 0)
        throw ArgumentException("The screen size must be positive");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw GraphicsException(std::string("No video: ") + SDL_GetError());
    auto impl = std::make_unique<Impl>();
    impl->headless = false;
    impl->width = width;
    impl->height = height;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!impl->window)
    {
        // The destructor shuts video down only when a window exists, so this path has to balance
        // SDL_InitSubSystem itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw GraphicsException(std::string("No window: ") + SDL_GetError());
    }
    impl->sdlContext = SDL_GL_CreateContext(impl->window);
    if (!impl->sdlContext)
        throw GraphicsException(std::string("No GL ES 3 context: ") + SDL_GetError());
    // Asks for swaps in step with the display. The result is ignored, so a driver that refuses
    // still gets a working device.
    SDL_GL_SetSwapInterval(1);
    impl->input = std::make_unique<WindowInput>(impl->window, width, height);

    std::unique_ptr<GraphicsDevice> device(new GraphicsDevice(std::move(impl)));
    s_current = device.get();
    s_owner = std::this_thread::get_id();
    device->CreateScreen(width, height);
    return device;
}

void GraphicsDevice::CreateScreen(int width, int height)
{
    _screen = std::make_unique<RenderTexture>(width, height, 24, RenderTextureFormat::ARGB32);
    _screen->SetName("Screen");
    _screen->Create();
}

GraphicsDevice::~GraphicsDevice()
{
    // Hooks run newest first, so objects go before the older ones they may rely on. The context
    // and s_current are still valid here, so a hook may use Require, but it must not throw out of
    // the destructor or add another hook during the loop.
    for (auto it = _shutdownHooks.rbegin(); it != _shutdownHooks.rend(); ++it)
        (*it)();
    _shutdownHooks.clear();
    _screen.reset();
    // Checked after the hooks and the screen have released theirs, so a remaining count belongs to
    // objects held elsewhere.
    if (_liveNames != 0)
        Debug::LogWarning("Graphics: " + std::to_string(_liveNames) + " GL names still alive at shutdown");
    _impl.reset();
    s_current = nullptr;
}

// Returns null when there is no device and does not check the thread, unlike Require.
GraphicsDevice* GraphicsDevice::Current()
{
    return s_current;
}

GraphicsDevice& GraphicsDevice::Require()
{
    if (!s_current)
        throw GraphicsException("No graphics device");
    if (std::this_thread::get_id() != s_owner)
        throw InvalidOperationException("Graphics can only be used on the main thread");
    return *s_current;
}

bool GraphicsDevice::IsHeadless() const
{
    return _impl->headless;
}

// The size asked for at creation, which can differ from the window's drawable size in pixels.
int GraphicsDevice::Width() const
{
    return _impl->width;
}

int GraphicsDevice::Height() const
{
    return _impl->height;
}

RenderTexture& GraphicsDevice::Screen()
{
    return *_screen;
}

void GraphicsDevice::Present()
{
    if (_impl->headless)
    {
        // With nothing to show, a frame ends by waiting until GL has completed its work.
        glFinish();
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _screen->FramebufferName());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int w = 0, h = 0;
    // On a high-density display the drawable can be larger than the window: an 800 by 600 screen
    // may be stretched to 1600 by 1200, hence the linear filter.
    SDL_GL_GetDrawableSize(_impl->window, &w, &h);
    glBlitFramebuffer(0, 0, _impl->width, _impl->height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(_impl->window);
}

bool GraphicsDevice::PollEvents()
{
    if (_impl->headless)
        return true;
    bool open = true;
    SDL_Event event;
    // Empties the queue even after a quit event, so input that arrived behind it is still handled.
    // Headless devices always report open, so their loop needs another way to end.
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
            open = false;
        else if (_impl->input)
            _impl->input->Handle(event);
    }
    return open;
}

std::string GraphicsDevice::RendererName() const
{
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, for instance without a current context, and a string must not
    // be built from that.
    return name ? name : "";
}

void GraphicsDevice::AddShutdownHook(std::function<void()> hook)
{
    _shutdownHooks.push_back(std::move(hook));
}

} // namespace Zenvar::Engine
