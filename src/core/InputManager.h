#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "platform/engine/Vector2.h"
#include "platform/input/InputAction.h"

#include <memory>
#include <vector>

namespace Zenvar
{

// Owns the system's input actions beyond touches: turns the performed moments of the
// camera, chat-history and room-editor actions into signals, exposes the pointer
// position and the Alt key, and lets the room designer switch the editor keys.
class InputManager final : public Module<InputManager>, public IModule
{
public:
    InputManager();
    ~InputManager() override;

    // Pixels, origin at the bottom-left.
    Engine::Vector2 PointerPosition() const { return _positionAction.ReadVector2(); }
    bool IsAltPressed() const { return _altAction.IsPressed(); }

    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    void EnableEditorInput();
    void DisableEditorInput();
    void EnableRoomChatActions();
    void DisableRoomChatActions();

private:
    struct Binding
    {
        Engine::InputAction* action;
        Engine::InputAction::Callback handler;
    };
    template <class TSignal> void Attach(Engine::InputAction& action);
    std::vector<Engine::InputAction*> EditorActions();
    std::vector<Engine::InputAction*> ChatActions();

    Engine::InputAction _positionAction;
    Engine::InputAction _avatarCenter;
    Engine::InputAction _chatHistoryFirst;
    Engine::InputAction _chatHistoryLast;
    Engine::InputAction _chatHistoryPageUp;
    Engine::InputAction _chatHistoryPageDown;
    Engine::InputAction _chatHistoryBeginChat;
    Engine::InputAction _chatHistoryClose;
    Engine::InputAction _altAction;
    Engine::InputAction _editorDelete;
    Engine::InputAction _editorForward;
    Engine::InputAction _editorBackward;
    Engine::InputAction _editorRight;
    Engine::InputAction _editorLeft;
    Engine::InputAction _editorUp;
    Engine::InputAction _editorDown;
    Engine::InputAction _editorRotate;
    Engine::InputAction _editorFrame;

    std::vector<Binding> _bindings;
};

} // namespace Zenvar
