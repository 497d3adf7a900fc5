/*
 * Checks how style sheets are parsed and resolved: selector matching and precedence, inline
 * values, inheritance, shorthands, variables, imports, colours and value tokens. The cascade tests
 * share the small tree built by Fixture: they attach a parsed sheet to it, call Panel::Update and
 * read the label's ResolvedStyle. A later change to a class, state, variable or inline value is
 * followed by another Update before it is read. The parsing tests at the end need no panel.
 */
#include "platform/base/Exceptions.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/StyleSheetParser.h"
#include "platform/uielements/VisualElement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// Differs from VisualElement only in its type name, which gives the Label type selector something
// to match. Including a header that brings in another Label through the using directives would
// make the bare name ambiguous.
class Label : public VisualElement
{
public:
    std::string_view TypeName() const override { return "Label"; }
};

// root > panel.card#main > row.line > label.title#caption (hover)
struct Fixture
{
    Panel panel;
    std::shared_ptr<VisualElement> card = std::make_shared<VisualElement>();
    std::shared_ptr<VisualElement> row = std::make_shared<VisualElement>();
    std::shared_ptr<Label> label = std::make_shared<Label>();

    Fixture()
    {
        card->SetName("main");
        card->AddToClassList("card");
        row->AddToClassList("line");
        label->SetName("caption");
        label->AddToClassList("title");
        // Hover is on from the start, so :hover rules apply in each test while :checked and
        // :active rules do not until a test sets them.
        label->SetPseudoState(PseudoStates::Hover, true);
        panel.VisualTree().Add(card);
        card->Add(row);
        row->Add(label);
    }
};

// Reads the width from the style, not from layout, and drops the unit: 50px and 50% both give 50.
// A width that is not a value, such as auto, gives -1.
float Width(const VisualElement& e)
{
    auto& l = e.ResolvedStyle().widthStyle;
    return l.IsValue() ? l.value : -1;
}

struct CascadeCase
{
    // Also becomes the test name, so two names must still differ once their punctuation and spaces
    // are replaced by underscores.
    const char* name;
    const char* sheet;
    float labelWidth; // -1: auto
};

// A name outranks any number of classes, a class or pseudo-class outranks a type, and order in the
// sheet only breaks ties. So #caption at 30 beats .title.title at 20 although the latter comes
// last, and ".nope, #caption" at 13 beats the later .title at 14 because the list counts with the
// selector that matched.
const CascadeCase CascadeCases[] = {
    {"type selector", "Label { width: 10px; }", 10},
    {"class beats type", ".title { width: 20px; } Label { width: 10px; }", 20},
    {"name beats class", "#caption { width: 30px; } .title.title { width: 20px; }", 30},
    {"later rule wins at equal specificity", ".title { width: 1px; } .title { width: 2px; }", 2},
    {"pseudo-class adds specificity", ".title:hover { width: 5px; } .title { width: 6px; }", 5},
    {"pseudo-class that does not hold", ".title:checked { width: 5px; }", -1},
    {":enabled matches an enabled element", "Label:enabled { width: 7px; }", 7},
    {"descendant combinator", ".card .title { width: 8px; }", 8},
    {"descendant that is not an ancestor", ".other .title { width: 8px; }", -1},
    {"child combinator needs the parent", ".card > .title { width: 9px; }", -1},
    {"child combinator", ".line > Label { width: 11px; }", 11},
    {"wildcard matches everything", "* { width: 12px; }", 12},
    {"selector list takes its best match", ".nope, #caption { width: 13px; } .title { width: 14px; }", 13},
    {"malformed selector drops only its rule", ".title[x] { width: 1px; } .title { width: 15px; }", 15},
    {"malformed declaration drops only itself", ".title { width: ; width: 16px; }", 16},
    {"percent and auto", ".title { width: 50%; }", 50},
    {"initial resets to auto", ".title { width: initial; } Label { width: 3px; }", -1},
    {"comments are ignored", "/* .title { width: 1px; } */ .title { /* x */ width: 17px; }", 17},
};

} // namespace

class StyleCascadeTable : public testing::TestWithParam<CascadeCase>
{
};

