/*
 * Drives a panel's event handler with pointer, wheel, key and text input and checks which elements
 * hear which events, in what order. The PanelInput fixture places a few boxes at fixed positions
 * and lays them out, since hit testing depends on the layout. Tests then register callbacks,
 * either through Watch, which appends to the shared log, or by hand where event data or bubbling
 * matters. They feed input through Input() and compare the recorded strings with the full expected
 * sequence, so a missing, extra or reordered event fails the test.
 */
#include "platform/input/PointerId.h"
#include "platform/uielements/FocusEvents.h"
#include "platform/uielements/ILinkTarget.h"
#include "platform/uielements/KeyboardEvents.h"
#include "platform/uielements/LinkTagEvents.h"
#include "platform/uielements/MouseEvents.h"
#include "platform/uielements/NavigationEvents.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelEventHandler.h"
#include "platform/uielements/PanelEvents.h"
#include "platform/uielements/PointerEvents.h"
#include "platform/uielements/VisualElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::UIElements;
using Engine::PointerId;
using Engine::Vector2;

namespace
{

constexpr int mouse = PointerId::mousePointerId;
// Touch pointers are numbered upward from the base, so finger + 1 serves as a second finger.
constexpr int finger = PointerId::touchPointerIdBase;

// A label with one link over its left half.
class LinkLabel final : public VisualElement, public ILinkTarget
{
public:
    // The point is relative to the label's own corner, and the right and bottom limits are
    // exclusive. With the label at (0, 300), panel point (10, 310) becomes (10, 10) and hits the
    // link, while (80, 310) becomes (80, 10) and misses it.
    std::optional<LinkHit> LinkAt(Vector2 local) const override
    {
        if (local.x >= 0 && local.x < 50 && local.y >= 0 && local.y < 100)
            return LinkHit{"profile:42", "@someone"};
        return std::nullopt;
    }
};

// In panel coordinates, outer covers 0 to 200 both ways, inner 50 to 150 within it, other 250 to
// 350 by 0 to 100, and the link label 0 to 100 by 300 to 400. So (100, 100) hits inner, (20, 20)
// outer and (300, 50) other. The element pointers do not own; the panel's tree keeps the elements
// alive.
class PanelInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        outer = Place(panel.VisualTree(), "outer", 0, 0, 200, 200);
        inner = Place(*outer, "inner", 50, 50, 100, 100);
        other = Place(panel.VisualTree(), "other", 250, 0, 100, 100);
        auto label = std::make_shared<LinkLabel>();
        link = label.get();
        PlaceElement(panel.VisualTree(), label, "link", 0, 300, 100, 100);
        // Positions exist only after layout, and the input calls in the tests need them to find
        // the element under a point. A test that adds elements later validates again.
        panel.ValidateLayout();
    }

    VisualElement* Place(VisualElement& parent, const char* name, float x, float y, float w, float h)
    {
        return PlaceElement(parent, std::make_shared<VisualElement>(), name, x, y, w, h);
    }
    // The position is relative to the parent, and absolute placement keeps siblings from moving
    // one another. Ownership goes to the parent through Add, so the returned pointer is good only
    // while something still holds the element.
    VisualElement* PlaceElement(VisualElement& parent, std::shared_ptr<VisualElement> e, const char* name, float x,
                                float y, float w, float h)
    {
        e->SetName(name);
        e->Style().SetPosition(Position::Absolute);
        e->Style().SetLeft(Length::Px(x));
        e->Style().SetTop(Length::Px(y));
        e->Style().SetWidth(Length::Px(w));
        e->Style().SetHeight(Length::Px(h));
        parent.Add(e);
        return e.get();
    }

    // Records "<element>:<event>" for the listed event types on every element.
    template <class T> void Watch(const char* what)
    {
        // The cast to VisualElement* gives the list a single element type, which the range loop
        // needs to deduce it.
        for (auto* e : {&panel.VisualTree(), outer, inner, other, static_cast<VisualElement*>(link)})
        {
            // Only the target phase is logged, so a press on inner gives inner:down and no second
            // entry for outer as the event bubbles. The callback keeps the bare what pointer,
            // which is fine for the string literals passed in.
            CallbackEventHandler::Callback<T> cb([this, e, what](T& evt) {
                if (evt.Phase() == PropagationPhase::AtTarget)
                    log.push_back(e->Name() + ":" + what);
            });
            e->template RegisterCallback<T>(cb);
        }
    }

    PanelEventHandler& Input() { return panel.EventHandler(); }

    Panel panel;
    VisualElement* outer;
    VisualElement* inner;
    VisualElement* other;
    LinkLabel* link;
    std::vector<std::string> log;
};

