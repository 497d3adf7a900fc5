/*
 * Drives sliders, a dropdown and an image element through a real Panel and checks their values,
 * change events and layout. Tests place a control at fixed coordinates, run ValidateLayout so that
 * it has bounds, then feed pointer or key input to the panel's event handler. Layout has to be
 * computed again after a change before new positions or sizes can be read. The image tests also
 * cover cutting a source rectangle out of a picture and the lifetime of attached user data.
 */
#include "platform/uielements/ChangeEvent.h"
#include "platform/uielements/DropdownField.h"
#include "platform/uielements/Image.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelEventHandler.h"
#include "platform/uielements/Slider.h"
#include "platform/uielements/SliderInt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// Presses, moves and releases share this one pointer id, because capture is looked up by pointer.
constexpr int finger = Engine::PointerId::touchPointerIdBase;

// Absolute positioning keeps the panel's own flow from moving or stretching the control, so tests
// can aim at known coordinates.
template <class T> std::shared_ptr<T> Place(Panel& panel, std::shared_ptr<T> e, float x, float y, float w, float h)
{
    e->Style().SetPosition(Position::Absolute);
    e->Style().SetLeft(Length::Px(x));
    e->Style().SetTop(Length::Px(y));
    e->Style().SetWidth(Length::Px(w));
    e->Style().SetHeight(Length::Px(h));
    panel.VisualTree().Add(e);
    return e;
}

TEST(Sliders, APressTakesTheValueUnderThePointerAndADragFollowsIt)
{
    Panel panel;
    // 220 wide with a 20-wide dragger: 200 points of travel from x 10 to x 210.
    auto slider = Place(panel, std::make_shared<SliderInt>(0, 10), 0, 0, 220, 20);
    slider->Dragger().Style().SetWidth(Length::Px(20));
    slider->Dragger().Style().SetHeight(Length::Px(20));
    std::vector<std::pair<int, int>> changes;
    CallbackEventHandler::Callback<ChangeEvent<int>> onChange(
        [&](ChangeEvent<int>& e) { changes.emplace_back(e.previousValue, e.newValue); });
    slider->RegisterCallback<ChangeEvent<int>>(onChange);
    // The press below is resolved against computed bounds, so layout has to come first.
    panel.ValidateLayout();

    auto& input = panel.EventHandler();
    struct Step
    {
        const char* name;
        float x;
        int expected;
    };
    // The travel starts at x 10, so (110 - 10) / 200 of the range 0 to 10 gives 5.
    input.PointerDown(finger, {110, 10});
    EXPECT_EQ(slider->Value(), 5);
    EXPECT_EQ(input.GetCapturingElement(finger), slider.get());
    // Each x maps through the same formula: 120 gives 0.55 of the range, so 5.5, and 53 gives
    // 0.215, so 2.15, which becomes 2.
    const std::vector<Step> steps{
        {"a half step rounds to even", 120, 6}, // 5.5 -> 6
        {"past the end clamps", 400, 10},
        {"off the slider, still captured", -50, 0},
        {"between values", 53, 2},
    };
    for (const auto& s : steps)
    {
        // At y 60 the pointer is below the 20-high slider, so these moves reach it through the
        // capture alone.
        input.PointerMove(finger, {s.x, 60});
        EXPECT_EQ(slider->Value(), s.expected) << s.name;
    }
    // Released where the last move ended, so the release adds no entry to the changes.
    input.PointerUp(finger, {53, 60});
    EXPECT_EQ(input.GetCapturingElement(finger), nullptr);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 5}, {5, 6}, {6, 10}, {10, 0}, {0, 2}}));

    // The dragger sits at its share of the travel.
    panel.ValidateLayout();
    panel.ValidateLayout();
    // Follows the rounded value, not the pointer: 2 of 10 over 200 points is 40, while the pointer
    // stood at 43 along the travel.
    EXPECT_FLOAT_EQ(slider->Dragger().Layout().x, 40);
}

TEST(Sliders, BoundsClampAndKeysStep)
{
    Panel panel;
    auto slider = Place(panel, std::make_shared<Slider>(0.0f, 2.0f), 0, 0, 200, 20);
    slider->SetValue(5);
    EXPECT_FLOAT_EQ(slider->Value(), 2);
    // Lowering the bound pulls the current value of 2 down with it.
    slider->SetHighValue(1);
    EXPECT_FLOAT_EQ(slider->Value(), 1);
    // NaN fails every ordered comparison, so a plain clamp would let it through; the slider is
    // expected to end at 0.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider->Value(), 0);
    // Focus goes to the slider first so that the key press reaches it. The value then steps from 0
    // to 0.01.
    panel.EventHandler().Focus().Focus(slider.get());
    panel.EventHandler().KeyDown(Engine::KeyCode::RightArrow);
    EXPECT_FLOAT_EQ(slider->Value(), 0.01f);

    // Low is 10 and high is 0 here; 3 must survive and -4 must stop at 0.
    auto ints = Place(panel, std::make_shared<SliderInt>(10, 0), 0, 40, 200, 20);
    ints->SetValue(3);
    EXPECT_EQ(ints->Value(), 3) << "reversed bounds still bound the value";
    ints->SetValue(-4);
    EXPECT_EQ(ints->Value(), 0);
}

