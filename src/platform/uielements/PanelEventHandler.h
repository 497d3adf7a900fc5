#pragma once

#include "platform/base/Delegate.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"
#include "platform/input/PointerId.h"
#include "platform/uielements/FocusController.h"
#include "platform/uielements/ILinkTarget.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::Engine
{
class RoutineHandle;
}

namespace Zenvar::UIElements
{

class Panel;
class VisualElement;

// A panel's input: turns pointer, wheel, key and text input into UI events on the
// right elements, with pointer capture per pointer id, hover (enter, leave, over,
// out), clicks, mouse events emulated from the mouse pointer, link events of rich
// text, and the focus controller. Input comes from the engine's input (the window)
// once connected, or is scripted by tests with the same pointer ids; positions are
// in panel units.
class PanelEventHandler
{
public:
    explicit PanelEventHandler(Panel& panel);
    ~PanelEventHandler();
    PanelEventHandler(const PanelEventHandler&) = delete;
    PanelEventHandler& operator=(const PanelEventHandler&) = delete;

    FocusController& Focus() { return _focus; }

    // Capture: while an element holds a pointer id, that pointer's events go to it.
    // Taking a capture from another element sends it a capture-out event.
    void CapturePointer(VisualElement* element, int pointerId);
    // Releases the capture only when that element holds it.
    void ReleasePointer(VisualElement* element, int pointerId);
    VisualElement* GetCapturingElement(int pointerId) const;

    void PointerDown(int pointerId, Engine::Vector2 position, int button = 0,
                     Engine::EventModifiers modifiers = Engine::EventModifiers::None);
    void PointerMove(int pointerId, Engine::Vector2 position,
                     Engine::EventModifiers modifiers = Engine::EventModifiers::None);
    void PointerUp(int pointerId, Engine::Vector2 position, int button = 0,
                   Engine::EventModifiers modifiers = Engine::EventModifiers::None);
    void PointerCancel(int pointerId);
    void Wheel(Engine::Vector2 position, Engine::Vector2 delta,
               Engine::EventModifiers modifiers = Engine::EventModifiers::None);
    // A key; Return and keypad Enter also submit, Escape cancels, Tab moves focus.
    void KeyDown(Engine::KeyCode key, char32_t character = 0,
                 Engine::EventModifiers modifiers = Engine::EventModifiers::None);
    void KeyUp(Engine::KeyCode key, Engine::EventModifiers modifiers = Engine::EventModifiers::None);
    // Typed text: one key-down per character; bytes that are not UTF-8 arrive as U+FFFD.
    void TextInput(const std::string& utf8);

    // Listens to the engine's input; pixel positions go through the display rect and
    // scale. Input is queued as it arrives and handled once per frame by a routine,
    // after the frame's touch list is made, so that a pointer-down and the touch it
    // comes from are seen in the same frame.
    void ConnectToInput();
    void DisconnectFromInput();
    bool IsConnectedToInput() const { return _connected; }
    Engine::Vector2 ScreenToPanel(Engine::Vector2 pixels) const;
    // Handles the queued input now.
    void ProcessQueuedInput();

    // The topmost element under the pointer as last seen, or none.
    VisualElement* ElementUnderPointer(int pointerId) const;
    bool IsPointerDown(int pointerId) const;

    // Called by the panel for each element that leaves it.
    void OnElementDetached(VisualElement& element);

private:
    struct PointerState
    {
        std::weak_ptr<VisualElement> hovered;
        std::weak_ptr<VisualElement> pressed;
        std::weak_ptr<VisualElement> linkElement;
        std::optional<LinkHit> link;
        Engine::Vector2 position;
        int pressedButtons = 0;
        bool down = false;
    };

    PointerState* State(int pointerId);
    VisualElement* Pick(Engine::Vector2 position) const;
    VisualElement* TargetFor(int pointerId, Engine::Vector2 position) const;
    void UpdateHover(int pointerId, VisualElement* top, Engine::Vector2 position);
    void UpdateLink(int pointerId, VisualElement* top, Engine::Vector2 position, bool lifted);
    void FocusFromPointer(VisualElement* target);
    template <class T>
    bool SendPointer(VisualElement* target, int pointerId, Engine::Vector2 position, int button,
                     Engine::EventModifiers modifiers, Engine::Vector2 delta = {});
    void OnInput(const Engine::InputEvent& e);
    void Handle(const Engine::InputEvent& e);
    static Engine::Routine InputRoutine(PanelEventHandler* self);

    Panel& _panel;
    FocusController _focus;
    std::array<PointerState, Engine::PointerId::maxPointers> _pointers{};
    std::array<std::weak_ptr<VisualElement>, Engine::PointerId::maxPointers> _capture{};
    Delegate<void(const Engine::InputEvent&)> _inputListener;
    std::vector<Engine::InputEvent> _queue;
    std::shared_ptr<Engine::RoutineHandle> _routine;
    bool _connected = false;
};

} // namespace Zenvar::UIElements