TEST_F(PanelInput, CaptureRoutesAPointerAndItsLossIsAnnounced)
{
    Watch<PointerDownEvent>("down");
    Watch<PointerMoveEvent>("move");
    Watch<PointerUpEvent>("up");
    Watch<PointerCaptureEvent>("capture");
    Watch<PointerCaptureOutEvent>("capture-out");
    VisualElement* lostTo = nullptr;
    // Registered on inner alone, so the last capture-out, which goes to other, does not overwrite
    // lostTo.
    CallbackEventHandler::Callback<PointerCaptureOutEvent> onLost(
        [&](PointerCaptureOutEvent& e) { lostTo = e.relatedTarget; });
    inner->RegisterCallback<PointerCaptureOutEvent>(onLost);

    Input().PointerDown(finger, {100, 100});
    Input().CapturePointer(inner, finger);
    Input().PointerMove(finger, {300, 50}); // over "other", still to the captor
    // Handing the capture to another element first tells the old holder, with the new one as
    // relatedTarget, and then the new one.
    Input().CapturePointer(other, finger);
    // (10, 10) lies on outer, but the captor still gets the move.
    Input().PointerMove(finger, {10, 10});
    Input().PointerUp(finger, {10, 10});
    // The closing capture-out comes without a ReleasePointer call: lifting the pointer ends the
    // capture, after the up event has been delivered.
    EXPECT_EQ(log, (std::vector<std::string>{"inner:down", "inner:capture", "inner:move", "inner:capture-out",
                                             "other:capture", "other:move", "other:up", "other:capture-out"}));
    EXPECT_EQ(lostTo, other);
    EXPECT_EQ(Input().GetCapturingElement(finger), nullptr);
}

TEST_F(PanelInput, CaptureIsPerPointerAndReleasedOnlyByItsHolder)
{
    Input().PointerDown(finger, {100, 100});
    Input().PointerDown(finger + 1, {300, 50});
    Input().CapturePointer(inner, finger);
    // other does not hold this pointer, so the call changes nothing.
    Input().ReleasePointer(other, finger);
    EXPECT_EQ(Input().GetCapturingElement(finger), inner);
    EXPECT_EQ(Input().GetCapturingElement(finger + 1), nullptr);
    // A captor removed from the panel lets go.
    outer->RemoveFromHierarchy();
    // Only outer was removed; inner loses the capture because it left the panel along with its
    // ancestor.
    EXPECT_EQ(Input().GetCapturingElement(finger), nullptr);
}

TEST_F(PanelInput, HoverEntersOutermostFirstAndLeavesDeepestFirst)
{
    Watch<PointerEnterEvent>("enter");
    Watch<PointerLeaveEvent>("leave");
    Watch<PointerOverEvent>("over");
    Watch<PointerOutEvent>("out");
    Input().PointerMove(mouse, {100, 100});
    EXPECT_TRUE(HasAny(inner->GetPseudoStates(), PseudoStates::Hover));
    Input().PointerMove(mouse, {300, 50});
    // Moving from inner to other leaves inner and outer but not the root, which contains both
    // places, so the root has neither a leave nor a second enter.
    EXPECT_EQ(log, (std::vector<std::string>{"root:enter", "outer:enter", "inner:enter", "inner:over", "inner:out",
                                             "inner:leave", "outer:leave", "other:enter", "other:over"}));
    EXPECT_FALSE(HasAny(inner->GetPseudoStates(), PseudoStates::Hover));
    EXPECT_TRUE(HasAny(other->GetPseudoStates(), PseudoStates::Hover));
}

