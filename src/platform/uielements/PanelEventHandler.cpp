/*
 * Turns raw input into UI events for one panel. OnInput only queues; the input routine drains the
 * queue, and Handle converts positions to panel units and passes each event to its pointer, wheel,
 * key or text method. Pointer methods pick the element under the point, refresh hover and link
 * state, then send to the capturing element if there is one, else to the picked one. Press, hover
 * and link state lives in _pointers and capture in _capture, both indexed by pointer id and
 * holding elements weakly. Since handlers may remove elements, targets are held by a shared
 * pointer while events are sent.
 */
#include "platform/uielements/PanelEventHandler.h"

#include "platform/engine/EngineLoop.h"
#include "platform/input/Input.h"
#include "platform/uielements/KeyboardEvents.h"
#include "platform/uielements/LinkTagEvents.h"
#include "platform/uielements/MouseEvents.h"
#include "platform/uielements/NavigationEvents.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PointerEvents.h"
#include "platform/uielements/TextElement.h"
#include "platform/uielements/Utf8Text.h"
#include "platform/uielements/VisualElement.h"

#include <vector>

namespace Zenvar::UIElements
{

using Engine::PointerId;

namespace
{

bool IsMouse(int pointerId) { return pointerId == PointerId::mousePointerId; }

// Gives a strong reference to hold across a dispatch, so a handler that removes the element cannot
// destroy it midway. Null gives null.
std::shared_ptr<VisualElement> Keep(VisualElement* e) { return e ? e->weak_from_this().lock() : nullptr; }

} // namespace

PanelEventHandler::PanelEventHandler(Panel& panel)
    : _panel(panel), _focus(panel), _inputListener(this, &PanelEventHandler::OnInput)
{
}

// The input routine and the listener both hold a plain pointer to this handler, so they must be
// gone before it is.
PanelEventHandler::~PanelEventHandler() { DisconnectFromInput(); }

// Null for an id outside 0 to maxPointers - 1; callers then drop the event.
PanelEventHandler::PointerState* PanelEventHandler::State(int pointerId)
{
    if (pointerId < 0 || pointerId >= PointerId::maxPointers)
        return nullptr;
    return &_pointers[static_cast<size_t>(pointerId)];
}

// A holder that has been destroyed reads as no capture, because the slot is weak.
VisualElement* PanelEventHandler::GetCapturingElement(int pointerId) const
{
    if (pointerId < 0 || pointerId >= PointerId::maxPointers)
        return nullptr;
    return _capture[static_cast<size_t>(pointerId)].lock().get();
}

// Only an element of this panel can capture. Capturing again with the current holder does nothing
// and sends no events.
void PanelEventHandler::CapturePointer(VisualElement* element, int pointerId)
{
    if (!element || element->GetPanel() != &_panel || pointerId < 0 || pointerId >= PointerId::maxPointers)
        return;
    auto& slot = _capture[static_cast<size_t>(pointerId)];
    auto previous = slot.lock();
    if (previous.get() == element)
        return;
    // The slot changes before any event goes out, so handlers that ask for the capturing element
    // already get the new one.
    slot = element->weak_from_this();
    // The old holder's handler runs first and may drop the new element, which is still needed
    // below.
    auto keep = Keep(element);
    if (previous)
    {
        auto out = PointerCaptureOutEvent::GetPooled();
        out->pointerId = pointerId;
        out->relatedTarget = element;
        previous->SendEvent(*out);
    }
    auto in = PointerCaptureEvent::GetPooled();
    in->pointerId = pointerId;
    in->relatedTarget = previous.get();
    element->SendEvent(*in);
}

// Only the current holder can release, so a late call from a former holder leaves the new capture
// alone.
void PanelEventHandler::ReleasePointer(VisualElement* element, int pointerId)
{
    if (!element || pointerId < 0 || pointerId >= PointerId::maxPointers)
        return;
    auto& slot = _capture[static_cast<size_t>(pointerId)];
    auto holder = slot.lock();
    if (holder.get() != element)
        return;
    // Cleared before the event, so a handler that releases again finds no holder, and one that
    // captures anew keeps its capture.
    slot.reset();
    auto out = PointerCaptureOutEvent::GetPooled();
    out->pointerId = pointerId;
    holder->SendEvent(*out);
}

// Falls back to the root, which picking skips, so the result is not null and events over empty
// space still have a target.
VisualElement* PanelEventHandler::Pick(Engine::Vector2 position) const
{
    VisualElement* picked = _panel.Pick(position);
    return picked ? picked : &_panel.VisualTree();
}

// Capture wins over position: a dragged element keeps getting moves and the release even when the
// pointer is outside it.
VisualElement* PanelEventHandler::TargetFor(int pointerId, Engine::Vector2 position) const
{
    if (auto* captured = GetCapturingElement(pointerId))
        return captured;
    return Pick(position);
}

VisualElement* PanelEventHandler::ElementUnderPointer(int pointerId) const
{
    if (pointerId < 0 || pointerId >= PointerId::maxPointers)
        return nullptr;
    return _pointers[static_cast<size_t>(pointerId)].hovered.lock().get();
}

bool PanelEventHandler::IsPointerDown(int pointerId) const
{
    return pointerId >= 0 && pointerId < PointerId::maxPointers && _pointers[static_cast<size_t>(pointerId)].down;
}

// Fills and sends one pooled pointer or mouse event. Returns true when no handler prevented the
// default, and false for a null target. Callers pass button -1 when no button changed.
template <class T>
bool PanelEventHandler::SendPointer(VisualElement* target, int pointerId, Engine::Vector2 position, int button,
                                    Engine::EventModifiers modifiers, Engine::Vector2 delta)
{
    if (!target)
        return false;
    auto* state = State(pointerId);
    auto e = T::GetPooled();
    e->pointerId = pointerId;
    e->pointerType = IsMouse(pointerId) ? T::mousePointerType : T::touchPointerType;
    // The mouse and the first touch id are primary; further fingers are not.
    e->isPrimary = IsMouse(pointerId) || pointerId == PointerId::touchPointerIdBase;
    e->button = button;
    // Read at send time: PointerDown has already added its button to the mask and PointerUp has
    // already removed its own.
    e->pressedButtons = state ? state->pressedButtons : 0;
    e->position = position;
    e->localPosition = target->WorldToLocal(position);
    e->deltaPosition = delta;
    e->clickCount = std::is_same_v<T, ClickEvent> ? 1 : 0;
    e->modifiers = modifiers;
    target->SendEvent(*e);
    return !e->IsDefaultPrevented();
}

// Moves the hover from the old top element to the new one and tells only the elements whose state
// changes. Going from root > A > B to root > A > C sends out and leave to B, then enter and over
// to C; A and the root are in both chains and get no leave or enter. A null top leaves the whole
// old chain.
void PanelEventHandler::UpdateHover(int pointerId, VisualElement* top, Engine::Vector2 position)
{
    auto* state = State(pointerId);
    if (!state)
        return;
    auto previous = state->hovered.lock();
    if (previous.get() == top)
        return;
    auto keepTop = Keep(top);
    // Stored before any event, so a handler that looks up the hovered element sees the new one.
    state->hovered = top ? top->weak_from_this() : std::weak_ptr<VisualElement>{};
    const bool mouse = IsMouse(pointerId);

    // Both chains are taken before the first event, so handlers that reparent elements do not
    // change who is told.
    std::vector<VisualElement*> oldChain, newChain;
    for (auto* e = previous.get(); e; e = e->Parent())
        oldChain.push_back(e);
    for (auto* e = top; e; e = e->Parent())
        newChain.push_back(e);
    auto inChain = [](const std::vector<VisualElement*>& chain, VisualElement* e) {
        return std::find(chain.begin(), chain.end(), e) != chain.end();
    };

    if (previous)
        SendPointer<PointerOutEvent>(previous.get(), pointerId, position, -1, Engine::EventModifiers::None);
    // Left: deepest first.
    std::vector<std::shared_ptr<VisualElement>> keepOld;
    // Leave handlers may remove elements further up the chain, so every one is held until the loop
    // is done.
    for (auto* e : oldChain)
        keepOld.push_back(Keep(e));
    for (auto* e : oldChain)
    {
        if (inChain(newChain, e))
            continue;
        SendPointer<PointerLeaveEvent>(e, pointerId, position, -1, Engine::EventModifiers::None);
        // Touches get pointer events only; mouse events and the Hover state belong to the mouse.
        if (mouse)
        {
            SendPointer<MouseLeaveEvent>(e, pointerId, position, -1, Engine::EventModifiers::None);
            e->SetPseudoState(PseudoStates::Hover, false);
        }
    }
    // Entered: outermost first.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    {
        if (inChain(oldChain, *it))
            continue;
        SendPointer<PointerEnterEvent>(*it, pointerId, position, -1, Engine::EventModifiers::None);
        if (mouse)
        {
            SendPointer<MouseEnterEvent>(*it, pointerId, position, -1, Engine::EventModifiers::None);
            (*it)->SetPseudoState(PseudoStates::Hover, true);
        }
    }
    if (top)
        SendPointer<PointerOverEvent>(top, pointerId, position, -1, Engine::EventModifiers::None);
}

