/*
 * Checks an undo history by letting commands write what happens to them into a log and comparing
 * its exact order. Commands move between an undo and a redo list, and a group index ties those of
 * one step together so that they are undone and redone as a unit. Do applies a command, may merge
 * it into an earlier one of the same step, and disposes whatever could still be redone. The final
 * test reaches the same stack through a loaded module and its interface.
 */
#include "core/UndoStack.h"
#include "core/CommandApplied.h"
#include "core/ModuleLoader.h"
#include "core/UndoManager.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::Design;

namespace
{

// Records each application as "<name>:<do|undo|redo>" in a shared log.
class Edit : public UndoCommand
{
public:
    // The log is held by reference and must outlive the command, including any dispose call, so
    // tests declare it before the stack.
    Edit(std::string name, std::vector<std::string>& log) : _name(std::move(name)), _log(log) {}

    void Apply() override
    {
        // The three flags are added as numbers, so the sum is 1 only if exactly one phase is set.
        // Both none and two at once fail.
        int phases = IsDo() + IsUndo() + IsRedo();
        EXPECT_EQ(phases, 1) << _name;
        // Throws before anything is logged, and clears the switch first so that only one
        // application fails.
        if (failNext)
        {
            failNext = false;
            throw std::runtime_error("apply failed");
        }
        _log.push_back(_name + (IsDo() ? ":do" : IsUndo() ? ":undo" : ":redo"));
    }
    void Dispose() override { _log.push_back(_name + ":dispose"); }

    bool failNext = false;

protected:
    std::string _name;
    std::vector<std::string>& _log;
};

// A colour change that merges into an earlier colour change of the same step.
class ColourEdit final : public Edit
{
public:
    ColourEdit(std::string name, std::vector<std::string>& log, int colour)
        : Edit(std::move(name), log), colour(colour)
    {
    }
    // Called on the newer command with the earlier one as its argument. Returning true means the
    // earlier command now carries this one's colour and this one need not be stored. A command of
    // another type makes the cast give null, and both are then kept.
    bool CollapseInto(UndoCommand& previous) override
    {
        auto* earlier = dynamic_cast<ColourEdit*>(&previous);
        if (!earlier)
            return false;
        earlier->colour = colour;
        return true;
    }
    int colour;
};

} // namespace

// The second argument of Do decides the step: false starts a new one and true joins the current
// one. The three commands share index 2, so a single Undo empties the stack and the index falls
// back to 0.
TEST(UndoStack, GroupedStepsUndoNewestFirstAndRedoOldestFirst)
{
    std::vector<std::string> log;
    UndoStack stack;
    stack.Do(std::make_shared<Edit>("a", log), false);
    stack.Do(std::make_shared<Edit>("b", log), true);
    stack.Do(std::make_shared<Edit>("c", log), true);
    EXPECT_EQ(stack.UndoCount(), 3);
    EXPECT_EQ(stack.CurrentGroupIndex(), 2);

    log.clear();
    stack.Undo();
    EXPECT_EQ(log, (std::vector<std::string>{"c:undo", "b:undo", "a:undo"}));
    EXPECT_EQ(stack.RedoCount(), 3);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.CurrentGroupIndex(), 0);

    log.clear();
    stack.Redo();
    EXPECT_EQ(log, (std::vector<std::string>{"a:redo", "b:redo", "c:redo"}));
    EXPECT_EQ(stack.UndoCount(), 3);
    EXPECT_EQ(stack.RedoCount(), 0);
    EXPECT_EQ(stack.CurrentGroupIndex(), 2);

    // The cycle continues: undo, then redo again.
    log.clear();
    stack.Undo();
    stack.Redo();
    EXPECT_EQ(log, (std::vector<std::string>{"c:undo", "b:undo", "a:undo", "a:redo", "b:redo", "c:redo"}));
}