TEST_F(PanelInput, ClicksAndMouseEmulation)
{
    Watch<PointerDownEvent>("down");
    Watch<MouseDownEvent>("mouse-down");
    Watch<PointerUpEvent>("up");
    Watch<MouseUpEvent>("mouse-up");
    Watch<ClickEvent>("click");
    struct Case
    {
        const char* name;
        int pointer;
        Vector2 down, up;
        std::vector<std::string> expected;
    };
    // The mouse events follow their pointer events, and the click comes last. It goes to the
    // pressed element, provided the release is on it or on a descendant: pressing outer and
    // releasing on inner clicks outer, while pressing inner and releasing on other clicks nothing.
    const std::vector<Case> cases{
        {"mouse click", mouse, {100, 100}, {120, 120},
         {"inner:down", "inner:mouse-down", "inner:up", "inner:mouse-up", "inner:click"}},
        {"touch click, no mouse events", finger, {100, 100}, {100, 100}, {"inner:down", "inner:up", "inner:click"}},
        {"released elsewhere", finger, {100, 100}, {300, 50}, {"inner:down", "other:up"}},
        {"released on a child of the pressed element", finger, {20, 20}, {100, 100},
         {"outer:down", "inner:up", "outer:click"}},
    };
    for (const auto& c : cases)
    {
        // The cases share one panel and one log, so earlier entries must go first.
        log.clear();
        Input().PointerDown(c.pointer, c.down);
        Input().PointerUp(c.pointer, c.up);
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(PanelInput, WheelGoesToTheElementUnderTheMouseAndBubbles)
{
    std::vector<std::pair<std::string, float>> seen;
    for (auto* e : {outer, inner})
    {
        // There is no phase check here, unlike in Watch, because the bubbled call on outer is part
        // of what is tested.
        CallbackEventHandler::Callback<WheelEvent> cb(
            [&seen, e](WheelEvent& w) { seen.emplace_back(e->Name(), w.delta.y); });
        e->RegisterCallback<WheelEvent>(cb);
    }
    Input().Wheel({100, 100}, {0, 3});
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, float>>{{"inner", 3}, {"outer", 3}}));
}

