#pragma once

#include "platform/base/Delegate.h"
#include "platform/engine/Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zenvar::Engine
{

// A mouse cursor picture: RGBA rows from the top, and the hot spot in its pixels.
struct CursorTexture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    Vector2 hotspot;
};

// The mouse cursor. Setting one tells the listeners (the window shows it); every
// change is also recorded, so that headless runs can tell what would be shown.
class Cursor
{
public:
    using Listener = Delegate<void(const CursorTexture* cursor)>;

    // A picture whose size does not match its pixels is refused (false).
    static bool SetCursor(std::shared_ptr<const CursorTexture> cursor);
    // Back to the system's arrow.
    static void SetDefault();
    // The cursor in force; none for the system's arrow.
    static std::shared_ptr<const CursorTexture> Current();
    // Every change since the last reset, in order (none entries for the arrow).
    static const std::vector<std::shared_ptr<const CursorTexture>>& History();

    static void AddListener(const Listener& listener);
    static void RemoveListener(const Listener& listener);
    static void Reset();
};

} // namespace Zenvar::Engine
