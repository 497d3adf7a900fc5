#pragma once

#include "core/UndoCommand.h"

#include <memory>

namespace Zenvar::Engine
{
class GameObject;
}

namespace Zenvar::Design
{

class UndoStack;

// The undo service: forwards to the stack it is given.
class IUndo
{
public:
    virtual ~IUndo() = default;
    virtual std::shared_ptr<UndoStack> Stack() const = 0;
    virtual void SetStack(std::shared_ptr<UndoStack> stack) = 0;
    virtual void Do(std::shared_ptr<UndoCommand> command, bool group, UndoCommand::Callback callback) = 0;
    virtual void Undo() = 0;
    // Keeps a removed scene object alive, inactive, under the hidden holder, for a later undo.
    virtual void Save(Engine::GameObject& object) = 0;
    virtual void BeginGroup() = 0;
};

} // namespace Zenvar::Design