TEST_F(PanelInput, FocusMovesNameTheOtherPartyAndFollowDelegation)
{
    auto* a = Place(*outer, "a", 0, 0, 10, 10);
    auto* b = Place(*outer, "b", 20, 0, 10, 10);
    a->SetFocusable(true);
    b->SetFocusable(true);
    // a and b were added after SetUp, so the presses further down would not find them without
    // this.
    panel.ValidateLayout();
    std::vector<std::string> order;
    // A null relatedTarget, meaning that there is no other party, is written as none.
    auto name = [](VisualElement* e) { return e ? e->Name() : std::string("none"); };
    for (auto* e : {a, b})
    {
        CallbackEventHandler::Callback<FocusOutEvent> out(
            [&, e](FocusOutEvent& f) { order.push_back(e->Name() + ":out->" + name(f.relatedTarget)); });
        CallbackEventHandler::Callback<BlurEvent> blur(
            [&, e](BlurEvent& f) { order.push_back(e->Name() + ":blur->" + name(f.relatedTarget)); });
        CallbackEventHandler::Callback<FocusInEvent> in(
            [&, e](FocusInEvent& f) { order.push_back(e->Name() + ":in<-" + name(f.relatedTarget)); });
        CallbackEventHandler::Callback<FocusEvent> focus(
            [&, e](FocusEvent& f) { order.push_back(e->Name() + ":focus<-" + name(f.relatedTarget)); });
        e->RegisterCallback<FocusOutEvent>(out);
        e->RegisterCallback<BlurEvent>(blur);
        e->RegisterCallback<FocusInEvent>(in);
        e->RegisterCallback<FocusEvent>(focus);
    }
    auto& focus = Input().Focus();
    focus.Focus(a);
    focus.Focus(b);
    // The old element hears out and blur before the new one hears in and focus. On the first move
    // there is no old element, so only a is told.
    EXPECT_EQ(order, (std::vector<std::string>{"a:in<-none", "a:focus<-none", "a:out->b", "a:blur->b", "b:in<-a",
                                               "b:focus<-a"}));
    EXPECT_TRUE(HasAny(b->GetPseudoStates(), PseudoStates::Focus));
    EXPECT_FALSE(HasAny(a->GetPseudoStates(), PseudoStates::Focus));

    // A delegating container hands focus to its first focusable descendant.
    outer->SetFocusable(true);
    outer->SetDelegatesFocus(true);
    focus.Focus(outer);
    // inner comes earlier in outer but is not focusable, so the search passes over it and reaches
    // a.
    EXPECT_EQ(focus.FocusedElement(), a);

    // A press on an element that cannot take focus takes it away.
    Input().PointerDown(finger, {300, 50});
    Input().PointerUp(finger, {300, 50});
    EXPECT_EQ(focus.FocusedElement(), nullptr);
    // A press on a focusable element focuses it; a disabled one cannot.
    Input().PointerDown(finger, {25, 5});
    Input().PointerUp(finger, {25, 5});
    // Point (25, 5) falls on b, which spans x from 20 to 30.
    EXPECT_EQ(focus.FocusedElement(), b);
    a->SetEnabled(false);
    focus.Focus(a);
    // The refused request leaves the focus where it was instead of clearing it.
    EXPECT_EQ(focus.FocusedElement(), b);

    // Removing the focused element blurs it, naming no successor.
    order.clear();
    b->RemoveFromHierarchy();
    EXPECT_EQ(focus.FocusedElement(), nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"b:out->none", "b:blur->none"}));
}

TEST_F(PanelInput, TabWalksTheFocusRingInTabIndexOrder)
{
    auto* a = Place(*outer, "a", 0, 0, 10, 10);
    auto* b = Place(*outer, "b", 20, 0, 10, 10);
    auto* c = Place(*outer, "c", 40, 0, 10, 10);
    auto* skipped = Place(*outer, "skipped", 60, 0, 10, 10);
    for (auto* e : {a, b, c, skipped})
        e->SetFocusable(true);
    // A positive tab index puts c ahead of the elements with the default index, which follow in
    // tree order. An index of -1 keeps an element out of the walk although it is still focusable.
    c->SetTabIndex(1);
    skipped->SetTabIndex(-1);
    panel.ValidateLayout();
    std::vector<std::string> seen;
    // There are three stops, so the fourth Tab shows the wrap back to c. The first Tab has no
    // focused element to start from and takes the first stop.
    for (int i = 0; i < 4; ++i)
    {
        Input().KeyDown(Engine::KeyCode::Tab);
        seen.push_back(Input().Focus().FocusedElement()->Name());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"c", "a", "b", "c"}));
    // From c, the first stop, going backwards wraps to the last one, b.
    Input().KeyDown(Engine::KeyCode::Tab, 0, Engine::EventModifiers::Shift);
    EXPECT_EQ(Input().Focus().FocusedElement()->Name(), "b");
}

