#pragma once

#include "core/UndoCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zenvar::Design
{

// Applies undo commands and keeps them in an undo list and a redo list, grouped
// into steps: Undo and Redo act on a whole step. A command may collapse into an
// earlier command of the same step instead of being kept. Main thread only; an
// exception from a command, its callback or a listener reaches the caller (in Undo
// and Redo the command being applied has already left its list).
class UndoStack
{
public:
    UndoStack() = default;
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // Applies and records `cmd`: `group` false starts a new step, true adds it to the
    // current one. Recording clears (and disposes) the redo list.
    void Do(std::shared_ptr<UndoCommand> cmd, bool group = false, UndoCommand::Callback callback = {});
    // Starts a new step for the following grouped Do calls.
    void BeginGroup() { ++_groupIndex; }

    // Reverts the newest step, newest command first.
    void Undo();
    // Re-applies the newest undone step, in the order of its first application.
    void Redo();
    void UndoAll();
    // Disposes every command and starts over.
    void Clear();
    // Disposes the commands of the redo list.
    void ClearRedo();
    void Dispose() { Clear(); }

    int32_t UndoCount() const { return static_cast<int32_t>(_undo.size()); }
    int32_t RedoCount() const { return static_cast<int32_t>(_redo.size()); }
    bool IsEmpty() const { return _undo.empty(); }
    // The newest command on the undo list, or none.
    std::shared_ptr<UndoCommand> UndoTop() const { return _undo.empty() ? nullptr : _undo.back(); }
    // The step of the newest command on the undo list; 0 when there is none.
    int32_t CurrentGroupIndex() const { return _currentGroupIndex; }

private:
    void Apply(const std::shared_ptr<UndoCommand>& cmd);

    std::vector<std::shared_ptr<UndoCommand>> _undo;
    std::vector<std::shared_ptr<UndoCommand>> _redo;
    int32_t _groupIndex = 1;
    int32_t _currentGroupIndex = 0;
};

} // namespace Zenvar::Design
