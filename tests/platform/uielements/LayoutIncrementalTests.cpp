/*
 * Checks that a panel's layout does only the work a change calls for, reports changed rectangles
 * to listeners and follows the engine's frames. The tests build small element trees, change a
 * style or a text length, run the layout through panel.Update, an engine step or
 * FlexLayout::ComputeSubtree, and then read rectangles, recorded events or counters. A setter such
 * as SetLength only marks the layout dirty, so results are read after that run. FakeText has fixed
 * glyph sizes, which lets the expected numbers be worked out by hand.
 */
#include "platform/uielements/FlexLayout.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelUpdater.h"
#include "support/EngineHarness.h"
#include "platform/uielements/VisualElement.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// Measures as a run of 10×20 glyphs that wraps at the width limit.
class FakeText : public VisualElement
{
public:
    FakeText() { SetRequiresMeasureFunction(true); }
    void SetLength(int n)
    {
        _length = n;
        MarkDirtyLayout();
    }
    Engine::Vector2 MeasureContent(float width, MeasureMode widthMode, float, MeasureMode) override
    {
        ++measures;
        float full = 10.0f * static_cast<float>(_length);
        if (widthMode == MeasureMode::Undefined || full <= width)
            return {full, 20};
        // The lower bound of one glyph per line keeps the next division defined when the limit is
        // under 10. With 30 glyphs and a limit of 100, ten fit on a line, the rounded-up division
        // gives (30 + 9) / 10 = 3 lines, and the height is 60.
        int perLine = std::max(1, static_cast<int>(width / 10));
        int lines = (_length + perLine - 1) / perLine;
        // Exactly gets the given width back; otherwise the box shrinks to whole glyphs, so a limit
        // of 57 gives a width of 50.
        return {widthMode == MeasureMode::Exactly ? width : static_cast<float>(perLine * 10), 20.0f * static_cast<float>(lines)};
    }
    int measures = 0;

private:
    int _length = 1;
};

} // namespace

TEST(LayoutIncremental, OnlyTheDirtyPathIsComputedAgain)
{
    Panel panel;
    std::vector<std::shared_ptr<FakeText>> texts;
    for (int r = 0; r < 20; ++r)
    {
        auto row = std::make_shared<VisualElement>();
        row->Style().SetFlexDirection(FlexDirection::Row);
        panel.VisualTree().Add(row);
        for (int c = 0; c < 5; ++c)
        {
            auto t = std::make_shared<FakeText>();
            t->SetLength(3);
            row->Add(t);
            texts.push_back(t);
        }
    }
    panel.Update();
    size_t full = panel.LastLayoutStats().nodesComputed;
    // One root, 20 rows and 100 texts make 121 nodes, and the first pass has to compute each at
    // least once.
    EXPECT_GE(full, 121u);
    int pass = panel.LayoutPass();

    // Nothing dirty: no layout pass at all.
    panel.Update();
    EXPECT_EQ(panel.LayoutPass(), pass);

    // Each row adds five texts, so index 42 is the third text of the ninth row.
    texts[42]->SetLength(5);
    panel.Update();
    EXPECT_EQ(panel.LayoutPass(), pass + 1);
    const auto& stats = panel.LastLayoutStats();
    // The text, its row and the root are computed again; the other 19 rows and
    // the text's 4 siblings answer from their caches.
    EXPECT_LE(stats.nodesComputed, 12u);
    EXPECT_LT(stats.nodesComputed * 10, full);
    // Two texts of 30 stand before this one, so it starts at 60; its five glyphs take 50, which
    // pushes the next text to 110.
    EXPECT_EQ(texts[42]->Layout().width, 50);
    EXPECT_EQ(texts[43]->Layout().x, 110);
}

