#pragma once

#include "platform/uielements/FocusEvents.h"

namespace Zenvar::UIElements
{

class FocusController;
class VisualElement;

// Decides where keyboard focus goes next. A panel's focus controller holds one and
// callers may replace it.
class IFocusRing
{
public:
    virtual ~IFocusRing() = default;
    // The element to focus after `current` (which may be none) in a direction, or none.
    virtual VisualElement* GetNextFocusable(VisualElement* current, FocusChangeDirection direction) = 0;
};

// The default ring: the panel's focusable elements with a tab index of 0 or more,
// positive indexes first in ascending order, then the zeros, each in tree order;
// it wraps around at both ends.
class NavigateFocusRing final : public IFocusRing
{
public:
    NavigateFocusRing(FocusController& controller, VisualElement& root) : _controller(controller), _root(root) {}
    VisualElement* GetNextFocusable(VisualElement* current, FocusChangeDirection direction) override;

private:
    FocusController& _controller;
    VisualElement& _root;
};

} // namespace Zenvar::UIElements