TEST_F(PanelInput, KeysGoToTheFocusedElementWithSubmitAndCancel)
{
    inner->SetFocusable(true);
    Input().Focus().Focus(inner);
    std::vector<std::string> seen;
    CallbackEventHandler::Callback<KeyDownEvent> key([&](KeyDownEvent& k) {
        // The casts print the key and the character as numbers, so a character of 0 is visible in
        // the result.
        seen.push_back("key " + std::to_string(static_cast<int>(k.keyCode)) + " " +
                       std::to_string(static_cast<uint32_t>(k.character)));
    });
    CallbackEventHandler::Callback<NavigationSubmitEvent> submit([&](NavigationSubmitEvent&) { seen.push_back("submit"); });
    CallbackEventHandler::Callback<NavigationCancelEvent> cancel([&](NavigationCancelEvent&) { seen.push_back("cancel"); });
    outer->RegisterCallback<KeyDownEvent>(key); // bubbles from the focused element
    outer->RegisterCallback<NavigationSubmitEvent>(submit);
    outer->RegisterCallback<NavigationCancelEvent>(cancel);
    Input().KeyDown(Engine::KeyCode::KeypadEnter);
    Input().KeyDown(Engine::KeyCode::Escape);
    Input().TextInput("a\xff"); // a stray byte arrives as U+FFFD
    // Key presses carry a key code and no character, and submit or cancel follows the key event
    // that caused it. Text input comes as one key event per character with key code 0: 97 is the
    // letter a and 65533 is U+FFFD.
    EXPECT_EQ(seen, (std::vector<std::string>{"key 271 0", "submit", "key 27 0", "cancel", "key 0 97", "key 0 65533"}));
}

TEST_F(PanelInput, LinkEventsForPointerAndLiftedTouch)
{
    Watch<PointerDownLinkTagEvent>("link-down");
    Watch<PointerUpLinkTagEvent>("link-up");
    Watch<PointerOverLinkTagEvent>("link-over");
    Watch<PointerOutLinkTagEvent>("link-out");
    std::string id;
    CallbackEventHandler::Callback<PointerDownLinkTagEvent> onDown([&](PointerDownLinkTagEvent& e) { id = e.linkID; });
    // A second callback beside the one from Watch; it is needed because the log holds only names
    // and not the link's id.
    link->RegisterCallback<PointerDownLinkTagEvent>(onDown);

    Input().PointerDown(finger, {10, 310});
    Input().PointerMove(finger, {80, 310}); // off the link, still on the label
    Input().PointerUp(finger, {80, 310});
    // The press brings the over event with it, as a finger does not hover beforehand. There is no
    // link-up, since the finger had left the link when it was lifted.
    EXPECT_EQ(log, (std::vector<std::string>{"link:link-over", "link:link-down", "link:link-out"}));
    EXPECT_EQ(id, "profile:42");

    log.clear();
    Input().PointerDown(finger, {10, 310});
    Input().PointerUp(finger, {10, 310});
    // Lifting the finger on the link also leaves it.
    EXPECT_EQ(log, (std::vector<std::string>{"link:link-over", "link:link-down", "link:link-up", "link:link-out"}));
}

TEST_F(PanelInput, AttachAndDetachEvents)
{
    auto child = std::make_shared<VisualElement>();
    child->SetName("child");
    std::vector<std::string> seen;
    CallbackEventHandler::Callback<AttachToPanelEvent> attach([&](AttachToPanelEvent& e) {
        seen.push_back(e.destinationPanel == &panel ? "attached" : "attached elsewhere");
    });
    CallbackEventHandler::Callback<DetachFromPanelEvent> detach([&](DetachFromPanelEvent& e) {
        seen.push_back(e.originPanel == &panel ? "detached" : "detached elsewhere");
    });
    child->RegisterCallback<AttachToPanelEvent>(attach);
    child->RegisterCallback<DetachFromPanelEvent>(detach);
    auto holder = std::make_shared<VisualElement>();
    holder->Add(child); // not in a panel yet
    EXPECT_TRUE(seen.empty());
    // Adding the holder attaches everything below it, so the child is told although it was not
    // added to the panel itself.
    other->Add(holder);
    holder->RemoveFromHierarchy();
    // Removing the holder reaches the child in the same way, and the event still names the panel
    // it came from.
    EXPECT_EQ(seen, (std::vector<std::string>{"attached", "detached"}));
}

} // namespace