TEST(LayoutIncremental, GeometryChangedFiresForChangedRectanglesOnly)
{
    Panel panel;
    auto a = std::make_shared<VisualElement>();
    auto b = std::make_shared<VisualElement>();
    a->Style().SetHeight(Length::Px(10));
    b->Style().SetHeight(Length::Px(10));
    panel.VisualTree().Add(a);
    panel.VisualTree().Add(b);
    std::vector<GeometryChangedEvent> aEvents, bEvents;
    a->RegisterGeometryChanged([&](const GeometryChangedEvent& e) { aEvents.push_back(e); });
    auto bId = b->RegisterGeometryChanged([&](const GeometryChangedEvent& e) { bEvents.push_back(e); });
    panel.Update();
    // The first layout counts as a change, so each element reports once.
    ASSERT_EQ(aEvents.size(), 1u);
    EXPECT_EQ(aEvents[0].newRect, Engine::Rect(0, 0, 390, 10));
    ASSERT_EQ(bEvents.size(), 1u);
    EXPECT_EQ(bEvents[0].newRect, Engine::Rect(0, 10, 390, 10));

    // b moves when a grows; both hear it. a's width stays, so only the changed ones fire.
    a->Style().SetHeight(Length::Px(30));
    panel.Update();
    ASSERT_EQ(aEvents.size(), 2u);
    EXPECT_EQ(aEvents[1].oldRect, Engine::Rect(0, 0, 390, 10));
    ASSERT_EQ(bEvents.size(), 2u);
    // b keeps its size here; a new position alone is enough to fire.
    EXPECT_EQ(bEvents[1].newRect.y, 30);

    b->UnregisterGeometryChanged(bId);
    // This moves b once more, to y 40, but its listener is gone, so its count stays at two.
    a->Style().SetHeight(Length::Px(40));
    panel.Update();
    EXPECT_EQ(bEvents.size(), 2u);
    // Resolved size reads NaN before layout.
    auto fresh = std::make_shared<VisualElement>();
    EXPECT_TRUE(std::isnan(fresh->ResolvedStyle().width));
}

TEST(LayoutIncremental, SubtreeMeasureWithWidthLimit)
{
    auto box = std::make_shared<VisualElement>();
    box->Style().SetFromText("padding", "5px");
    auto text = std::make_shared<FakeText>();
    text->SetLength(30);
    box->Add(text);
    Panel panel;
    panel.VisualTree().Add(box);
    // ComputeSubtree runs here without panel.Update, so the style pass comes first to have the
    // padding counted.
    panel.UpdateStyles();
    auto unlimited = FlexLayout::ComputeSubtree(*box, Undefined, Undefined);
    // The 30 glyphs measure 300 by 20, and 5px of padding on each side adds 10 both ways.
    EXPECT_EQ(unlimited, Engine::Vector2(310, 30));
    auto limited = FlexLayout::ComputeSubtree(*box, 110, Undefined);
    // Padding leaves 100 of the 110 for the text: three lines of ten glyphs, 60 high, plus 10.
    EXPECT_EQ(limited, Engine::Vector2(110, 70));
}

TEST(PanelFrames, PanelsUpdateOnceEachEngineFrame)
{
    Zenvar::Testing::EngineHarness engine;
    PanelUpdater::Install();
    // A repeated Install must not update panels twice a frame; the tick counts below would come
    // out too high if it did.
    PanelUpdater::Install();
    EXPECT_TRUE(PanelUpdater::IsInstalled());
    {
        Panel panel;
        auto box = std::make_shared<VisualElement>();
        box->Style().SetHeight(Length::Px(25));
        panel.VisualTree().Add(box);
        int ticks = 0;
        // With an interval of 0 the item runs at each panel update, so one step gives one tick and
        // three more give four.
        box->Schedule().Execute([&] { ++ticks; })->Every(0);
        engine.Step();
        EXPECT_EQ(box->Layout().height, 25);
        EXPECT_EQ(ticks, 1);
        engine.Step(3);
        EXPECT_EQ(ticks, 4);
        box->Style().SetHeight(Length::Px(40));
        engine.Step();
        EXPECT_EQ(box->Layout().height, 40);
    }
    engine.Step(); // a destroyed panel is no longer updated
    PanelUpdater::Uninstall();
    EXPECT_FALSE(PanelUpdater::IsInstalled());
}

TEST(LayoutIncremental, GeometryListenerMayReleaseElementsStillToBeTold)
{
    Panel panel;
    auto first = std::make_shared<VisualElement>();
    auto second = std::make_shared<VisualElement>();
    first->Style().SetHeight(Length::Px(10));
    second->Style().SetHeight(Length::Px(10));
    panel.VisualTree().Add(first);
    panel.VisualTree().Add(second);
    std::weak_ptr<VisualElement> weakSecond = second;
    int secondEvents = 0;
    second->RegisterGeometryChanged([&](const GeometryChangedEvent&) { ++secondEvents; });
    second.reset(); // the panel owns it now
    // The first element is told before the second, and its listener removes the second while that
    // one's event is still pending.
    first->RegisterGeometryChanged([&](const GeometryChangedEvent&) {
        if (auto s = weakSecond.lock())
            s->RemoveFromHierarchy();
    });
    panel.Update();
    EXPECT_TRUE(weakSecond.expired());
    EXPECT_EQ(secondEvents, 0);
}