// Tracks the link under a pointer and sends out and over events when it changes. Moving from link
// a to link b inside one element sends out with a, then over with b. A lifted pointer or a null
// top counts as no link, so only the out event can follow.
void PanelEventHandler::UpdateLink(int pointerId, VisualElement* top, Engine::Vector2 position, bool lifted)
{
    auto* state = State(pointerId);
    if (!state)
        return;
    std::optional<LinkHit> hit;
    if (!lifted && top)
    {
        // An element's own link lookup comes first; the rich text lookup serves only elements
        // without one, and it supplies an id but no text.
        if (auto* links = dynamic_cast<ILinkTarget*>(top))
            hit = links->LinkAt(top->WorldToLocal(position));
        else if (auto* text = dynamic_cast<TextElement*>(top); text && text->EnableRichText())
        {
            // Rich text knows its link regions by id.
            auto id = text->LinkAt(top->WorldToLocal(position));
            if (!id.empty())
                hit = LinkHit{std::move(id), {}};
        }
    }
    auto previousElement = state->linkElement.lock();
    // Both must match: the same link data on another element is still a change.
    if (previousElement.get() == top && state->link == hit)
        return;
    // Sent before the state is overwritten, because the event carries the old link's id and text.
    if (state->link && previousElement)
    {
        auto out = PointerOutLinkTagEvent::GetPooled();
        out->linkID = state->link->id;
        out->linkText = state->link->text;
        previousElement->SendEvent(*out);
    }
    state->link = hit;
    state->linkElement = hit && top ? top->weak_from_this() : std::weak_ptr<VisualElement>{};
    if (hit && top)
    {
        auto over = PointerOverLinkTagEvent::GetPooled();
        over->linkID = hit->id;
        over->linkText = hit->text;
        top->SendEvent(*over);
    }
}

