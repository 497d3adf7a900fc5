/*
 * Checks style lookups on live elements (typed custom properties, sheets by name, text measuring,
 * layout on demand) and the harness's own text dump and pixel capture. Tests that need resolved
 * styles attach their elements or sheets to the root of a UIHarness and call Update before
 * reading. The lookup of sheets by name works on bare elements, without a panel.
 */
#include "platform/uielements/StyleAccess.h"
#include "platform/uielements/TemplateAsset.h"
#include "platform/uielements/TemplateContainer.h"
#include "platform/uielements/TextElement.h"
#include "support/ui/UIHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::UIElements;

TEST(StyleAccess, CustomPropertiesByType)
{
    Testing::UIHarness ui;
    ui.Root().AddStyleSheet(StyleSheet::Parse(":root { --gap: 12px; --count: 3; --on: true; --label: \"hi\";"
                                              " --tint: #00ff00; --pair: 1px 2px; }"));
    ui.Update();
    auto& root = ui.Root();
    EXPECT_EQ(StyleAccess::GetCustomFloat(root, "--gap"), 12.0f);
    EXPECT_EQ(StyleAccess::GetCustomInt(root, "--count"), 3);
    EXPECT_EQ(StyleAccess::GetCustomBool(root, "--on"), true);
    EXPECT_EQ(StyleAccess::GetCustomString(root, "--label"), "hi");
    EXPECT_EQ(StyleAccess::GetCustomColor(root, "--tint"), Engine::Color(0, 1, 0, 1));
    // A getter returns an empty result, not a converted or partial one, when the type does not
    // fit, when the value is a list of two, or when the property is missing.
    EXPECT_FALSE(StyleAccess::GetCustomColor(root, "--gap"));
    EXPECT_FALSE(StyleAccess::GetCustomFloat(root, "--pair"));
    EXPECT_FALSE(StyleAccess::GetCustomFloat(root, "--missing"));
}

TEST(StyleAccess, SheetsByNameThroughImports)
{
    auto colors = StyleSheet::Parse(".x { color: red; }", "Colors");
    // The loader returns the same object for any path, so the lookup below can compare pointers.
    StyleSheetLoader loader = [&](const std::string&) { return colors; };
    auto theme = StyleSheet::Parse("@import \"colors\";", "Theme", loader);
    auto parent = std::make_shared<VisualElement>();
    parent->AddStyleSheet(theme);
    auto child = std::make_shared<VisualElement>();
    parent->Add(child);
    EXPECT_EQ(StyleAccess::FindStyleSheet(*parent, "Theme"), theme);
    // Colors was never added to an element; it is found only through the import in Theme.
    EXPECT_EQ(StyleAccess::FindStyleSheet(*parent, "Colors"), colors);
    EXPECT_EQ(StyleAccess::FindStyleSheet(*parent, "None"), nullptr);
    auto other = std::make_shared<VisualElement>();
    // The child has no sheet of its own, so the one copied comes from its parent. The imported
    // sheet stays inside Theme and does not become a second entry.
    StyleAccess::InheritStyleSheets(*other, *child);
    ASSERT_EQ(other->StyleSheets().size(), 1u);
    EXPECT_EQ(other->StyleSheets()[0], theme);
}

TEST(StyleAccess, MeasuringAndOnDemandLayout)
{
    Testing::UIHarness ui;
    auto label = std::make_shared<Label>("Some words to wrap");
    label->Style().SetFromText("font-size", "16px");
    ui.Root().Add(label);
    ui.Update();
    auto one = StyleAccess::MeasureString(*label, "Some");
    // The trailing line break opens an empty second line, which counts in full: the height is
    // twice that of "Some".
    auto two = StyleAccess::MeasureString(*label, "Some\n");
    EXPECT_GT(one.x, 0);
    EXPECT_FLOAT_EQ(two.y, 2 * one.y);
    auto box = std::make_shared<VisualElement>();
    auto inner = std::make_shared<Label>("Some words to wrap");
    box->Add(inner);
    ui.Root().Add(box);
    // No Update runs after the box is added, so ComputeLayout has to style and measure it by
    // itself.
    auto wide = StyleAccess::ComputeLayout(*box);
    // Half the natural width forces the words to wrap, so the box grows taller in exchange.
    auto narrow = StyleAccess::ComputeLayout(*box, wide.x / 2);
    EXPECT_LE(narrow.x, wide.x / 2);
    EXPECT_GT(narrow.y, wide.y);
    // Only the box is hidden. The inner label's own display is unchanged, so the check has to walk
    // up its ancestors.
    box->Style().SetDisplay(DisplayStyle::None);
    ui.Update();
    EXPECT_FALSE(StyleAccess::IsHierarchyDisplayed(*inner));
    EXPECT_TRUE(StyleAccess::IsHierarchyDisplayed(*label));
}

TEST(UIHarnessDump, TreeAsTextAndCapture)
{
    Testing::UIHarness ui;
    auto asset = TemplateAsset::Parse(R"(<Template>
        <VisualElement name="screen" class="page dark">
          <Label name="title" text="Hello &quot;you&quot;"/>
          <VisualElement name="hidden" style="display: none"/>
          <VisualElement name="off" enabled="false" style="height: 10px; background-color: #ff0000"/>
        </VisualElement></Template>)", "ui/screen.tml");
    auto container = asset->Instantiate();
    ui.Root().Add(container);
    ui.Find("title")->SetPseudoState(PseudoStates::Hover | PseudoStates::Checked, true);
    // Each level indents by two spaces. The &quot; entities have become real quotes by now, and
    // the dump escapes them again with a backslash.
    EXPECT_EQ(ui.Dump(container.get()), "TemplateContainer\n"
                                        "  VisualElement #screen .page .dark\n"
                                        "    Label #title :hover:checked \"Hello \\\"you\\\"\"\n"
                                        "    VisualElement #hidden [display:none]\n"
                                        "    VisualElement #off [disabled]\n");
    auto full = ui.Capture();
    EXPECT_EQ(full.Width, 390);
    EXPECT_EQ(full.Height, 844);
    // Capturing an element crops the image to its box: the full width of 390 and the 10px of its
    // inline height. Pixel (5, 5) counts from the corner of that crop, and its first channel is
    // red.
    auto off = ui.Capture(ui.Find("off"));
    EXPECT_EQ(off.Width, 390);
    EXPECT_EQ(off.Height, 10);
    EXPECT_EQ(off.Pixel(5, 5)[0], 255);
    // The folder does not exist and the element is not displayed; failure is reported as false,
    // not thrown.
    EXPECT_FALSE(ui.SavePng("/nonexistent-folder/x.png", ui.Find("hidden")));
}
