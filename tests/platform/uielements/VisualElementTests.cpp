/*
 * Exercises element trees directly: child order and reparenting, queries, classes and pseudo
 * states, and items scheduled on an element. Most tests need no panel, because tree and state
 * calls take effect at once. The scheduler test does need one, since items run only from a panel's
 * Update while their element is attached, with time taken from a clock the test moves by hand.
 */
#include "platform/base/Exceptions.h"
#include "platform/tasks/Clock.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/VisualElement.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// Adds nothing but a distinct type, so that typed queries have something to tell apart from plain
// elements.
class Button : public VisualElement
{
public:
    std::string_view TypeName() const override { return "Button"; }
};

// A composite whose logical children go into an inner container.
class ScrollBox : public VisualElement
{
public:
    ScrollBox()
    {
        _content = std::make_shared<VisualElement>();
        _content->SetName("content");
        // HierarchyAdd attaches to the box itself. Add goes through ContentContainer, which would
        // try to put the container inside itself.
        HierarchyAdd(_content);
    }
    VisualElement* ContentContainer() override { return _content.get(); }

private:
    std::shared_ptr<VisualElement> _content;
};

std::shared_ptr<VisualElement> Make(const std::string& name)
{
    auto e = std::make_shared<VisualElement>();
    e->SetName(name);
    return e;
}

// Joins the names of the direct hierarchy children in order, so one string comparison checks both
// membership and order; a parent without children gives an empty string.
std::string Names(const VisualElement& parent)
{
    std::string out;
    for (auto& c : parent.HierarchyChildren())
        out += (out.empty() ? "" : ",") + c->Name();
    return out;
}

} // namespace

TEST(VisualElementTree, ChildOrderOperations)
{
    auto root = Make("root");
    auto a = Make("a"), b = Make("b"), c = Make("c");
    root->Add(a);
    root->Add(b);
    root->Insert(0, c);
    EXPECT_EQ(Names(*root), "c,a,b");
    EXPECT_EQ(root->IndexOf(b.get()), 2);
    c->BringToFront();
    EXPECT_EQ(Names(*root), "a,b,c");
    c->SendToBack();
    EXPECT_EQ(Names(*root), "c,a,b");
    // Later siblings count as being in front, so c lands right after b; PlaceBehind puts it right
    // before its target.
    c->PlaceInFront(b.get());
    EXPECT_EQ(Names(*root), "a,b,c");
    c->PlaceBehind(a.get());
    EXPECT_EQ(Names(*root), "c,a,b");
    root->RemoveAt(1);
    EXPECT_EQ(Names(*root), "c,b");
    EXPECT_EQ(a->Parent(), nullptr);
    // Adding a child that has a parent moves it.
    auto other = Make("other");
    other->Add(b);
    EXPECT_EQ(Names(*root), "c");
    EXPECT_EQ(b->Parent(), other.get());
    EXPECT_THROW(root->ElementAt(5), ArgumentOutOfRangeException);
    // b is already a child of other, so adding other to b would close a loop, and the tree refuses
    // it.
    EXPECT_THROW(b->Add(other), InvalidOperationException);
    // a left root at the RemoveAt call above; removing an element that is not a child throws and
    // is not silently ignored.
    EXPECT_THROW(root->Remove(a.get()), ArgumentException);
}

TEST(VisualElementTree, ContentContainerReceivesLogicalChildren)
{
    auto box = std::make_shared<ScrollBox>();
    box->Add(Make("item"));
    EXPECT_EQ(box->HierarchyChildCount(), 1);
    EXPECT_EQ(box->ChildCount(), 1);
    EXPECT_EQ(box->ElementAt(0)->Name(), "item");
    EXPECT_EQ(box->ElementAt(0)->Parent()->Name(), "content");
    // Clear empties the inner container but keeps the container, so the hierarchy count stays at 1
    // and the box can take children again.
    box->Clear();
    EXPECT_EQ(box->ChildCount(), 0);
    EXPECT_EQ(box->HierarchyChildCount(), 1);
}

TEST(VisualElementTree, QueriesByNameClassAndType)
{
    auto root = Make("root");
    auto row = Make("row");
    row->AddToClassList("line");
    auto ok = std::make_shared<Button>();
    ok->SetName("ok");
    ok->AddToClassList("primary");
    auto cancel = std::make_shared<Button>();
    cancel->SetName("cancel");
    root->Add(row);
    row->Add(ok);
    row->Add(cancel);
    EXPECT_EQ(root->Q("ok"), ok.get());
    EXPECT_EQ(root->Q({}, "primary"), ok.get());
    // Name and class must match on the same element: "cancel" exists and "primary" exists, but not
    // together.
    EXPECT_EQ(root->Q("cancel", "primary"), nullptr);
    EXPECT_EQ(root->Q<Button>(), ok.get());
    EXPECT_EQ(root->QueryAll<Button>().size(), 2u);
    EXPECT_EQ(root->Query({}, "line").size(), 1u);
    EXPECT_EQ(root->Q<Button>("row"), nullptr);
}

