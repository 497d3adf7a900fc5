/*
 * Checks how an event travels through a chain of four nested elements: who hears it, in which
 * order, and when the target's default action runs. The first tests build a Tree, let Record
 * attach logging callbacks for both registration phases, send a pooled event and compare the
 * shared log with the expected strings. Later tests register their own callbacks to change
 * listeners or the tree in the middle of a dispatch, then look at pool reuse and at a manipulator
 * moved between elements. Callbacks hold references to the test's locals, so the tree and the logs
 * have to outlive each SendEvent.
 */
#include "platform/uielements/EventDispatcher.h"
#include "platform/uielements/Manipulator.h"
#include "platform/uielements/PointerEvents.h"
#include "platform/uielements/VisualElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// Both flags are true here. Compared with TargetOnlyEvent, the first one decides whether the event
// goes back up after the target.
class BubblingEvent final : public PooledEvent<BubblingEvent>
{
public:
    BubblingEvent() : PooledEvent(true, true) {}
    int payload = 0;
    // The pool test sets payload to 7 and expects 0 on the next use, so a field added to this
    // event needs its reset here too.
    void Reset() { payload = 0; }
};

// Despite the name, ancestors still hear this event on the way down; what it lacks is the way back
// up.
class TargetOnlyEvent final : public PooledEvent<TargetOnlyEvent>
{
public:
    TargetOnlyEvent() : PooledEvent(false, true) {}
};

// root > a > b > c, every element recording what it hears.
struct Tree
{
    // The root is the one element owned here. The raw pointers below stay valid as long as their
    // element remains attached to its parent.
    std::shared_ptr<VisualElement> root = std::make_shared<VisualElement>();
    VisualElement* a;
    VisualElement* b;
    VisualElement* c;
    std::vector<std::string> log;

    Tree()
    {
        a = Add(*root, "a");
        b = Add(*a, "b");
        c = Add(*b, "c");
        root->SetName("root");
    }
    // The local shared pointer ends with this call, so the returned raw pointer relies on the
    // parent's ownership.
    static VisualElement* Add(VisualElement& parent, const char* name)
    {
        auto e = std::make_shared<VisualElement>();
        e->SetName(name);
        parent.Add(e);
        return e.get();
    }
    std::vector<VisualElement*> All() { return {root.get(), a, b, c}; }

    // Registers two callbacks and a default action on each element. They capture this, so a Tree
    // must stay at the same address once Record has run.
    template <class T> void Record(std::function<void(VisualElement&, T&)> extra = nullptr)
    {
        for (auto* e : All())
        {
            for (auto phase : {TrickleDown::TrickleDown, TrickleDown::NoTrickleDown})
            {
                CallbackEventHandler::Callback<T> cb([this, e, phase, extra](T& evt) {
                    // At the target the event's own phase is the same for both registrations, so
                    // the label takes the registration phase to tell them apart.
                    std::string where = evt.Phase() == PropagationPhase::AtTarget
                                            ? (phase == TrickleDown::TrickleDown ? "target(down)" : "target(up)")
                                            : (evt.Phase() == PropagationPhase::TrickleDown ? "down" : "up");
                    // Logged before extra runs, so an element that stops the event still shows up
                    // in the log.
                    log.push_back(e->Name() + ":" + where);
                    if (extra)
                        extra(*e, evt);
                });
                e->RegisterCallback<T>(cb, phase);
            }
            // Each element gets a default action, yet the expected logs hold just the target's,
            // which proves that ancestors' defaults stay silent.
            CallbackEventHandler::Callback<T> def([this, e](T&) { log.push_back(e->Name() + ":default"); });
            e->SetDefaultAction<T>(def);
        }
    }
};

