/*
 * Rebuilds the tab order from the tree on each call, so changed tab indexes or styles count at
 * once, then steps to the neighbour of the current element.
 */
#include "platform/uielements/FocusRing.h"

#include "platform/uielements/FocusController.h"
#include "platform/uielements/VisualElement.h"

#include <algorithm>
#include <vector>

namespace Zenvar::UIElements
{

VisualElement* NavigateFocusRing::GetNextFocusable(VisualElement* current, FocusChangeDirection direction)
{
    std::vector<VisualElement*> ring;
    _root.Walk([&](VisualElement& e) {
        if (e.TabIndex() >= 0 && _controller.CanFocus(&e))
            ring.push_back(&e);
        return true;
    });
    std::stable_sort(ring.begin(), ring.end(), [](VisualElement* a, VisualElement* b) {
        // Zero sorts as the largest int: indexes 0, 2, 1, 0 become 1, 2, 0, 0, and the stable sort
        // keeps equal ones in walk order.
        int ka = a->TabIndex() > 0 ? a->TabIndex() : 0x7fffffff;
        int kb = b->TabIndex() > 0 ? b->TabIndex() : 0x7fffffff;
        return ka < kb;
    });
    if (ring.empty())
        return nullptr;
    // If current is null or not in the ring, Previous gives the last element and other directions
    // the first.
    auto it = std::find(ring.begin(), ring.end(), current);
    if (direction == FocusChangeDirection::Previous)
    {
        if (it == ring.end() || it == ring.begin())
            return ring.back();
        return *(it - 1);
    }
    if (it == ring.end() || it + 1 == ring.end())
        return ring.front();
    return *(it + 1);
}

} // namespace Zenvar::UIElements
