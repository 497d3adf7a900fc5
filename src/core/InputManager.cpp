/*
 * Turns key presses into signals, so that listeners need not know the keys. Loading attaches to
 * each chat and editor action a handler that dispatches its signal type; the enable and disable
 * methods then switch the two groups independently. The position and Alt actions belong to neither
 * group and are enabled at load. The bindings list remembers what was attached, so that it can be
 * taken off again.
 */
#include "core/InputManager.h"

#include "core/InputSignals.h"
#include "platform/input/Input.h"

namespace Zenvar
{

using Engine::KeyCode;

// The actions' key bindings: the configuration the editor would have made, chosen
// once here. Each action reports one performed moment per press.
InputManager::InputManager()
    : _positionAction("Position"), _avatarCenter("AvatarCenter", {KeyCode::C}),
      _chatHistoryFirst("ChatHistoryFirst", {KeyCode::Home}), _chatHistoryLast("ChatHistoryLast", {KeyCode::End}),
      _chatHistoryPageUp("ChatHistoryPageUp", {KeyCode::PageUp}),
      _chatHistoryPageDown("ChatHistoryPageDown", {KeyCode::PageDown}),
      _chatHistoryBeginChat("ChatHistoryBeginChat", {KeyCode::Return, KeyCode::KeypadEnter}),
      _chatHistoryClose("ChatHistoryClose", {KeyCode::Tab}), _altAction("Alt", {KeyCode::LeftAlt, KeyCode::RightAlt}),
      _editorDelete("EditorDelete", {KeyCode::Delete, KeyCode::Backspace}),
      _editorForward("EditorForward", {KeyCode::W, KeyCode::UpArrow}),
      _editorBackward("EditorBackward", {KeyCode::S, KeyCode::DownArrow}),
      _editorRight("EditorRight", {KeyCode::D, KeyCode::RightArrow}),
      _editorLeft("EditorLeft", {KeyCode::A, KeyCode::LeftArrow}), _editorUp("EditorUp", {KeyCode::E}),
      _editorDown("EditorDown", {KeyCode::Q}), _editorRotate("EditorRotate", {KeyCode::R}),
      _editorFrame("EditorFrame", {KeyCode::F})
{
}

// Covers destruction without Unload; after Unload the list is empty and nothing is removed twice.
InputManager::~InputManager()
{
    for (auto& b : _bindings)
        b.action->RemovePerformed(b.handler);
}

// TSignal must be default-constructible, as a fresh one is dispatched for each performed press.
// The handler is kept with its action because RemovePerformed needs it later. The stored pointer
// refers to a member of this object, so the manager must stay at the same address while bindings
// exist.
template <class TSignal> void InputManager::Attach(Engine::InputAction& action)
{
    Engine::InputAction::Callback handler([](const Engine::InputAction&) { Signal<>::Dispatch(TSignal{}); });
    action.AddPerformed(handler);
    _bindings.push_back({&action, handler});
}

Task<> InputManager::LoadAsync(AsyncContext)
{
    // Enabled without a handler, as is the position action below: neither dispatches a signal from
    // here.
    _altAction.Enable();
    // Attaching does not enable. These actions wait for EnableRoomChatActions or
    // EnableEditorInput.
    Attach<ChatHistoryFirstButton>(_chatHistoryFirst);
    Attach<ChatHistoryLastButton>(_chatHistoryLast);
    Attach<ChatHistoryPageUpButton>(_chatHistoryPageUp);
    Attach<ChatHistoryPageDownButton>(_chatHistoryPageDown);
    Attach<BeginChatButton>(_chatHistoryBeginChat);
    Attach<ChatHistoryCloseButton>(_chatHistoryClose);
    Attach<AvatarCenterCamera>(_avatarCenter);
    Attach<EditorDelete>(_editorDelete);
    Attach<EditorForward>(_editorForward);
    Attach<EditorBackward>(_editorBackward);
    Attach<EditorRight>(_editorRight);
    Attach<EditorLeft>(_editorLeft);
    Attach<EditorUp>(_editorUp);
    Attach<EditorDown>(_editorDown);
    Attach<EditorRotate>(_editorRotate);
    Attach<EditorFrame>(_editorFrame);
    _positionAction.Enable();
    // Gestures that count fingers, or give up at a second one, depend on more than one touch being
    // reported.
    Engine::Input::SetMultiTouchEnabled(true);
    co_return;
}

void InputManager::Unload()
{
    for (auto& b : _bindings)
        b.action->RemovePerformed(b.handler);
    // Clearing the list keeps a later load from leaving old entries beside the new ones.
    _bindings.clear();
}

// The one list that both editor switches use. A new editor action must be added here as well as in
// LoadAsync, or it is never enabled.
std::vector<Engine::InputAction*> InputManager::EditorActions()
{
    return {&_editorDelete, &_editorForward, &_editorBackward, &_editorRight, &_editorLeft,
            &_editorUp,     &_editorDown,    &_editorRotate,   &_editorFrame};
}

// Includes the avatar camera key, which is therefore switched together with the chat keys.
std::vector<Engine::InputAction*> InputManager::ChatActions()
{
    return {&_chatHistoryFirst,     &_chatHistoryLast,  &_chatHistoryPageUp, &_chatHistoryPageDown,
            &_chatHistoryBeginChat, &_chatHistoryClose, &_avatarCenter};
}

void InputManager::EnableEditorInput()
{
    for (auto* a : EditorActions())
        a->Enable();
}

void InputManager::DisableEditorInput()
{
    for (auto* a : EditorActions())
        a->Disable();
}

void InputManager::EnableRoomChatActions()
{
    for (auto* a : ChatActions())
        a->Enable();
}

void InputManager::DisableRoomChatActions()
{
    for (auto* a : ChatActions())
        a->Disable();
}

} // namespace Zenvar
