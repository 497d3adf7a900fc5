#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <vector>

namespace Zenvar::Engine
{
class GameObject;
}

namespace Zenvar::Design
{

class UndoStack;

// One edit that can apply itself forwards and backwards. Inside Apply exactly one
// of IsDo (the first application), IsUndo and IsRedo is true.
class UndoCommand
{
public:
    using Callback = std::function<void(UndoCommand&)>;

    virtual ~UndoCommand() = default;

    bool IsUndo() const { return _isUndo; }
    bool IsDo() const { return !_isUndo && !_applied; }
    bool IsRedo() const { return _applied && !_isUndo; }
    int32_t GroupIndex() const { return _groupIndex; }
    // The stack that applied it last.
    UndoStack* Stack() const { return _stack; }
    // What the command acted on, for the designer to reselect.
    std::vector<std::any>& Selection() { return _selection; }
    const std::vector<std::any>& Selection() const { return _selection; }

    virtual bool DoesModifyWorkspace() const { return true; }
    virtual void Dispose() {}
    // Performs the command in the direction the flags give.
    virtual void Apply() = 0;
    // True when this command has merged itself into `previousCommand`, which then
    // covers both; this one is not kept.
    virtual bool CollapseInto(UndoCommand& previousCommand)
    {
        (void)previousCommand;
        return false;
    }

protected:
    // For commands that remove objects: hands the object to the undo module, which keeps
    // it under its hidden holder.
    static void Save(Engine::GameObject& object);

private:
    friend class UndoStack;

    bool _applied = false;
    UndoStack* _stack = nullptr;
    Callback _callback;
    bool _isUndo = false;
    int32_t _groupIndex = 0;
    std::vector<std::any> _selection;
};

} // namespace Zenvar::Design
