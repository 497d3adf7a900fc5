#pragma once

#include "platform/uielements/FocusEvents.h"
#include "platform/uielements/FocusRing.h"

#include <memory>

namespace Zenvar::UIElements
{

class Panel;
class VisualElement;

// The one focused element of a panel. Moving focus sends, in this order, focus-out
// and blur to the element losing it and focus-in and focus to the element gaining
// it, each naming the other; the focus pseudo-state follows.
class FocusController
{
public:
    explicit FocusController(Panel& panel);
    ~FocusController();

    VisualElement* FocusedElement() const;

    // Whether an element can take focus now: focusable, enabled in its hierarchy,
    // displayed and visible, and in this panel.
    bool CanFocus(const VisualElement* element) const;

    // Focuses the element, or the first focusable element of its subtree when it
    // delegates focus. An element that cannot take focus leaves focus where it is.
    void Focus(VisualElement* element, FocusChangeDirection direction = FocusChangeDirection::Unspecified);
    // Removes focus when the element has it.
    void Blur(VisualElement* element);
    // Moves focus along the ring.
    void FocusNext(FocusChangeDirection direction);

    IFocusRing& FocusRing() { return *_ring; }
    void SetFocusRing(std::unique_ptr<IFocusRing> ring);

    // An element leaving the panel takes focus with it when it holds it.
    void OnElementDetached(VisualElement& element);

private:
    void SwitchFocus(VisualElement* next, FocusChangeDirection direction);
    VisualElement* ResolveDelegation(VisualElement* element) const;

    Panel& _panel;
    std::unique_ptr<IFocusRing> _ring;
    bool _switching = false;
};

} // namespace Zenvar::UIElements