TEST_P(StyleCascadeTable, ResolvesLabelWidth)
{
    const auto& c = GetParam();
    Fixture f;
    // The sheet sits on the card, two levels above the label, so each case also relies on sheets
    // reaching descendants.
    f.card->AddStyleSheet(StyleSheet::Parse(c.sheet));
    f.panel.Update();
    EXPECT_EQ(Width(*f.label), c.labelWidth) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, StyleCascadeTable, testing::ValuesIn(CascadeCases), [](const auto& info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores here, so ":enabled matches" becomes
    // "_enabled_matches". The cast matters because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(StyleCascade, InlineWinsAndInheritedPropertiesFlowDown)
{
    Fixture f;
    // The row's 50% is taken from the 20px it inherits from the card, giving 10px, and the label
    // inherits that computed size. The colour passes through the row, which sets none.
    f.card->AddStyleSheet(StyleSheet::Parse("#caption { width: 30px; } .card { color: #ff0000; font-size: 20px; }"
                                            ".line { font-size: 50%; }"));
    f.label->Style().SetWidth(Length::Px(99));
    f.panel.Update();
    EXPECT_EQ(Width(*f.label), 99);
    EXPECT_EQ(f.label->ResolvedStyle().color, Engine::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(f.label->ResolvedStyle().fontSize, 10);
    // Not inherited: the label keeps the initial background.
    EXPECT_EQ(f.label->ResolvedStyle().backgroundColor, Engine::Color::Clear());
    // Removing the inline value must uncover the #caption rule again, so the width returns to 30
    // and not to auto.
    f.label->Style().Clear(StylePropertyId::Width);
    f.panel.Update();
    EXPECT_EQ(Width(*f.label), 30);
}

TEST(StyleCascade, ClassAndStateChangesRenewTheSubtree)
{
    Fixture f;
    f.card->AddStyleSheet(StyleSheet::Parse(".dark .title { width: 40px; } .title:active { height: 5px; }"));
    f.panel.Update();
    EXPECT_EQ(Width(*f.label), -1);
    // The class changes on the card but the rule targets the label, so the whole subtree has to be
    // matched again, not just the changed element.
    f.card->AddToClassList("dark");
    f.panel.Update();
    EXPECT_EQ(Width(*f.label), 40);
    f.label->SetPseudoState(PseudoStates::Active, true);
    f.panel.Update();
    EXPECT_EQ(f.label->ResolvedStyle().heightStyle, Length::Px(5));
    // A sheet on an element applies only to its subtree.
    auto sibling = std::make_shared<Label>();
    sibling->AddToClassList("title");
    f.panel.VisualTree().Add(sibling);
    f.panel.Update();
    EXPECT_EQ(Width(*sibling), -1);
}

TEST(StyleCascade, ShorthandsExpand)
{
    Fixture f;
    // Box shorthands fill the sides clockwise from the top, and a missing left copies the right:
    // margin 1px 2px 3px gives top 1, right 2, bottom 3, left 2. Radii start at the top left, so
    // the fourth value, 9px, is the bottom left one.
    f.card->AddStyleSheet(StyleSheet::Parse(
        ".title { margin: 1px 2px 3px; padding: 4px; border-width: 1px 2px; border-radius: 6px 7px 8px 9px;"
        " border-color: #00ff00; flex: 2 3 10px; translate: 5px 10%; rotate: 0.5turn; transform-origin: left bottom; }"));
    f.panel.Update();
    auto& s = f.label->ResolvedStyle();
    EXPECT_EQ(s.marginTop, Length::Px(1));
    EXPECT_EQ(s.marginRight, Length::Px(2));
    EXPECT_EQ(s.marginBottom, Length::Px(3));
    EXPECT_EQ(s.marginLeft, Length::Px(2));
    EXPECT_EQ(s.paddingLeft, Length::Px(4));
    EXPECT_EQ(s.borderTopWidth, 1);
    EXPECT_EQ(s.borderLeftWidth, 2);
    EXPECT_EQ(s.borderBottomLeftRadius, Length::Px(9));
    EXPECT_EQ(s.borderRightColor, Engine::Color(0, 1, 0, 1));
    EXPECT_EQ(s.flexGrow, 2);
    EXPECT_EQ(s.flexShrink, 3);
    EXPECT_EQ(s.flexBasis, Length::Px(10));
    EXPECT_EQ(s.translateY, Length::Percent(10));
    // Half a turn is stored as 180 degrees.
    EXPECT_FLOAT_EQ(s.rotateDegrees, 180);
    // Keywords become percentages: bottom is 100% of the height.
    EXPECT_EQ(s.transformOriginY, Length::Percent(100));
}

TEST(StyleVariables, FallbacksInheritanceAndOverrides)
{
    Fixture f;
    // The sheet covers four cases: a variable redeclared nearer the label, a missing one with a
    // fallback, two that refer to each other, and one used in a shorthand, which can only be
    // expanded after the variable is replaced.
    auto sheet = StyleSheet::Parse(":root { --gap: 8px; --accent: #0000ff; --loop: var(--loop2); --loop2: var(--loop); }"
                                   ".card { --gap: 12px; }"
                                   ".title { width: var(--gap); height: var(--missing, 21px);"
                                   " color: var(--accent); min-width: var(--loop, 3px); margin: var(--gap); }");
    f.panel.VisualTree().AddStyleSheet(sheet);
    f.panel.Update();
    auto& s = f.label->ResolvedStyle();
    EXPECT_EQ(s.widthStyle, Length::Px(12)); // the nearer declaration wins
    EXPECT_EQ(s.heightStyle, Length::Px(21));
    EXPECT_EQ(s.color, Engine::Color(0, 0, 1, 1));
    EXPECT_EQ(s.marginLeft, Length::Px(12));
    // A reference cycle is invalid, so the fallback of the use applies.
    EXPECT_EQ(s.minWidth, Length::Px(3));
    // Variables inherit like other inherited properties, so the label holds --gap without
    // declaring it.
    EXPECT_EQ(s.customProperties.count("--gap"), 1u);

    // Run-time override on an element reaches its subtree only.
    f.row->Style().SetCustomProperty("--gap", {StyleToken::Dimension(30, DimensionUnit::Pixel)});
    f.panel.Update();
    EXPECT_EQ(f.label->ResolvedStyle().widthStyle, Length::Px(30));
    // The override sits on the row, below the card, so the card keeps its own 12.
    EXPECT_EQ(f.card->ResolvedStyle().customProperties.at("--gap")[0].number, 12);
    // Clearing falls back to the nearest remaining declaration, the card's 12px, and not to the
    // 8px of :root.
    f.row->Style().ClearCustomProperty("--gap");
    f.panel.Update();
    EXPECT_EQ(f.label->ResolvedStyle().widthStyle, Length::Px(12));
}

TEST(StyleVariables, SheetVariableEditsApplyOnNextUpdate)
{
    Fixture f;
    auto sheet = StyleSheet::Parse(":root { --size: 10px; --name: \"x\"; --pair: 1px 2px; } .title { width: var(--size); }");
    f.panel.VisualTree().AddStyleSheet(sheet);
    f.panel.Update();
    EXPECT_EQ(f.label->ResolvedStyle().widthStyle, Length::Px(10));
    // The new value may change the unit as well as the number, here from 10px to 40%. The sheet is
    // not added again; the panel notices the edit on its next update.
    sheet->SetVariable("--size", Length::Percent(40));
    f.panel.Update();
    EXPECT_EQ(f.label->ResolvedStyle().widthStyle, Length::Percent(40));
    // Not a single dimension, or missing: left alone.
    sheet->SetVariable("--name", Length::Px(1));
    sheet->SetVariable("--pair", Length::Px(1));
    sheet->SetVariable("--absent", Length::Px(1));
    EXPECT_EQ(sheet->TryGetProperty("--name")->values[0].text, "x");
    EXPECT_EQ(sheet->TryGetProperty("--pair")->values.size(), 2u);
    // Auto has no number or unit to store, so it is refused with an exception, unlike an
    // unsuitable variable, which is skipped in silence.
    EXPECT_THROW(sheet->SetVariable("--size", Length::Auto()), NotImplementedException);
}

TEST(StyleSheetImports, ImportedRulesComeFirstAndCyclesStop)
{
    std::map<std::string, std::string> files = {
        {"base.tss", ".title { width: 1px; height: 2px; }"},
        {"loop.tss", "@import url(\"loop.tss\"); .x { width: 1px; }"},
    };
    // Declared before it is assigned because the lambda passes the loader on to nested parses. It
    // captures by reference, so files and loader must outlive each call.
    StyleSheetLoader loader;
    loader = [&](const std::string& path) -> std::shared_ptr<StyleSheet> {
        auto it = files.find(path);
        // Null tells the parser that the import was not found, which it records as an error while
        // still parsing the rest of the sheet.
        if (it == files.end())
            return nullptr;
        return StyleSheet::Parse(it->second, path, loader);
    };
    auto sheet = StyleSheet::Parse("@import \"base.tss\"; @import url(\"none.tss\"); .title { width: 5px; }", "main", loader);
    // The failed import leaves no empty entry behind: one sheet is listed, and one error names the
    // missing path.
    ASSERT_EQ(sheet->Imports().size(), 1u);
    EXPECT_EQ(sheet->Imports()[0]->Name(), "base.tss");
    ASSERT_EQ(sheet->Errors().size(), 1u);
    EXPECT_NE(sheet->Errors()[0].find("none.tss"), std::string::npos);
    Fixture f;
    f.card->AddStyleSheet(sheet);
    f.panel.Update();
    // Both rules have equal specificity, so the importing sheet's 5px wins by coming later, while
    // the height, set only in base.tss, still applies.
    EXPECT_EQ(Width(*f.label), 5);
    EXPECT_EQ(f.label->ResolvedStyle().heightStyle, Length::Px(2));
    // This sheet imports itself, so the parse can only return if the cycle is cut, and the cut
    // must be reported.
    auto loop = loader("loop.tss");
    EXPECT_FALSE(loop->Errors().empty());
}

TEST(StyleSheetParsing, ValuesAndColors)
{
    struct ColorCase
    {
        const char* text;
        std::optional<Engine::Color> color;
    };
    // Short hex repeats each digit, so #f00 equals #ff0000. In the eight-digit form the last pair
    // is alpha: 80 is 128 of 255, about 0.5. Entries with nullopt must be rejected, such as five
    // hex digits or rgb with two channels.
    const ColorCase colors[] = {
        {"#f00", Engine::Color(1, 0, 0, 1)},
        {"#00ff0080", Engine::Color(0, 1, 0, 128 / 255.0f)},
        {"rgb(255, 0, 0)", Engine::Color(1, 0, 0, 1)},
        {"rgba(0, 0, 255, 0.5)", Engine::Color(0, 0, 1, 0.5f)},
        {"transparent", Engine::Color(0, 0, 0, 0)},
        {"#ggg", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"#12345", std::nullopt},
    };
    for (auto& c : colors)
    {
        auto parsed = StyleSheetParser::ParseColor(c.text);
        // Stops the test on a mismatch, so the expected colour below is only dereferenced when
        // there is one.
        ASSERT_EQ(parsed.has_value(), c.color.has_value()) << c.text;
        if (parsed)
        {
            EXPECT_EQ(*parsed, *c.color) << c.text;
        }
    }
    auto values = StyleSheetParser::ParseValues("url(\"images/a.png\") resource('Fonts/x') var(--a, 1px 2px) -3.5px 10%");
    ASSERT_TRUE(values);
    // The whole var(...) is a single token, and the two lengths after its comma are kept as its
    // fallback, so the text yields five values and not seven.
    ASSERT_EQ(values->size(), 5u);
    EXPECT_EQ((*values)[0].type, StyleTokenType::Url);
    EXPECT_EQ((*values)[0].text, "images/a.png");
    EXPECT_TRUE((*values)[1].isResource);
    EXPECT_EQ((*values)[2].fallback.size(), 2u);
    EXPECT_EQ((*values)[3].number, -3.5f);
    EXPECT_EQ((*values)[4].unit, DimensionUnit::Percent);
    // One bad part fails the whole text: an unknown unit, a variable name without its two dashes,
    // and a string that is never closed.
    EXPECT_FALSE(StyleSheetParser::ParseValues("10qq"));
    EXPECT_FALSE(StyleSheetParser::ParseValues("var(x)"));
    EXPECT_FALSE(StyleSheetParser::ParseValues("\"open"));
}
