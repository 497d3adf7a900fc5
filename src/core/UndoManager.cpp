#include "core/UndoManager.h"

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
    co_return;
}

void UndoManager::Unload() {}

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
