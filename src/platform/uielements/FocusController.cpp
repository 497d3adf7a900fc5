/*
 * Moves a panel's focus: Focus, FocusNext, Blur and OnElementDetached settle on a target, and
 * SwitchFocus sends the events and updates the panel. The focused element is stored in the panel,
 * not here, so FocusedElement asks there. The ring only proposes an element for FocusNext; its
 * answer still passes through delegation and CanFocus in Focus.
 */
#include "platform/uielements/FocusController.h"

#include "platform/uielements/Panel.h"
#include "platform/uielements/VisualElement.h"

namespace Zenvar::UIElements
{

// The default ring keeps a reference to this controller and calls CanFocus on it, so the
// controller must stay at one address while that ring lives.
FocusController::FocusController(Panel& panel)
    : _panel(panel), _ring(std::make_unique<NavigateFocusRing>(*this, panel.VisualTree()))
{
}

FocusController::~FocusController() = default;

VisualElement* FocusController::FocusedElement() const { return _panel.FocusedElement(); }

bool FocusController::CanFocus(const VisualElement* element) const
{
    if (!element || !element->Focusable() || element->GetPanel() != &_panel || !element->EnabledInHierarchy())
        return false;
    // Display None on an ancestor hides the whole subtree, so the chain is checked up to the root;
    // visibility is read from the element alone.
    for (const VisualElement* e = element; e; e = e->Parent())
    {
        const auto& s = e->ResolvedStyle();
        if (s.display == DisplayStyle::None)
            return false;
    }
    return element->ResolvedStyle().visibility == Visibility::Visible;
}

// The search starts at the children, so a delegating element never resolves to itself. If nothing
// there can take focus the result is null, which CanFocus rejects, and focus stays put.
VisualElement* FocusController::ResolveDelegation(VisualElement* element) const
{
    if (!element || !element->DelegatesFocus())
        return element;
    VisualElement* found = nullptr;
    for (auto* child : element->Children())
    {
        child->Walk([&](VisualElement& e) {
            if (CanFocus(&e))
            {
                found = &e;
                return false;
            }
            return true;
        });
        if (found)
            break;
    }
    return found;
}

void FocusController::Focus(VisualElement* element, FocusChangeDirection direction)
{
    VisualElement* target = ResolveDelegation(element);
    if (!CanFocus(target))
        return;
    SwitchFocus(target, direction);
}

void FocusController::Blur(VisualElement* element)
{
    if (element && FocusedElement() == element)
        SwitchFocus(nullptr, FocusChangeDirection::Unspecified);
}

void FocusController::FocusNext(FocusChangeDirection direction)
{
    VisualElement* next = _ring->GetNextFocusable(FocusedElement(), direction);
    if (next)
        Focus(next, direction);
}

void FocusController::SetFocusRing(std::unique_ptr<IFocusRing> ring)
{
    // A null ring is ignored, since FocusNext and FocusRing dereference _ring without a check.
    if (ring)
        _ring = std::move(ring);
}

void FocusController::OnElementDetached(VisualElement& element)
{
    VisualElement* focused = FocusedElement();
    if (focused && element.Contains(focused))
        SwitchFocus(nullptr, FocusChangeDirection::Unspecified);
}

void FocusController::SwitchFocus(VisualElement* next, FocusChangeDirection direction)
{
    VisualElement* previous = FocusedElement();
    // A focus request made by a handler during a switch is dropped, not queued.
    if (previous == next || _switching)
        return;
    // A focus handler that moves focus again would recurse without end.
    _switching = true;
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{_switching};

    // Both stay alive while their handlers run.
    auto keepPrevious = previous ? previous->weak_from_this().lock() : nullptr;
    auto keepNext = next ? next->weak_from_this().lock() : nullptr;
    if (previous)
    {
        auto out = FocusOutEvent::GetPooled();
        out->relatedTarget = next;
        out->direction = direction;
        previous->SendEvent(*out);
        auto blur = BlurEvent::GetPooled();
        blur->relatedTarget = next;
        blur->direction = direction;
        previous->SendEvent(*blur);
        previous->SetPseudoState(PseudoStates::Focus, false);
    }
    // Focus-out and blur handlers still see the old element as the panel's focused one; focus-in
    // and focus handlers already see the new one.
    _panel.SetFocusedElement(next);
    if (next)
    {
        next->SetPseudoState(PseudoStates::Focus, true);
        auto in = FocusInEvent::GetPooled();
        in->relatedTarget = previous;
        in->direction = direction;
        next->SendEvent(*in);
        auto focus = FocusEvent::GetPooled();
        focus->relatedTarget = previous;
        focus->direction = direction;
        next->SendEvent(*focus);
    }
}

} // namespace Zenvar::UIElements