// Gives each test a panel with a three-choice dropdown showing "Day" and records each new value it
// reports.
class Dropdown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        field = Place(panel, std::make_shared<DropdownField>(std::vector<std::string>{"Day", "Week", "Month"}, 0), 20,
                      20, 200, 30);
        // Registered after construction, so the initial choice never appears in changes.
        CallbackEventHandler::Callback<ChangeEvent<std::string>> onChange(
            [this](ChangeEvent<std::string>& e) { changes.push_back(e.newValue); });
        field->RegisterCallback<ChangeEvent<std::string>>(onChange);
        panel.ValidateLayout();
    }
    // Presses and releases at one point, then lays out again so that a menu opened by the tap has
    // bounds for the next CenterOf.
    void Tap(Engine::Vector2 at)
    {
        panel.EventHandler().PointerDown(finger, at);
        panel.EventHandler().PointerUp(finger, at);
        panel.ValidateLayout();
    }
    Engine::Vector2 CenterOf(VisualElement* e)
    {
        // For the field placed at 20, 20 with size 200 by 30 this gives 120, 35.
        auto r = e->WorldBound();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    Panel panel;
    std::shared_ptr<DropdownField> field;
    std::vector<std::string> changes;
};

TEST_F(Dropdown, TheMenuIsAChildOfTheRootWithAKnownClassAndAChoiceClosesIt)
{
    EXPECT_EQ(field->Text(), "Day");
    Tap(CenterOf(field.get()));
    ASSERT_TRUE(field->IsMenuOpen());
    auto menus = panel.VisualTree().Query({}, DropdownField::menuUssClassName);
    ASSERT_EQ(menus.size(), 1u);
    // The menu hangs under the root instead of the field, so removing the field from the tree does
    // not remove the menu by itself.
    EXPECT_EQ(menus[0]->Parent(), &panel.VisualTree());
    auto items = menus[0]->Query({}, DropdownField::itemUssClassName);
    // An assertion that ends the test, because items[2] is read next.
    ASSERT_EQ(items.size(), 3u);
    Tap(CenterOf(items[2]));
    EXPECT_FALSE(field->IsMenuOpen());
    EXPECT_EQ(field->Value(), "Month");
    EXPECT_EQ(field->Index(), 2);
    EXPECT_EQ(changes, (std::vector<std::string>{"Month"}));
    EXPECT_TRUE(panel.VisualTree().Query({}, DropdownField::menuUssClassName).empty());
}

TEST_F(Dropdown, ClosesBesideItsItemsOnCancelAndWhenRemovedByAnotherHand)
{
    Tap(CenterOf(field.get()));
    // The field spans x 20 to 220 and y 20 to 50, so this point misses it too. The menu must close
    // without reporting a change.
    Tap({300, 700}); // beside the items
    EXPECT_FALSE(field->IsMenuOpen());
    EXPECT_TRUE(changes.empty());

    Tap(CenterOf(field.get()));
    panel.EventHandler().KeyDown(Engine::KeyCode::Escape);
    EXPECT_FALSE(field->IsMenuOpen());

    Tap(CenterOf(field.get()));
    field->Menu()->RemoveFromHierarchy(); // e.g. an overlay's press
    // The field has to notice a removal it did not start; if it still believed the menu open, the
    // next tap could not open a new one.
    EXPECT_FALSE(field->IsMenuOpen());
    Tap(CenterOf(field.get()));
    EXPECT_TRUE(field->IsMenuOpen()) << "the next press opens a new menu";

    // A field that goes away takes its open menu with it.
    field->RemoveFromHierarchy();
    // Drops the fixture's own reference after the tree's, so the query below runs with the field
    // released.
    field.reset();
    EXPECT_TRUE(panel.VisualTree().Query({}, DropdownField::menuUssClassName).empty());
}

TEST(ImageElement, SourceRectangleCutsThePictureAndSizesTheElement)
{
    auto picture = std::make_shared<Imaging::Image>();
    picture->Width = 4;
    picture->Height = 2;
    // Fills row by row, four bytes per pixel, with 10 * x + y in the colour channels, so each
    // pixel's value tells where it came from.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                picture->Rgba.push_back(static_cast<uint8_t>(c == 3 ? 255 : 10 * x + y));
    Panel panel;
    auto image = std::make_shared<Image>();
    image->SetImage(picture);
    // Out of the root's stretch, so that it takes its own size.
    image->Style().SetPosition(Position::Absolute);
    panel.VisualTree().Add(image);
    panel.ValidateLayout();
    EXPECT_FLOAT_EQ(image->Layout().width, 4);
    EXPECT_FLOAT_EQ(image->Layout().height, 2);

    // Starts at column 1, row 1 and takes two columns of one row, so the pixels must read 11 and
    // 21.
    image->SetSourceRect({1, 1, 2, 1});
    auto part = image->CurrentPicture();
    ASSERT_EQ(part.Width, 2);
    ASSERT_EQ(part.Height, 1);
    EXPECT_EQ(part.Pixel(0, 0)[0], 11);
    EXPECT_EQ(part.Pixel(1, 0)[0], 21);
    panel.ValidateLayout();
    EXPECT_FLOAT_EQ(image->Layout().width, 2);

    // A rectangle beyond the picture keeps to what exists.
    image->SetSourceRect({3, 0, 5, 5});
    // Starting at column 3 of 4 leaves one column; the height of 5 is cut to the picture's 2 rows.
    EXPECT_EQ(image->CurrentPicture().Width, 1);
    EXPECT_EQ(image->CurrentPicture().Height, 2);
}

TEST(ImageElement, TheUserDataSlotOwnsItsObject)
{
    auto owned = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owned;
    {
        auto image = std::make_shared<Image>();
        // Moved in, so the element becomes the sole owner and the weak pointer can tell when the
        // object dies.
        image->SetUserData(std::move(owned));
        // The cast must name the exact stored type, shared pointer included. The copy it makes
        // ends with this statement and does not prolong the object's life.
        EXPECT_EQ(*std::any_cast<std::shared_ptr<int>>(image->UserData()), 7);
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

} // namespace