TEST(VisualElementState, ClassesPseudoStatesAndEnabled)
{
    auto root = Make("root");
    auto child = Make("child");
    root->Add(child);
    child->AddToClassList("a");
    // Adding a class twice keeps one entry, so a single removal below is enough to drop it.
    child->AddToClassList("a");
    child->ToggleInClassList("b");
    EXPECT_EQ(child->GetClasses(), (std::vector<std::string>{"a", "b"}));
    child->EnableInClassList("a", false);
    EXPECT_EQ(child->GetClasses(), (std::vector<std::string>{"b"}));

    child->SetPseudoState(PseudoStates::Checked | PseudoStates::Hover, true);
    child->SetPseudoState(PseudoStates::Hover, false);
    EXPECT_EQ(child->GetPseudoStates(), PseudoStates::Checked);

    root->SetEnabled(false);
    // Disabling the parent leaves the child's own flag alone; only its effective state and the
    // Disabled pseudo state follow the parent, which lets the child recover when the parent is
    // enabled again.
    EXPECT_TRUE(child->EnabledSelf());
    EXPECT_FALSE(child->EnabledInHierarchy());
    EXPECT_TRUE(HasAny(child->GetPseudoStates(), PseudoStates::Disabled));
    root->SetEnabled(true);
    EXPECT_FALSE(HasAny(child->GetPseudoStates(), PseudoStates::Disabled));
    // A disabled element moved under an enabled parent stays disabled itself.
    child->SetEnabled(false);
    auto other = Make("other");
    other->Add(child);
    EXPECT_TRUE(HasAny(child->GetPseudoStates(), PseudoStates::Disabled));
    child->SetUserData(42);
    EXPECT_EQ(std::any_cast<int>(child->UserData()), 42);
}

TEST(VisualElementScheduler, ExecuteEveryStartingInUntilOnTheClock)
{
    auto clock = std::make_shared<ManualClock>();
    // The clock is shared through a static setter, so it must be reset at the end. The inner block
    // destroys the panel before that happens.
    Clock::Set(clock);
    {
        Panel panel;
        auto e = Make("e");
        int once = 0, every = 0, later = 0;
        bool stop = false;
        e->Schedule().Execute([&] { ++once; });
        e->Schedule().Execute([&] { ++every; })->Every(100).Until([&] { return stop; });
        e->Schedule().Execute([&] { ++later; })->StartingIn(250);
        panel.Update();
        EXPECT_EQ(once, 0) << "items wait until the element is in a panel";
        panel.VisualTree().Add(e);
        panel.Update();
        EXPECT_EQ(once, 1);
        EXPECT_EQ(every, 1);
        // The repeating item ran once on attachment and runs at 100, 200 and 300 ms, making 4. The
        // item delayed by 250 ms is first due at the 300 ms update, so it runs once.
        for (int i = 0; i < 3; ++i)
        {
            clock->AdvanceMilliseconds(100);
            panel.Update();
        }
        EXPECT_EQ(once, 1);
        EXPECT_EQ(every, 4);
        EXPECT_EQ(later, 1);
        // Until is checked before the action: the interval has passed, yet the count stays at 4.
        stop = true;
        clock->AdvanceMilliseconds(100);
        panel.Update();
        EXPECT_EQ(every, 4);
        // Detached elements do not run their items.
        auto item = e->Schedule().Execute([&] { ++later; });
        e->RemoveFromHierarchy();
        panel.Update();
        EXPECT_EQ(later, 1);
        // Pausing while detached must survive the attachment, so the item runs only after Resume,
        // taking later from 1 to 2.
        item->Pause();
        panel.VisualTree().Add(e);
        panel.Update();
        EXPECT_EQ(later, 1);
        item->Resume();
        panel.Update();
        EXPECT_EQ(later, 2);
        // An item kept after its element is gone can be touched safely.
        auto orphan = Make("orphan")->Schedule().Execute([&] { ++later; });
        // The element was a temporary and is already destroyed, so these calls must neither touch
        // it nor run the action.
        orphan->Pause();
        orphan->Resume();
        orphan->ExecuteLater(10);
        panel.Update();
        EXPECT_EQ(later, 2);
    }
    Clock::Reset();
}
