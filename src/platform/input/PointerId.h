#pragma once

namespace Zenvar::Engine
{

// The pointer ids that UI pointer events carry: the mouse has its own id, and each
// finger has the first touch id plus its finger index.
struct PointerId
{
    static constexpr int mousePointerId = 0;
    static constexpr int touchPointerIdBase = 1;
    static constexpr int maxTouchPointers = 64;
    static constexpr int maxPointers = touchPointerIdBase + maxTouchPointers;
    static constexpr int invalidPointerId = -1;
};

} // namespace Zenvar::Engine