TEST(EventDispatch, PropagationOrderForATableOfCases)
{
    struct Case
    {
        const char* name;
        // What callbacks do beyond recording, by element and phase.
        std::function<void(VisualElement&, BubblingEvent&)> extra;
        std::vector<std::string> expected;
    };
    // The target is heard twice, first by its trickle-down registration, and the default action
    // comes after the whole way up.
    const std::vector<std::string> full{"root:down",   "a:down", "b:down",    "c:target(down)", "c:target(up)",
                                        "b:up",        "a:up",   "root:up",   "c:default"};
    const std::vector<Case> cases{
        {"full path", nullptr, full},
        {"stopped on the way down (default still runs)",
         [](VisualElement& e, BubblingEvent& evt) {
             // Stopping at a silences b and c and also the way up, so a and root are not heard a
             // second time.
             if (e.Name() == "a")
                 evt.StopPropagation();
         },
         {"root:down", "a:down", "c:default"}},
        {"stopped at the target lets its other callbacks run",
         [](VisualElement& e, BubblingEvent& evt) {
             // The down callback at c stops the event, but the up callback sits on the same
             // element and still runs; b, a and root do not hear the bubble.
             if (e.Name() == "c")
                 evt.StopPropagation();
         },
         {"root:down", "a:down", "b:down", "c:target(down)", "c:target(up)", "c:default"}},
        {"stopped immediately at the target",
         [](VisualElement& e, BubblingEvent& evt) {
             // The immediate form also cuts off the remaining callbacks of the same element, so
             // "c:target(up)" is missing while the default still runs.
             if (e.Name() == "c")
                 evt.StopImmediatePropagation();
         },
         {"root:down", "a:down", "b:down", "c:target(down)", "c:default"}},
        {"default prevented on the way up",
         [](VisualElement& e, BubblingEvent& evt) {
             // Prevention comes after the target's callbacks have finished and still removes
             // "c:default", which shows that the default waits for the bubble to end.
             if (e.Name() == "b" && evt.Phase() == PropagationPhase::BubbleUp)
                 evt.PreventDefault();
         },
         {"root:down", "a:down", "b:down", "c:target(down)", "c:target(up)", "b:up", "a:up", "root:up"}},
    };
    for (const auto& c : cases)
    {
        // A fresh tree per case keeps callbacks and log entries of one case out of the next.
        Tree tree;
        tree.Record<BubblingEvent>(c.extra);
        auto evt = BubblingEvent::GetPooled();
        tree.c->SendEvent(*evt);
        EXPECT_EQ(tree.log, c.expected) << c.name;
        EXPECT_EQ(evt->Target(), tree.c) << c.name;
    }
}

TEST(EventDispatch, EventsThatDoNotBubbleOrPropagate)
{
    Tree tree;
    tree.Record<TargetOnlyEvent>();
    // Both event types write to the same log, so it is cleared between the two sends.
    tree.Record<PointerEnterEvent>();
    auto down = TargetOnlyEvent::GetPooled();
    tree.b->SendEvent(*down);
    EXPECT_EQ(tree.log, (std::vector<std::string>{"root:down", "a:down", "b:target(down)", "b:target(up)", "b:default"}));
    tree.log.clear();
    auto enter = PointerEnterEvent::GetPooled();
    tree.b->SendEvent(*enter);
    // Neither root nor a appears: this event takes no way down and no way up, while both
    // registrations on b still run.
    EXPECT_EQ(tree.log, (std::vector<std::string>{"b:target(down)", "b:target(up)", "b:default"}));
}

TEST(EventDispatch, ReplacedDefaultActionAndDisabledElements)
{
    Tree tree;
    tree.Record<PointerDownEvent>();
    CallbackEventHandler::Callback<PointerDownEvent> replaced([&](PointerDownEvent&) { tree.log.push_back("c:replaced"); });
    tree.c->SetDefaultAction<PointerDownEvent>(replaced);
    // Only b is switched off, but c lies below it and falls silent as well.
    tree.b->SetEnabled(false);
    auto evt = PointerDownEvent::GetPooled();
    tree.c->SendEvent(*evt);
    // Input events skip the disabled subtree, its default action included.
    EXPECT_EQ(tree.log, (std::vector<std::string>{"root:down", "a:down", "a:up", "root:up"}));
    tree.log.clear();
    tree.b->SetEnabled(true);
    auto again = PointerDownEvent::GetPooled();
    tree.c->SendEvent(*again);
    // The default action runs last, so the final entry tells which action is in place.
    EXPECT_EQ(tree.log.back(), "c:replaced");
}

