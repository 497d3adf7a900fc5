/*
 * Plays scripted gestures against a small screen of absolutely positioned elements and checks what
 * the elements heard. UIInput finds its targets by name and sends the input, the panel's event
 * handler routes it or honours a pointer capture, and callbacks note the outcome in a log or in
 * the knob's position. Names and coordinates set up at the start are therefore part of what the
 * tests depend on.
 */
#include "core/GestureEvents.h"
#include "core/GestureRecognizer.h"
#include "core/LongPressGesture.h"
#include "core/TapGesture.h"
#include "platform/input/PointerId.h"
#include "platform/uielements/PanelEventHandler.h"
#include "platform/uielements/PointerEvents.h"
#include "platform/uielements/TextField.h"
#include "support/EngineHarness.h"
#include "support/ui/UIHarness.h"
#include "support/ui/UIInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// A screen with a button that taps and long-presses, a slider-like knob that
// captures its pointer, and a name field.
class ScriptedScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button = Place("button", 20, 100, 120, 60);
        knob = Place("knob", 20, 300, 40, 40);
        auto f = std::make_shared<TextField>();
        f->SetName("name");
        f->Style().SetPosition(Position::Absolute);
        f->Style().SetLeft(Length::Px(20));
        f->Style().SetTop(Length::Px(500));
        f->Style().SetWidth(Length::Px(300));
        f->Style().SetHeight(Length::Px(40));
        // The fixture keeps plain pointers, which stay valid because the root holds the elements.
        field = f.get();
        ui.Root().Add(f);

        auto recognizer = std::make_shared<GestureRecognizer>(false);
        recognizer->Add(std::make_shared<TapGesture>()).Add(std::make_shared<LongPressGesture>());
        button->AddManipulator(recognizer);
        Log<TapEvent>(button, "tap");
        Log<LongPressSuccessEvent>(button, "long-press");

        // Capturing on the press sends later moves to the knob even when the pointer has left its
        // 40 by 40 area.
        CallbackEventHandler::Callback<PointerDownEvent> grab([this](PointerDownEvent& e) {
            ui.Panel().EventHandler().CapturePointer(knob, e.pointerId);
        });
        // The capture check ignores moves that merely pass over the knob, so knobX changes only
        // during a drag.
        CallbackEventHandler::Callback<PointerMoveEvent> slide([this](PointerMoveEvent& e) {
            if (ui.Panel().EventHandler().GetCapturingElement(e.pointerId) == knob)
                knobX = e.position.x;
        });
        knob->RegisterCallback<PointerDownEvent>(grab);
        knob->RegisterCallback<PointerMoveEvent>(slide);
    }

    VisualElement* Place(const char* name, float x, float y, float w, float h)
    {
        auto e = std::make_shared<VisualElement>();
        e->SetName(name);
        e->Style().SetPosition(Position::Absolute);
        e->Style().SetLeft(Length::Px(x));
        e->Style().SetTop(Length::Px(y));
        e->Style().SetWidth(Length::Px(w));
        e->Style().SetHeight(Length::Px(h));
        ui.Root().Add(e);
        return e.get();
    }
    // The text is stored as a pointer until an event arrives, so it must be a literal or something
    // else that outlives the element.
    template <class T> void Log(VisualElement* e, const char* what)
    {
        CallbackEventHandler::Callback<T> cb([this, what](T&) { log.push_back(what); });
        e->RegisterCallback<T>(cb);
    }

    Testing::EngineHarness engine;
    Testing::UIHarness ui;
    // Built from ui and engine, so it has to be declared after both.
    Testing::UIInput input{ui, engine};
    VisualElement* button;
    VisualElement* knob;
    TextField* field;
    std::vector<std::string> log;
    float knobX = 0;
};

TEST_F(ScriptedScreen, TapAndLongPressByName)
{
    input.Tap("button");
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
    input.LongPress("button");
    EXPECT_EQ(log, (std::vector<std::string>{"tap", "long-press"}));
    // A press held too briefly is neither.
    input.LongPress("button", 0.3);
    EXPECT_EQ(log.size(), 2u);
}

// The drag starts at the knob's centre, x = 20 + 40 / 2 = 40, and ends 200 points further right at
// 240, well outside the element. Releasing the pointer must also give up the capture.
TEST_F(ScriptedScreen, DragKeepsItsCaptureOffTheElement)
{
    input.Drag("knob", {200, 0});
    EXPECT_FLOAT_EQ(knobX, 240);
    EXPECT_EQ(ui.Panel().EventHandler().GetCapturingElement(Engine::PointerId::touchPointerIdBase), nullptr);
}

// Backspace cuts "Zoe" to "Zo" before the last letter is typed. That letter takes more than one
// byte in UTF-8, so input has to handle whole characters rather than bytes.
TEST_F(ScriptedScreen, TypeIntoAFieldFocusedByATap)
{
    input.Tap("name");
    EXPECT_EQ(ui.Panel().EventHandler().Focus().FocusedElement(), field);
    input.Type("Zoe");
    input.Key(Engine::KeyCode::Backspace);
    input.Type("ë");
    EXPECT_EQ(field->Value(), "Zoë");
}

} // namespace
