/*
 * Keeps the cursor in force, the accepted changes and the listeners in one function-local static
 * behind the static methods. A change is stored and added to the history before the listeners run,
 * so a listener that reads back sees the new state.
 */
#include "platform/input/Cursor.h"

#include <algorithm>

namespace Zenvar::Engine
{

namespace
{
struct CursorState
{
    std::shared_ptr<const CursorTexture> current;
    std::vector<std::shared_ptr<const CursorTexture>> history;
    std::vector<Cursor::Listener> listeners;
};
CursorState& S()
{
    static CursorState s;
    return s;
}
void Announce()
{
    // A copy, so that a listener may add or remove listeners during the loop.
    auto listeners = S().listeners;
    for (auto& l : listeners)
        l(S().current.get());
}
} // namespace

bool Cursor::SetCursor(std::shared_ptr<const CursorTexture> cursor)
{
    if (!cursor)
    {
        SetDefault();
        return true;
    }
    // Four bytes per pixel: a 16 by 16 picture needs exactly 1024. A refused picture changes
    // nothing and tells nobody.
    if (cursor->width <= 0 || cursor->height <= 0 ||
        cursor->rgba.size() != static_cast<size_t>(cursor->width) * static_cast<size_t>(cursor->height) * 4)
        return false;
    S().current = std::move(cursor);
    S().history.push_back(S().current);
    Announce();
    return true;
}

void Cursor::SetDefault()
{
    S().current.reset();
    S().history.push_back(nullptr);
    Announce();
}

std::shared_ptr<const CursorTexture> Cursor::Current() { return S().current; }

const std::vector<std::shared_ptr<const CursorTexture>>& Cursor::History() { return S().history; }

void Cursor::AddListener(const Listener& listener) { S().listeners.push_back(listener); }

void Cursor::RemoveListener(const Listener& listener)
{
    auto& l = S().listeners;
    auto it = std::find(l.begin(), l.end(), listener);
    if (it != l.end())
        l.erase(it);
}

void Cursor::Reset()
{
    S().current.reset();
    S().history.clear();
}

} // namespace Zenvar::Engine