// Climbs from the target to the nearest element that accepts focus. One that delegates focus also
// qualifies while it is focusable, even when CanFocus refuses it. If none is found, the current
// focus is dropped, so a press on empty space clears it.
void PanelEventHandler::FocusFromPointer(VisualElement* target)
{
    for (auto* e = target; e; e = e->Parent())
    {
        if (_focus.CanFocus(e) || (e->DelegatesFocus() && e->Focusable()))
        {
            _focus.Focus(e, FocusChangeDirection::None);
            return;
        }
    }
    if (auto* focused = _focus.FocusedElement())
        _focus.Blur(focused);
}

void PanelEventHandler::PointerDown(int pointerId, Engine::Vector2 position, int button,
                                    Engine::EventModifiers modifiers)
{
    auto* state = State(pointerId);
    if (!state)
        return;
    state->down = true;
    state->position = position;
    // One bit per held button: with 0 and 2 down the mask is 1 + 4 = 5. Numbers outside 0 to 7 are
    // left out, which also keeps the shift in range.
    if (button >= 0 && button < 8)
        state->pressedButtons |= 1 << button;
    VisualElement* top = Pick(position);
    // Hover and link come before the press, since a touch has no earlier move that would have set
    // them.
    UpdateHover(pointerId, top, position);
    UpdateLink(pointerId, top, position, false);

    VisualElement* target = TargetFor(pointerId, position);
    auto keep = Keep(target);
    // Remembered for PointerUp, which clears the Active state and decides whether the release is a
    // click.
    state->pressed = target->weak_from_this();
    target->SetPseudoState(PseudoStates::Active, true);
    bool proceed = SendPointer<PointerDownEvent>(target, pointerId, position, button, modifiers);
    // The send stands left of && so that the mouse event goes out even when the pointer event was
    // prevented; either one can block the focus change.
    if (IsMouse(pointerId))
        proceed = SendPointer<MouseDownEvent>(target, pointerId, position, button, modifiers) && proceed;
    // Link events go to the element under the pointer, not to the capture target. The check is
    // made again because the handlers above may have changed the link state.
    if (state->link && state->linkElement.lock().get() == top)
    {
        auto down = PointerDownLinkTagEvent::GetPooled();
        down->linkID = state->link->id;
        down->linkText = state->link->text;
        top->SendEvent(*down);
    }
    // A handler may have taken the target out of the panel, and focus must not move to an element
    // that is no longer here.
    if (proceed && target->GetPanel() == &_panel)
        FocusFromPointer(target);
}