TEST(EventDispatch, CallbacksChangedDuringADispatch)
{
    Tree tree;
    std::vector<std::string> log;
    CallbackEventHandler::Callback<BubblingEvent> late([&](BubblingEvent&) { log.push_back("late"); });
    CallbackEventHandler::Callback<BubblingEvent> second([&](BubblingEvent&) { log.push_back("second"); });
    // Declared after late and second because it captures both. It runs while c's callbacks are
    // being called, so second must be skipped at once and late must wait for the next event.
    CallbackEventHandler::Callback<BubblingEvent> first([&](BubblingEvent&) {
        log.push_back("first");
        tree.c->UnregisterCallback<BubblingEvent>(second);
        tree.c->RegisterCallback<BubblingEvent>(late);
    });
    tree.c->RegisterCallback<BubblingEvent>(first);
    tree.c->RegisterCallback<BubblingEvent>(second);
    tree.c->RegisterCallback<BubblingEvent>(first); // kept once
    auto e1 = BubblingEvent::GetPooled();
    tree.c->SendEvent(*e1);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    // One removal is enough although first was registered twice, since the duplicate was not
    // stored.
    tree.c->UnregisterCallback<BubblingEvent>(first);
    auto e2 = BubblingEvent::GetPooled();
    tree.c->SendEvent(*e2);
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
    EXPECT_EQ(tree.c->CallbackCount(), 1);
}

TEST(EventDispatch, AnElementRemovedByACallbackLivesUntilTheDispatchEnds)
{
    Tree tree;
    std::vector<std::string> log;
    CallbackEventHandler::Callback<BubblingEvent> removeSubtree([&](BubblingEvent&) {
        tree.a->Remove(tree.b); // drops the last owner of b and c
        log.push_back("removed");
    });
    CallbackEventHandler::Callback<BubblingEvent> onB([&](BubblingEvent& e) {
        // Reads b's name after its last owner let go, which works only if the dispatch itself
        // keeps the path's elements alive.
        log.push_back(e.CurrentTarget()->Name());
    });
    tree.c->RegisterCallback<BubblingEvent>(removeSubtree);
    tree.b->RegisterCallback<BubblingEvent>(onB);
    auto e = BubblingEvent::GetPooled();
    tree.c->SendEvent(*e);
    // The path was fixed at the start: b still hears the bubble.
    EXPECT_EQ(log, (std::vector<std::string>{"removed", "b"}));
    EXPECT_EQ(tree.a->ChildCount(), 0);
}

TEST(EventDispatch, PooledEventsComeBackReset)
{
    BubblingEvent* first;
    {
        auto e = BubblingEvent::GetPooled();
        e->payload = 7;
        e->StopPropagation();
        e->PreventDefault();
        // Kept for comparing addresses; the handle goes out of scope right after, which gives the
        // event back to the pool.
        first = e.get();
    }
    // At least one rather than exactly one, since earlier tests may have left events of this type
    // in the pool.
    EXPECT_GE(BubblingEvent::PooledCount(), 1u);
    auto again = BubblingEvent::GetPooled();
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->payload, 0);
    EXPECT_FALSE(again->IsPropagationStopped());
    EXPECT_FALSE(again->IsDefaultPrevented());
    EXPECT_EQ(again->Target(), nullptr);
}

// Counts the presses that reach its target. Registration and removal use the same stored callback,
// so the removal finds what was added.
class CountingManipulator final : public Manipulator
{
public:
    int heard = 0;

protected:
    void RegisterCallbacksOnTarget() override { Target()->RegisterCallback<PointerDownEvent>(_onDown); }
    void UnregisterCallbacksFromTarget() override { Target()->UnregisterCallback<PointerDownEvent>(_onDown); }

private:
    void OnDown(PointerDownEvent&) { ++heard; }
    CallbackEventHandler::Callback<PointerDownEvent> _onDown{this, &CountingManipulator::OnDown};
};

TEST(EventDispatch, ManipulatorsRegisterOnTheirTargetAndLeaveNothingBehind)
{
    Tree tree;
    auto m = std::make_shared<CountingManipulator>();
    tree.c->AddManipulator(m);
    EXPECT_EQ(m->Target(), tree.c);
    auto e1 = PointerDownEvent::GetPooled();
    tree.c->SendEvent(*e1);
    EXPECT_EQ(m->heard, 1);

    // Moved to another element: the first one is left without its callback.
    m->SetTarget(tree.b);
    EXPECT_EQ(tree.c->CallbackCount(), 0);
    EXPECT_EQ(tree.b->CallbackCount(), 1);
    // Back to c first, so that RemoveManipulator acts on the element that currently holds it.
    m->SetTarget(tree.c);
    tree.c->RemoveManipulator(m.get());
    EXPECT_EQ(m->Target(), nullptr);
    EXPECT_EQ(tree.c->CallbackCount(), 0);
    auto e2 = PointerDownEvent::GetPooled();
    tree.c->SendEvent(*e2);
    // Still 1: the press sent after the removal was not heard.
    EXPECT_EQ(m->heard, 1);
}

} // namespace