TEST(UndoStack, StepsAreUndoneOneAtATime)
{
    std::vector<std::string> log;
    UndoStack stack;
    stack.Do(std::make_shared<Edit>("a", log));
    // Opens a new step ahead of time. Without it b, which asks to be grouped, would join a.
    stack.BeginGroup();
    stack.Do(std::make_shared<Edit>("b", log), true);
    stack.Do(std::make_shared<Edit>("c", log), true);
    stack.Do(std::make_shared<Edit>("d", log), false);
    EXPECT_EQ(stack.UndoCount(), 4);

    // Step a has index 2, b and c share 3, and d has 4. Undoing d leaves 3, undoing b and c
    // together leaves 2, and undoing a leaves 0, so three calls cover four commands.
    std::vector<int> groups;
    for (int i = 0; i < 3; ++i)
    {
        stack.Undo();
        groups.push_back(stack.CurrentGroupIndex());
    }
    EXPECT_EQ(groups, (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(stack.RedoCount(), 4);
    // Redo brings back only a, the oldest undone step, with its original index 2. The other three
    // commands stay redoable.
    stack.Redo();
    EXPECT_EQ(stack.UndoCount(), 1);
    EXPECT_EQ(stack.UndoTop()->GroupIndex(), 2);
    EXPECT_EQ(stack.RedoCount(), 3);
}

TEST(UndoStack, DoAfterUndoDisposesTheRedoList)
{
    std::vector<std::string> log;
    UndoStack stack;
    stack.Do(std::make_shared<Edit>("a", log));
    stack.Do(std::make_shared<Edit>("b", log));
    stack.Undo();
    log.clear();
    // The new command is applied before the redo list is disposed, as the log order shows.
    // Although c asks to be grouped, it does not join a: the following Undo takes back c alone.
    stack.Do(std::make_shared<Edit>("c", log), true);
    EXPECT_EQ(log, (std::vector<std::string>{"c:do", "b:dispose"}));
    EXPECT_EQ(stack.RedoCount(), 0);
    // A grouped Do after an undo starts no old step again: the undone step's index is not reused.
    EXPECT_EQ(stack.UndoCount(), 2);
    log.clear();
    stack.Undo();
    EXPECT_EQ(log, (std::vector<std::string>{"c:undo"}));
}

TEST(UndoStack, CollapsedCommandsAreAppliedButNotStored)
{
    std::vector<std::string> log;
    UndoStack stack;
    auto first = std::make_shared<ColourEdit>("red", log, 1);
    stack.Do(first);
    auto second = std::make_shared<ColourEdit>("green", log, 2);
    // Green is applied first and merged afterwards, so it appears in the log although only red
    // remains stored, now with colour 2.
    stack.Do(second, true);
    EXPECT_EQ(stack.UndoCount(), 1);
    EXPECT_EQ(first->colour, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"red:do", "green:do"}));
    // The collapsed command was dropped without being disposed.
    stack.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"red:do", "green:do", "red:dispose"}));

    // After an undo, a grouped Do never collapses into the earlier step.
    log.clear();
    auto colour = std::make_shared<ColourEdit>("red", log, 1);
    stack.Do(colour);
    stack.Do(std::make_shared<Edit>("other", log));
    // Undoing the plain edit leaves red on top with colour 1. Blue could merge with it by type,
    // but it must not alter a step that was complete before the undo.
    stack.Undo();
    stack.Do(std::make_shared<ColourEdit>("blue", log, 3), true);
    EXPECT_EQ(stack.UndoCount(), 2);
    EXPECT_EQ(colour->colour, 1);
    EXPECT_EQ(stack.RedoCount(), 0);
    // Nor does a command of a new step.
    stack.Do(std::make_shared<ColourEdit>("white", log, 4), false);
    EXPECT_EQ(stack.UndoCount(), 3);
}