void PanelEventHandler::PointerMove(int pointerId, Engine::Vector2 position, Engine::EventModifiers modifiers)
{
    auto* state = State(pointerId);
    if (!state)
        return;
    // Measured in panel units from the last known position: from (10, 10) to (14, 7) gives (4,
    // -3).
    Engine::Vector2 delta = position - state->position;
    state->position = position;
    // A finger only exists while it is down; the mouse hovers.
    if (!IsMouse(pointerId) && !state->down)
        return;
    VisualElement* top = Pick(position);
    // Hover follows the element really under the pointer even while another one holds the capture.
    UpdateHover(pointerId, top, position);
    UpdateLink(pointerId, top, position, false);
    VisualElement* target = TargetFor(pointerId, position);
    auto keep = Keep(target);
    SendPointer<PointerMoveEvent>(target, pointerId, position, -1, modifiers, delta);
    if (IsMouse(pointerId))
        SendPointer<MouseMoveEvent>(target, pointerId, position, -1, modifiers, delta);
}

void PanelEventHandler::PointerUp(int pointerId, Engine::Vector2 position, int button,
                                  Engine::EventModifiers modifiers)
{
    auto* state = State(pointerId);
    // A release without a press is dropped, for instance after PointerCancel has already ended the
    // interaction.
    if (!state || !state->down)
        return;
    state->position = position;
    if (button >= 0 && button < 8)
        state->pressedButtons &= ~(1 << button);
    VisualElement* top = Pick(position);
    auto keepTop = Keep(top);
    VisualElement* target = TargetFor(pointerId, position);
    auto keep = Keep(target);
    // Sent while the capture still stands, so the holder gets the release before it loses the
    // pointer.
    SendPointer<PointerUpEvent>(target, pointerId, position, button, modifiers);
    if (IsMouse(pointerId))
        SendPointer<MouseUpEvent>(target, pointerId, position, button, modifiers);
    if (state->link && state->linkElement.lock().get() == top)
    {
        auto up = PointerUpLinkTagEvent::GetPooled();
        up->linkID = state->link->id;
        up->linkText = state->link->text;
        top->SendEvent(*up);
    }
    auto pressed = state->pressed.lock();
    // Cleared before the click is sent, so one press gives at most one click. The test below uses
    // top rather than the capture target: a captured press let go outside the pressed element
    // sends none.
    state->pressed.reset();
    if (pressed)
    {
        pressed->SetPseudoState(PseudoStates::Active, false);
        // A press and release over the same element is a click.
        if (top && pressed->Contains(top) && pressed->GetPanel() == &_panel)
            SendPointer<ClickEvent>(pressed.get(), pointerId, position, button, modifiers);
    }
    // With buttons 0 and 1 held the mask is 3. Releasing 0 leaves 2, so the pointer stays down and
    // captured; releasing 1 reaches 0 and ends the interaction.
    if (state->pressedButtons == 0)
    {
        state->down = false;
        // The pointer's interaction is over: its capture ends with it.
        if (auto holder = _capture[static_cast<size_t>(pointerId)].lock())
            ReleasePointer(holder.get(), pointerId);
        // The mouse keeps hovering after its last button is up, so its hover and link stay.
        if (!IsMouse(pointerId))
        {
            // A lifted finger leaves whatever it was over, links included.
            UpdateLink(pointerId, nullptr, position, true);
            UpdateHover(pointerId, nullptr, position);
        }
    }
}

