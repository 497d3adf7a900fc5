/*
 * Runs commands and moves them between an undo and a redo list, using a step number to tell which
 * commands belong together. Each run goes through Apply, which also flips the command's direction
 * for its next run. New commands discard the redo list; undoing and redoing carry whole steps
 * across.
 */
#include "core/UndoStack.h"

#include "core/CommandApplied.h"

namespace Zenvar::Design
{

void UndoStack::Apply(const std::shared_ptr<UndoCommand>& cmd)
{
    cmd->_stack = this;
    cmd->Apply();
    if (cmd->_callback)
        cmd->_callback(*cmd);
    // The flags change only after the command, its callback and the listeners have run, so all
    // three see the same direction. Successive runs read as do, undo, redo, undo.
    Signal<>::Dispatch(Signals::CommandApplied{{}, cmd});
    cmd->_applied = true;
    cmd->_isUndo = !cmd->_isUndo;
}

void UndoStack::Do(std::shared_ptr<UndoCommand> cmd, bool group, UndoCommand::Callback callback)
{
    if (!group)
        ++_groupIndex;
    cmd->_callback = std::move(callback);
    cmd->_groupIndex = _groupIndex;
    Apply(cmd);
    // Commands of one step lie together at the end of the list, so the walk stops at the first
    // other number.
    for (auto it = _undo.rbegin(); it != _undo.rend() && (*it)->_groupIndex == _groupIndex; ++it)
    {
        // Merged into an earlier command of the step: dropped without being disposed.
        if (cmd->CollapseInto(**it))
            return;
    }
    _undo.push_back(std::move(cmd));
    ClearRedo();
    _currentGroupIndex = _groupIndex;
}

void UndoStack::Undo()
{
    if (_undo.empty())
        return;
    int32_t group = _undo.back()->_groupIndex;
    while (!_undo.empty() && _undo.back()->_groupIndex == group)
    {
        auto cmd = std::move(_undo.back());
        _undo.pop_back();
        Apply(cmd);
        // Undoing A, B runs B then A and leaves A last in the redo list, so Redo starts with A.
        _redo.push_back(std::move(cmd));
    }
    _currentGroupIndex = _undo.empty() ? 0 : _undo.back()->_groupIndex;
}

void UndoStack::Redo()
{
    if (_redo.empty())
        return;
    int32_t group = _redo.back()->_groupIndex;
    while (!_redo.empty() && _redo.back()->_groupIndex == group)
    {
        auto cmd = std::move(_redo.back());
        _redo.pop_back();
        Apply(cmd);
        _undo.push_back(std::move(cmd));
    }
    _currentGroupIndex = group;
}

void UndoStack::UndoAll()
{
    while (!_undo.empty())
        Undo();
}

void UndoStack::ClearRedo()
{
    // Emptied before disposing, so a Dispose that calls back into the stack does not disturb this
    // loop.
    auto redo = std::move(_redo);
    _redo.clear();
    for (auto& cmd : redo)
        cmd->Dispose();
}

void UndoStack::Clear()
{
    auto undo = std::move(_undo);
    auto redo = std::move(_redo);
    _undo.clear();
    _redo.clear();
    _groupIndex = 1;
    _currentGroupIndex = 0;
    for (auto& cmd : undo)
        cmd->Dispose();
    for (auto& cmd : redo)
        cmd->Dispose();
}

} // namespace Zenvar::Design
