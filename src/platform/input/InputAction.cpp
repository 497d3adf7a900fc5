/*
 * Turns key events from Input into one performed call per press, and reads key and pointer state
 * on demand. Enable registers a delegate bound to this object and Disable, also run by the
 * destructor, takes it out. In between, OnInput counts the bound keys that are down and runs the
 * callbacks when the count leaves zero.
 */
#include "platform/input/InputAction.h"

#include "platform/input/Input.h"

#include <algorithm>

namespace Zenvar::Engine
{

InputAction::InputAction(std::string name, std::vector<KeyCode> bindings)
    : _name(std::move(name)), _kind(Kind::Button), _bindings(std::move(bindings)),
      _listener(this, &InputAction::OnInput)
{
}

InputAction::InputAction(std::string name)
    : _name(std::move(name)), _kind(Kind::PointerPosition), _listener(this, &InputAction::OnInput)
{
}

InputAction::~InputAction() { Disable(); }

void InputAction::SetBindings(std::vector<KeyCode> bindings)
{
    _bindings = std::move(bindings);
    _held = 0;
}

void InputAction::Enable()
{
    // A second call must not register the delegate twice, because Disable removes a single entry.
    if (_enabled)
        return;
    _enabled = true;
    // Keys already held when the action is switched on do not count as a press.
    _held = 0;
    for (auto key : _bindings)
        if (Input::GetKey(key))
            ++_held;
    Input::AddListener(_listener);
}

void InputAction::Disable()
{
    if (!_enabled)
        return;
    _enabled = false;
    _held = 0;
    Input::RemoveListener(_listener);
}

bool InputAction::IsPressed() const
{
    if (!_enabled)
        return false;
    return std::any_of(_bindings.begin(), _bindings.end(), [](KeyCode k) { return Input::GetKey(k); });
}

Vector2 InputAction::ReadVector2() const { return _enabled ? Input::MousePosition() : Vector2{}; }

void InputAction::AddPerformed(const Callback& callback) { _performed.push_back(callback); }

void InputAction::RemovePerformed(const Callback& callback)
{
    auto it = std::find(_performed.begin(), _performed.end(), callback);
    if (it != _performed.end())
        _performed.erase(it);
}

void InputAction::OnInput(const InputEvent& e)
{
    if (_kind != Kind::Button || (e.type != InputEvent::Type::KeyDown && e.type != InputEvent::Type::KeyUp))
        return;
    if (std::find(_bindings.begin(), _bindings.end(), e.key) == _bindings.end())
        return;
    if (e.type == InputEvent::Type::KeyUp)
    {
        // A key-up without a counted key-down leaves the count at zero.
        _held = std::max(0, _held - 1);
        return;
    }
    // A key repeat arrives as another key-down of a held key: not a new press.
    bool first = _held == 0;
    // The cap absorbs key repeats: with one binding the count stays at 1, so a single key-up
    // brings it back to 0 and the next press counts again.
    _held = std::min<int>(_held + 1, static_cast<int>(_bindings.size()));
    if (!first)
        return;
    // A copy, so that a callback may add or remove callbacks.
    auto callbacks = _performed;
    for (auto& c : callbacks)
        c(*this);
}

} // namespace Zenvar::Engine