// Ends a press without a click, at the last known position because a cancel brings none. The event
// goes to the capturing element, else the hovered one, else the root, and only then is the capture
// released.
void PanelEventHandler::PointerCancel(int pointerId)
{
    auto* state = State(pointerId);
    if (!state || !state->down)
        return;
    Engine::Vector2 position = state->position;
    VisualElement* target = GetCapturingElement(pointerId);
    if (!target)
        target = state->hovered.lock().get();
    if (!target)
        target = &_panel.VisualTree();
    auto keep = Keep(target);
    SendPointer<PointerCancelEvent>(target, pointerId, position, -1, Engine::EventModifiers::None);
    if (auto pressed = state->pressed.lock())
        pressed->SetPseudoState(PseudoStates::Active, false);
    state->pressed.reset();
    // The whole mask is dropped at once, so releases that arrive later for these buttons are
    // ignored.
    state->pressedButtons = 0;
    state->down = false;
    if (auto holder = _capture[static_cast<size_t>(pointerId)].lock())
        ReleasePointer(holder.get(), pointerId);
    if (!IsMouse(pointerId))
    {
        UpdateLink(pointerId, nullptr, position, true);
        UpdateHover(pointerId, nullptr, position);
    }
}

void PanelEventHandler::Wheel(Engine::Vector2 position, Engine::Vector2 delta, Engine::EventModifiers modifiers)
{
    // The wheel goes to what is under the pointer, regardless of capture.
    VisualElement* target = Pick(position);
    auto keep = Keep(target);
    auto e = WheelEvent::GetPooled();
    e->pointerId = PointerId::mousePointerId;
    e->position = position;
    e->localPosition = target->WorldToLocal(position);
    e->delta = delta;
    e->modifiers = modifiers;
    target->SendEvent(*e);
}

// Sends the key to the focused element, or to the root when nothing has focus, then adds
// navigation for Return, Escape and Tab.
void PanelEventHandler::KeyDown(Engine::KeyCode key, char32_t character, Engine::EventModifiers modifiers)
{
    VisualElement* target = _focus.FocusedElement();
    if (!target)
        target = &_panel.VisualTree();
    auto keep = Keep(target);
    auto e = KeyDownEvent::GetPooled();
    e->keyCode = key;
    e->character = character;
    e->modifiers = modifiers;
    target->SendEvent(*e);
    // Stopping propagation blocks navigation just as preventing the default does, so a field can
    // keep Return or Tab for itself.
    if (e->IsDefaultPrevented() || e->IsPropagationStopped())
        return;
    if (key == Engine::KeyCode::Return || key == Engine::KeyCode::KeypadEnter)
    {
        auto submit = NavigationSubmitEvent::GetPooled();
        // Goes to the element that got the key, even if its handler has moved the focus since.
        target->SendEvent(*submit);
    }
    else if (key == Engine::KeyCode::Escape)
    {
        auto cancel = NavigationCancelEvent::GetPooled();
        target->SendEvent(*cancel);
    }
    else if (key == Engine::KeyCode::Tab)
    {
        _focus.FocusNext(Engine::HasModifier(modifiers, Engine::EventModifiers::Shift) ? FocusChangeDirection::Previous
                                                                                       : FocusChangeDirection::Next);
    }
}

void PanelEventHandler::KeyUp(Engine::KeyCode key, Engine::EventModifiers modifiers)
{
    // Focus is looked up afresh, so after a Tab the release goes to the newly focused element.
    VisualElement* target = _focus.FocusedElement();
    if (!target)
        target = &_panel.VisualTree();
    auto keep = Keep(target);
    auto e = KeyUpEvent::GetPooled();
    e->keyCode = key;
    e->modifiers = modifiers;
    target->SendEvent(*e);
}

// Sends one KeyDown per decoded character, not per byte. The key is None, so typed text does not
// set off submit, cancel or focus moves.
void PanelEventHandler::TextInput(const std::string& utf8)
{
    for (char32_t c : Utf8Text::Decode(utf8))
        KeyDown(Engine::KeyCode::None, c, Engine::EventModifiers::None);
}

