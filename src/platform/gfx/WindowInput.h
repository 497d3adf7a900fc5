#pragma once

#include "platform/input/Cursor.h"

#include <cstdint>
#include <map>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace Zenvar::Engine
{

// Hands a window's mouse, touch, key and text events to the engine's input, in the
// window's pixels, and shows the input's mouse cursor. Touches that the window also
// reports as mouse events are taken once, as touches.
class WindowInput
{
public:
    WindowInput(SDL_Window* window, int width, int height);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    void Handle(const SDL_Event& event);

private:
    int FingerIndex(int64_t fingerId, bool create);
    void ShowCursor(const CursorTexture* cursor);

    SDL_Window* _window;
    int _width;
    int _height;
    std::map<int64_t, int> _fingers;
    SDL_Cursor* _cursor = nullptr;
    Cursor::Listener _cursorListener;
};

} // namespace Zenvar::Engine
