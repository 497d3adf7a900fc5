#pragma once

#include "platform/base/Delegate.h"
#include "platform/engine/Vector2.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"

#include <string>
#include <vector>

namespace Zenvar::Engine
{

// A named input action: a button bound to keys, or the pointer position. It can be
// switched on and off; while on, a button reports one performed moment per press
// (the first bound key going down) and can be read as pressed; the position reads
// the mouse position. Actions are neither copied nor moved: the input system holds
// them by address while they are on.
class InputAction
{
public:
    enum class Kind
    {
        Button,
        PointerPosition,
    };
    using Callback = Delegate<void(const InputAction&)>;

    InputAction(std::string name, std::vector<KeyCode> bindings);
    // An action of the pointer position.
    explicit InputAction(std::string name);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return _name; }
    Kind GetKind() const { return _kind; }
    const std::vector<KeyCode>& Bindings() const { return _bindings; }
    void SetBindings(std::vector<KeyCode> bindings);

    void Enable();
    void Disable();
    bool Enabled() const { return _enabled; }

    // Whether a bound key is held now; false while the action is off.
    bool IsPressed() const;
    // The pointer position in pixels (origin at the bottom-left); zero while off.
    Vector2 ReadVector2() const;

    // Callbacks of the performed moment, in the order they were added; the same
    // callback can be added twice. Removal takes the first equal entry.
    void AddPerformed(const Callback& callback);
    void RemovePerformed(const Callback& callback);
    size_t PerformedCount() const { return _performed.size(); }

private:
    void OnInput(const InputEvent& e);

    std::string _name;
    Kind _kind;
    std::vector<KeyCode> _bindings;
    std::vector<Callback> _performed;
    Delegate<void(const InputEvent&)> _listener;
    bool _enabled = false;
    int _held = 0;
};

} // namespace Zenvar::Engine