// Removes the display offset, then divides by the scale: pixel (300, 150) with the display at
// (100, 50) and scale 2 becomes (100, 50).
Engine::Vector2 PanelEventHandler::ScreenToPanel(Engine::Vector2 pixels) const
{
    auto rect = _panel.DisplayRect();
    float scale = _panel.Scale();
    return {(pixels.x - rect.x) / scale, (pixels.y - rect.y) / scale};
}

// A second call while connected does nothing, so the listener and the routine exist only once.
void PanelEventHandler::ConnectToInput()
{
    if (_connected)
        return;
    _connected = true;
    Engine::Input::AddListener(_inputListener);
    _routine = Engine::EngineLoop::StartRoutine(InputRoutine(this));
}

// Can be called when not connected. Events still queued are dropped, so a later connect does not
// replay old input.
void PanelEventHandler::DisconnectFromInput()
{
    if (!_connected)
        return;
    _connected = false;
    Engine::Input::RemoveListener(_inputListener);
    if (_routine)
        Engine::EngineLoop::StopRoutine(_routine);
    _routine.reset();
    _queue.clear();
}

// Drains the queue once per resume and has no end of its own; DisconnectFromInput stops it.
Engine::Routine PanelEventHandler::InputRoutine(PanelEventHandler* self)
{
    for (;;)
    {
        self->ProcessQueuedInput();
        co_yield nullptr;
    }
}

// Keeps a copy and dispatches nothing, so UI handlers run from ProcessQueuedInput and not inside
// the input callback.
void PanelEventHandler::OnInput(const Engine::InputEvent& e) { _queue.push_back(e); }

void PanelEventHandler::ProcessQueuedInput()
{
    if (_queue.empty())
        return;
    // The frame's touch list first: handlers of these events read it.
    Engine::Input::Touches();
    // A handler may queue more (or flush again); those wait for the next round.
    std::vector<Engine::InputEvent> batch;
    batch.swap(_queue);
    for (const auto& e : batch)
        Handle(e);
}

// The one place where queued positions change from screen pixels to panel units; the methods
// called here expect panel units.
void PanelEventHandler::Handle(const Engine::InputEvent& e)
{
    using Type = Engine::InputEvent::Type;
    switch (e.type)
    {
    case Type::PointerDown: PointerDown(e.pointerId, ScreenToPanel(e.position), e.button, e.modifiers); break;
    case Type::PointerMove: PointerMove(e.pointerId, ScreenToPanel(e.position), e.modifiers); break;
    case Type::PointerUp: PointerUp(e.pointerId, ScreenToPanel(e.position), e.button, e.modifiers); break;
    case Type::PointerCancel: PointerCancel(e.pointerId); break;
    case Type::Wheel: Wheel(ScreenToPanel(e.position), e.delta, e.modifiers); break;
    case Type::KeyDown: KeyDown(e.key, e.character, e.modifiers); break;
    case Type::KeyUp: KeyUp(e.key, e.modifiers); break;
    case Type::Text: TextInput(e.text); break;
    }
}

// Forgets the element for every pointer. The panel calls this before it sends the detach event, so
// handlers of that event no longer find it hovered, pressed or captured.
void PanelEventHandler::OnElementDetached(VisualElement& element)
{
    for (auto& state : _pointers)
    {
        if (state.hovered.lock().get() == &element)
            state.hovered.reset();
        if (state.pressed.lock().get() == &element)
            state.pressed.reset();
        if (state.linkElement.lock().get() == &element)
        {
            state.linkElement.reset();
            // Link and element are cleared together, since a link without its element could not be
            // matched or told of an out event.
            state.link.reset();
        }
    }
    for (int id = 0; id < PointerId::maxPointers; ++id)
    {
        auto holder = _capture[static_cast<size_t>(id)].lock();
        // Released through ReleasePointer instead of clearing the slot, so the element still hears
        // that it lost the capture.
        if (holder.get() == &element)
            ReleasePointer(&element, id);
    }
    _focus.OnElementDetached(element);
}

} // namespace Zenvar::UIElements
