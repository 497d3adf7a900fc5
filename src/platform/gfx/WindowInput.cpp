/*
 * Translates SDL window events into calls on `Input` and shows the current `Cursor` picture as the
 * system cursor. Events enter through `Handle`, which converts buttons, keys and modifiers with
 * the helpers above it and drops what they do not know. Touches carry SDL finger ids, which are
 * mapped to small indexes that last from finger down to finger up. The cursor follows a listener
 * that lives as long as this object.
 */
#include "platform/gfx/WindowInput.h"

#include "platform/input/Input.h"

#include <SDL2/SDL.h>

namespace Zenvar::Engine
{

namespace
{

KeyCode ToKey(SDL_Keycode k)
{
    // SDL's codes for letters and digits are their ASCII characters, and the cast relies on
    // `KeyCode` using the same values.
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))
        return static_cast<KeyCode>(k);
    switch (k)
    {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_LGUI: return KeyCode::LeftCommand;
    case SDLK_RGUI: return KeyCode::RightCommand;
    // `None` makes `Handle` ignore the key.
    default: return KeyCode::None;
    }
}

EventModifiers ToModifiers(uint16_t mod)
{
    auto m = EventModifiers::None;
    // Each SDL mask covers the left and right key, so either one sets the flag.
    if (mod & KMOD_SHIFT)
        m = m | EventModifiers::Shift;
    if (mod & KMOD_CTRL)
        m = m | EventModifiers::Control;
    if (mod & KMOD_ALT)
        m = m | EventModifiers::Alt;
    if (mod & KMOD_GUI)
        m = m | EventModifiers::Command;
    return m;
}

// SDL numbers the middle button 2 and the right one 3, so the order is changed here and not just
// shifted. Other buttons give -1, which `Handle` drops.
int ToButton(uint8_t sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

} // namespace

WindowInput::WindowInput(SDL_Window* window, int width, int height)
    : _window(window), _width(width), _height(height), _cursorListener(this, &WindowInput::ShowCursor)
{
    Input::SetScreenSize(width, height);
    Cursor::AddListener(_cursorListener);
    // Called by hand once, so a cursor chosen before this object existed is shown too.
    ShowCursor(Cursor::Current().get());
    // SDL sends `SDL_TEXTINPUT` events only while text input is on.
    SDL_StartTextInput();
}

WindowInput::~WindowInput()
{
    // The listener goes first, so no cursor change can call into this object while it is being
    // destroyed.
    Cursor::RemoveListener(_cursorListener);
    if (_cursor)
        SDL_FreeCursor(_cursor);
}

// Gives the index of a finger, or -1 for an unknown one unless `create` is set. With indexes 0 and
// 2 held, a new finger gets 1.
int WindowInput::FingerIndex(int64_t fingerId, bool create)
{
    auto it = _fingers.find(fingerId);
    if (it != _fingers.end())
        return it->second;
    if (!create)
        return -1;
    // The lowest index no finger holds.
    int index = 0;
    // Each clash raises the index and scans the map again from the start, because an entry already
    // passed may hold the new value. The loop ends on a full pass without a clash.
    for (bool taken = true; taken; )
    {
        taken = false;
        for (auto& [id, i] : _fingers)
            if (i == index)
            {
                taken = true;
                ++index;
                break;
            }
    }
    _fingers[fingerId] = index;
    return index;
}

void WindowInput::Handle(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        // SDL can also report touches as mouse events. They are skipped because the finger events
        // below already deliver them.
        if (event.button.which == SDL_TOUCH_MOUSEID)
            return;
        int button = ToButton(event.button.button);
        if (button < 0)
            return;
        Vector2 p{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        if (event.type == SDL_MOUSEBUTTONDOWN)
            Input::MouseDown(button, p);
        else
            Input::MouseUp(button, p);
        return;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return;
        Input::MouseMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
        return;
    case SDL_MOUSEWHEEL:
    {
        // The window's wheel counts upwards; the input's downwards.
        float dy = static_cast<float>(event.wheel.y);
        float dx = static_cast<float>(event.wheel.x);
        // A flipped wheel reports both axes reversed, so they are turned back before the vertical
        // sign is changed for the input.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        {
            dx = -dx;
            dy = -dy;
        }
        Input::MouseWheel({dx, -dy});
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        // Touch positions come normalised to the window.
        Vector2 p{event.tfinger.x * static_cast<float>(_width), event.tfinger.y * static_cast<float>(_height)};
        // Only a finger going down may take an index; motion or release of an unknown finger is
        // ignored.
        const bool down = event.type == SDL_FINGERDOWN;
        int index = FingerIndex(static_cast<int64_t>(event.tfinger.fingerId), down);
        if (index < 0)
            return;
        if (down)
            Input::TouchDown(index, p);
        else if (event.type == SDL_FINGERMOTION)
            Input::TouchMove(index, p);
        else
        {
            Input::TouchUp(index, p);
            // Erased after `TouchUp`, which still needs the index. The next finger down may then
            // reuse it.
            _fingers.erase(static_cast<int64_t>(event.tfinger.fingerId));
        }
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        KeyCode key = ToKey(event.key.keysym.sym);
        if (key == KeyCode::None)
            return;
        auto mods = ToModifiers(event.key.keysym.mod);
        if (event.type == SDL_KEYDOWN)
            Input::KeyDown(key, mods);
        else
            Input::KeyUp(key, mods);
        return;
    }
    case SDL_TEXTINPUT: Input::TextInput(event.text.text); return;
    default: return;
    }
}

void WindowInput::ShowCursor(const CursorTexture* cursor)
{
    SDL_Cursor* next = nullptr;
    if (cursor)
    {
        // The surface borrows the cursor's pixels instead of copying them, at 4 bytes per pixel
        // and no row padding. The cast only satisfies SDL's non-const parameter.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(cursor->rgba.data()), cursor->width, cursor->height, 32, cursor->width * 4,
            SDL_PIXELFORMAT_RGBA32);
        if (surface)
        {
            next = SDL_CreateColorCursor(surface, static_cast<int>(cursor->hotspot.x),
                                         static_cast<int>(cursor->hotspot.y));
            // The surface is needed only to create the cursor, so it is freed whether or not that
            // worked.
            SDL_FreeSurface(surface);
        }
    }
    // The new cursor is set before the old one is freed, so the one in use is not pulled away.
    // With no picture, or when creation fails, the system default is shown and `_cursor` becomes
    // null; the default is not owned here.
    SDL_SetCursor(next ? next : SDL_GetDefaultCursor());
    if (_cursor)
        SDL_FreeCursor(_cursor);
    _cursor = next;
}

} // namespace Zenvar::Engine