TEST(UndoStack, EmptyListsAndClear)
{
    std::vector<std::string> log;
    UndoStack stack;
    // On empty lists both calls do nothing, so callers need not check the counts first.
    stack.Undo();
    stack.Redo();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stack.UndoTop(), nullptr);

    stack.Do(std::make_shared<Edit>("a", log));
    stack.Do(std::make_shared<Edit>("b", log));
    stack.Undo();
    log.clear();
    // Clear disposes the undo list and then the redo list. It also restarts the numbering, so the
    // next step gets index 2 again.
    stack.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"a:dispose", "b:dispose"}));
    EXPECT_EQ(stack.CurrentGroupIndex(), 0);
    EXPECT_EQ(stack.UndoCount() + stack.RedoCount(), 0);
    stack.Do(std::make_shared<Edit>("c", log));
    EXPECT_EQ(stack.CurrentGroupIndex(), 2);

    stack.Do(std::make_shared<Edit>("d", log), true);
    stack.UndoAll();
    EXPECT_EQ(stack.CurrentGroupIndex(), 0);
    EXPECT_TRUE(stack.IsEmpty());
}

// The callback given to Do stays with the command and runs on the undo as well, hence two calls.
// The CommandApplied signal is likewise raised once per application, and the stack is already set
// on the command when the callback runs.
TEST(UndoStack, CallbacksSignalsAndFailures)
{
    std::vector<std::string> log;
    std::vector<UndoCommand*> applied;
    SignalDelegate<Signals::CommandApplied> listener = [&](const Signals::CommandApplied& s)
    { applied.push_back(s.Command.get()); };
    Signal<>::AddListener(listener);

    UndoStack stack;
    auto edit = std::make_shared<Edit>("a", log);
    int callbacks = 0;
    stack.Do(edit, false,
             [&](UndoCommand& c)
             {
                 ++callbacks;
                 EXPECT_EQ(&c, edit.get());
                 EXPECT_EQ(c.Stack(), &stack);
             });
    stack.Undo();
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(applied, (std::vector<UndoCommand*>{edit.get(), edit.get()}));

    // A failing application has already left its list, and its flags stay as they were.
    edit->failNext = true;
    EXPECT_THROW(stack.Redo(), std::runtime_error);
    EXPECT_EQ(stack.RedoCount(), 0);
    EXPECT_EQ(stack.UndoCount(), 0);
    EXPECT_TRUE(edit->IsRedo());
    // The listener refers to a local vector, so it must leave the global signal registry before
    // the test returns.
    Signal<>::RemoveListener(listener);
}

// Until a stack is set, the manager throws instead of ignoring the call. Once set, calls go to
// that shared stack, so its counts can be read directly.
TEST(UndoManager, ForwardsToItsStackUnderTheInterface)
{
    Testing::EngineHarness engine;
    auto manager = std::make_shared<UndoManager>();
    manager->SetName("UndoManager");
    auto loader = ModuleLoader::CreateInstance({}, {manager});
    auto ctx = Async::Run([&]() -> Task<> { co_await loader->LoadModulesAsync(AsyncContext::Current()); });
    ASSERT_TRUE(engine.RunUntilComplete(ctx));

    // The lookup by interface depends on the module having finished loading, so it comes after the
    // completed load operation.
    IUndo& undo = Module<>::Get<IUndo>();
    EXPECT_THROW(undo.Undo(), InvalidOperationException);
    auto stack = std::make_shared<UndoStack>();
    undo.SetStack(stack);
    EXPECT_EQ(undo.Stack(), stack);
    std::vector<std::string> log;
    undo.Do(std::make_shared<Edit>("a", log), false, {});
    // Puts b in a step of its own even though it asks to be grouped, so one Undo leaves a in
    // place.
    undo.BeginGroup();
    undo.Do(std::make_shared<Edit>("b", log), true, {});
    EXPECT_EQ(stack->UndoCount(), 2);
    undo.Undo();
    EXPECT_EQ(stack->UndoCount(), 1);
    loader->UnloadModules();
}
