#pragma once

#include "core/IModule.h"
#include "core/IUndo.h"
#include "core/Module.h"
#include "core/UndoStack.h"
#include "platform/engine/ObjectRef.h"

namespace Zenvar::Design
{

// The undo module: a small service around a stack set from outside, registered
// under IUndo. Do, Undo and BeginGroup forward to the stack; without one they fail
// with an invalid-operation error. Removed scene objects are kept under a hidden,
// inactive holder named "Undo" that is left out of saving and kept across scene changes.
class UndoManager final : public Module<UndoManager>, public IModule, public IUndo
{
public:
    static const ClassInfo& StaticClassInfo();
    static constexpr const char* HolderName = "Undo";

    // The hidden holder, or null while the module is not loaded.
    Engine::GameObject* Holder() const { return _saved.Get(); }

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    std::shared_ptr<UndoStack> Stack() const override { return _stack; }
    void SetStack(std::shared_ptr<UndoStack> stack) override { _stack = std::move(stack); }
    void Do(std::shared_ptr<UndoCommand> command, bool group, UndoCommand::Callback callback) override;
    void Undo() override;
    void BeginGroup() override;
    void Save(Engine::GameObject& object) override;

    Engine::GameObject& EnsureHolder();

    Engine::ObjectRef<Engine::GameObject> _saved;
    std::shared_ptr<UndoStack> _stack;
};

} // namespace Zenvar::Design
