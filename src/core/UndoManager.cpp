/*
 * Puts an undo service in front of a stack that is set from outside, and keeps one hidden scene
 * object under which removed objects are parked. Do, Undo and BeginGroup go straight to the stack,
 * so it has to be set before they are called. Save needs only the holder and works without a
 * stack.
 */
#include "core/UndoManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"

namespace Zenvar::Design
{

namespace
{

UndoStack& Require(const std::shared_ptr<UndoStack>& stack)
{
    if (!stack)
        throw InvalidOperationException("UndoManager: no undo stack is set");
    return *stack;
}

} // namespace

const ClassInfo& UndoManager::StaticClassInfo()
{
    static const ClassInfo info = ClassInfo::Make<UndoManager>(&GenericClassInfo()).ModuleInterface<IUndo>();
    return info;
}

Task<> UndoManager::LoadAsync(AsyncContext)
{
    EnsureHolder();
    co_return;
}

void UndoManager::Unload()
{
    // The reference can already be empty when something else destroyed the holder.
    if (Engine::GameObject* holder = _saved.Get())
        Engine::DestroyImmediate(holder);
    _saved = nullptr;
}

Engine::GameObject& UndoManager::EnsureHolder()
{
    // Kept across scene changes, so that a room change does not take saved objects with it;
    // made again should anything have destroyed it.
    if (Engine::GameObject* holder = _saved.Get())
        return *holder;
    auto& holder = Engine::GameObject::Create(HolderName);
    holder.SetHideFlags(Engine::HideFlags::DontSave);
    holder.SetActive(false);
    Engine::SceneManager::DontDestroyOnLoad(holder);
    _saved = holder;
    return holder;
}

void UndoManager::Save(Engine::GameObject& object)
{
    // Asking EnsureHolder each time lets a save succeed before loading or after the holder was
    // lost.
    object.GetTransform().SetParent(&EnsureHolder().GetTransform(), true);
}

void UndoManager::Do(std::shared_ptr<UndoCommand> command, bool group, UndoCommand::Callback callback)
{
    Require(_stack).Do(std::move(command), group, std::move(callback));
}

void UndoManager::Undo()
{
    Require(_stack).Undo();
}

void UndoManager::BeginGroup()
{
    Require(_stack).BeginGroup();
}

} // namespace Zenvar::Design
