/*
 * Compares the layout engine with rectangles taken from a browser, one table row per test. Build
 * turns a row's text into a tree of elements with inline styles, the panel resolves styles and
 * computes layout, and Collect flattens the result into rectangles relative to the root. Build and
 * Collect both visit a node before its children, in the order written, so the position in the
 * expected list is what ties a rectangle to its node. To add a case, add a row whose rectangles
 * cover each node, the root first.
 */
#include "platform/uielements/FlexLayout.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/StyleSheetParser.h"
#include "platform/uielements/VisualElement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// A tree: "(style (child) (child))"; style is inline declarations. Expected
// rectangles are every node's border box relative to the root, in preorder, as
// a browser's layout engine computed them for the same tree (flex containers,
// border-box sizing, automatic minimum sizes of 0).
struct FlexCase
{
    // Shown in failure messages and also turned into the test's name, so it has to differ from the
    // other rows in its letters and digits, not just in its punctuation.
    const char* name;
    // A node's style text ends at the first parenthesis, so a style value cannot contain one.
    const char* tree;
    // One rectangle per node, hidden ones included, as x, y, width, height.
    std::vector<Engine::Rect> expected;
};

// Containers without a flex-direction stack as columns, unlike the CSS default. Two rows traced:
// in "shrink weighted by base size" the items overflow by 200 and the weights are 200 * 1 and 100
// * 2, so each gives up 100 and they end at 100 and 0. In "grow clamped by max-width
// redistributes" the first item's share of 390 / 4 exceeds its limit of 60; the remaining 330 is
// split again 1 to 2, giving 110 and 10 + 220.
const FlexCase Cases[] = {
    {"row of fixed items", "(width:300px;height:100px;flex-direction:row (width:50px;height:20px) (width:70px) (width:30px;height:40px))",
     {{0, 0, 300, 100}, {0, 0, 50, 20}, {50, 0, 70, 100}, {120, 0, 30, 40}}},
    {"grow shares free space by factor", "(width:300px;height:100px;flex-direction:row (width:50px;flex-grow:1) (width:50px;flex-grow:2) (width:20px))",
     {{0, 0, 300, 100}, {0, 0, 110, 100}, {110, 0, 170, 100}, {280, 0, 20, 100}}},
    {"shrink weighted by base size", "(width:200px;height:50px;flex-direction:row (width:200px) (width:100px;flex-shrink:2) (width:100px;flex-shrink:0))",
     {{0, 0, 200, 50}, {0, 0, 100, 50}, {100, 0, 0, 50}, {100, 0, 100, 50}}},
    {"grow clamped by max-width redistributes", "(width:400px;height:50px;flex-direction:row (flex-grow:1;max-width:60px) (flex-grow:1) (flex-grow:2;width:10px))",
     {{0, 0, 400, 50}, {0, 0, 60, 50}, {60, 0, 110, 50}, {170, 0, 230, 50}}},
    {"shrink clamped by min-width redistributes", "(width:150px;height:50px;flex-direction:row (width:100px;min-width:90px) (width:100px) (width:100px))",
     {{0, 0, 150, 50}, {0, 0, 90, 50}, {90, 0, 30, 50}, {120, 0, 30, 50}}},
    {"column grow and fixed heights", "(width:120px;height:300px (height:40px) (flex-grow:1) (height:60px;flex-grow:1))",
     {{0, 0, 120, 300}, {0, 0, 120, 40}, {0, 40, 120, 100}, {0, 140, 120, 160}}},
    {"justify center", "(width:300px;height:60px;flex-direction:row;justify-content:center (width:40px) (width:60px))",
     {{0, 0, 300, 60}, {100, 0, 40, 60}, {140, 0, 60, 60}}},
    {"justify flex-end", "(width:300px;height:60px;flex-direction:row;justify-content:flex-end (width:40px) (width:60px))",
     {{0, 0, 300, 60}, {200, 0, 40, 60}, {240, 0, 60, 60}}},
    {"justify space-between", "(width:300px;height:60px;flex-direction:row;justify-content:space-between (width:40px) (width:60px) (width:20px))",
     {{0, 0, 300, 60}, {0, 0, 40, 60}, {130, 0, 60, 60}, {280, 0, 20, 60}}},
    {"justify space-around", "(width:300px;height:60px;flex-direction:row;justify-content:space-around (width:40px) (width:60px) (width:20px))",
     {{0, 0, 300, 60}, {30, 0, 40, 60}, {130, 0, 60, 60}, {250, 0, 20, 60}}},
    {"justify space-evenly", "(width:300px;height:60px;flex-direction:row;justify-content:space-evenly (width:40px) (width:60px) (width:20px))",
     {{0, 0, 300, 60}, {45, 0, 40, 60}, {130, 0, 60, 60}, {235, 0, 20, 60}}},
    {"justify overflow centers", "(width:100px;height:60px;flex-direction:row;justify-content:center (width:80px;flex-shrink:0) (width:60px;flex-shrink:0))",
     {{0, 0, 100, 60}, {-20, 0, 80, 60}, {60, 0, 60, 60}}},
    {"align items and self", "(width:200px;height:100px;flex-direction:row;align-items:center (width:30px;height:20px) (width:30px;height:40px;align-self:flex-end) (width:30px;align-self:stretch;margin-top:10px;margin-bottom:5px) (width:30px;height:10px;align-self:flex-start))",
     {{0, 0, 200, 100}, {0, 40, 30, 20}, {30, 60, 30, 40}, {60, 10, 30, 85}, {90, 0, 30, 10}}},
    {"stretch respects max-height", "(width:200px;height:100px;flex-direction:row (width:30px;max-height:50px) (width:30px;min-height:120px))",
     {{0, 0, 200, 100}, {0, 0, 30, 50}, {30, 0, 30, 120}}},
    {"column items stretch to width", "(width:150px;height:200px;padding:10px (height:30px) (height:30px;width:50px) (height:30px;margin-left:5px;margin-right:15px))",
     {{0, 0, 150, 200}, {10, 10, 130, 30}, {10, 40, 50, 30}, {15, 70, 110, 30}}},
    {"row wrap into lines", "(width:250px;height:300px;flex-direction:row;flex-wrap:wrap (width:100px;height:30px) (width:100px;height:50px) (width:100px;height:20px) (width:100px;height:30px) (width:100px;height:30px))",
     {{0, 0, 250, 300}, {0, 0, 100, 30}, {100, 0, 100, 50}, {0, 50, 100, 20}, {100, 50, 100, 30}, {0, 80, 100, 30}}},
    {"wrap-reverse", "(width:250px;height:300px;flex-direction:row;flex-wrap:wrap-reverse (width:100px;height:30px) (width:100px;height:50px) (width:100px;height:20px))",
     {{0, 0, 250, 300}, {0, 270, 100, 30}, {100, 250, 100, 50}, {0, 230, 100, 20}}},
    {"align-content center", "(width:250px;height:300px;flex-direction:row;flex-wrap:wrap;align-content:center (width:100px;height:30px) (width:100px;height:50px) (width:100px;height:20px))",
     {{0, 0, 250, 300}, {0, 115, 100, 30}, {100, 115, 100, 50}, {0, 165, 100, 20}}},
    {"align-content stretch", "(width:250px;height:300px;flex-direction:row;flex-wrap:wrap;align-content:stretch (width:100px) (width:100px;height:50px) (width:100px;height:20px))",
     {{0, 0, 250, 300}, {0, 0, 100, 165}, {100, 0, 100, 50}, {0, 165, 100, 20}}},
    {"wrapped lines grow per line", "(width:250px;height:100px;flex-direction:row;flex-wrap:wrap (width:100px;flex-grow:1;height:10px) (width:100px;height:10px) (width:100px;flex-grow:1;height:10px))",
     {{0, 0, 250, 100}, {0, 0, 150, 10}, {150, 0, 100, 10}, {0, 10, 250, 10}}},
    {"column wrap", "(width:300px;height:100px;flex-wrap:wrap (width:50px;height:40px) (width:70px;height:40px) (width:50px;height:40px))",
     {{0, 0, 300, 100}, {0, 0, 50, 40}, {0, 40, 70, 40}, {70, 0, 50, 40}}},
    {"absolute with insets", "(width:300px;height:200px;padding:10px;border-width:5px (position:absolute;left:10px;top:20px;width:50px;height:30px) (position:absolute;right:10px;bottom:20px;width:40px;height:40px) (position:absolute;left:0;right:0;top:50%;height:10px))",
     {{0, 0, 300, 200}, {15, 25, 50, 30}, {245, 135, 40, 40}, {5, 100, 290, 10}}},
    {"absolute static position follows alignment", "(width:300px;height:200px;flex-direction:row;justify-content:center;align-items:flex-end;padding:10px (width:50px;height:50px) (position:absolute;width:40px;height:30px))",
     {{0, 0, 300, 200}, {125, 140, 50, 50}, {130, 160, 40, 30}}},
    {"absolute percent size", "(width:400px;height:200px;border-width:10px (position:absolute;width:50%;height:25%;right:0;top:0))",
     {{0, 0, 400, 200}, {200, 10, 190, 45}}},
    {"percent sizes and paddings", "(width:400px;height:300px (flex-grow:1;flex-direction:row;padding:5%;align-items:flex-start (width:50%;height:50%) (width:25%;height:20px;margin-left:10%)))",
     {{0, 0, 400, 300}, {0, 0, 400, 300}, {20, 20, 180, 130}, {236, 20, 90, 20}}},
    {"auto margins center in row", "(width:300px;height:100px;flex-direction:row (width:50px;height:20px;margin-left:auto;margin-right:auto;margin-top:auto;margin-bottom:auto))",
     {{0, 0, 300, 100}, {125, 40, 50, 20}}},
    {"auto margin pushes to end", "(width:300px;height:100px;flex-direction:row (width:50px) (width:50px;margin-left:auto) (width:30px))",
     {{0, 0, 300, 100}, {0, 0, 50, 100}, {220, 0, 50, 100}, {270, 0, 30, 100}}},
    {"auto margins beat justify", "(width:300px;height:100px;flex-direction:row;justify-content:center (width:50px;margin-right:auto) (width:50px))",
     {{0, 0, 300, 100}, {0, 0, 50, 100}, {250, 0, 50, 100}}},
    {"nested containers size to content", "(width:360px;height:400px;align-items:flex-start (flex-direction:row;padding:4px (width:40px;height:30px) (padding:3px (width:20px;height:50px) (width:35px;height:10px))) (flex-direction:row;flex-wrap:wrap;width:100px (width:60px;height:10px) (width:60px;height:10px)))",
     {{0, 0, 360, 400}, {0, 0, 89, 74}, {4, 4, 40, 30}, {44, 4, 41, 66}, {47, 7, 20, 50}, {47, 57, 35, 10}, {0, 74, 100, 20}, {0, 74, 60, 10}, {0, 84, 60, 10}}},
    {"nested grow in both axes", "(width:300px;height:200px;flex-direction:row (flex-grow:1 (flex-grow:1) (height:50px)) (width:100px (flex-grow:1;margin:10px)))",
     {{0, 0, 300, 200}, {0, 0, 200, 200}, {0, 0, 200, 150}, {0, 150, 200, 50}, {200, 0, 100, 200}, {210, 10, 80, 180}}},
    {"padding and borders offset children", "(width:200px;height:150px;flex-direction:row;padding-left:10px;padding-top:20px;padding-right:5px;padding-bottom:15px;border-left-width:3px;border-top-width:7px;border-right-width:4px;border-bottom-width:2px (width:50px) (flex-grow:1;margin-left:5px))",
     {{0, 0, 200, 150}, {13, 27, 50, 106}, {68, 27, 123, 106}}},
    {"row-reverse", "(width:300px;height:60px;flex-direction:row-reverse (width:40px) (width:60px;margin-left:10px) (width:20px))",
     {{0, 0, 300, 60}, {260, 0, 40, 60}, {200, 0, 60, 60}, {170, 0, 20, 60}}},
    {"column-reverse with justify end", "(width:100px;height:300px;flex-direction:column-reverse;justify-content:flex-end (height:40px) (height:60px))",
     {{0, 0, 100, 300}, {0, 60, 100, 40}, {0, 0, 100, 60}}},
    {"min and max on the container", "(width:300px;height:300px;align-items:flex-start (min-height:100px;max-width:80px;flex-direction:row (width:50px;height:20px) (width:50px;height:20px)))",
     {{0, 0, 300, 300}, {0, 0, 80, 100}, {0, 0, 40, 20}, {40, 0, 40, 20}}},
    {"flex-basis over width", "(width:300px;height:50px;flex-direction:row (width:100px;flex-basis:50px) (flex-basis:20%;flex-grow:1) (flex-basis:100px;flex-shrink:0))",
     {{0, 0, 300, 50}, {0, 0, 50, 50}, {50, 0, 150, 50}, {200, 0, 100, 50}}},
    {"flex shorthand", "(width:300px;height:50px;flex-direction:row (flex:1;width:100px) (flex:2) (flex:none;width:40px))",
     {{0, 0, 300, 50}, {0, 0, 86.672, 50}, {86.672, 0, 173.328, 50}, {260, 0, 40, 50}}},
    {"relative offsets", "(width:300px;height:100px;flex-direction:row (width:50px;left:10px;top:5px) (width:50px;right:20px;bottom:10px) (width:50px;left:10%))",
     {{0, 0, 300, 100}, {10, 5, 50, 100}, {30, -10, 50, 100}, {130, 0, 50, 100}}},
    {"hidden child takes no space", "(width:300px;height:100px;flex-direction:row (width:50px) (width:60px;display:none) (width:70px))",
     {{0, 0, 300, 100}, {0, 0, 50, 100}, {0, 0, 0, 0}, {50, 0, 70, 100}}},
    {"min-width larger than max-width", "(width:300px;height:100px;flex-direction:row (width:50px;min-width:80px;max-width:40px))",
     {{0, 0, 300, 100}, {0, 0, 80, 100}}},
    {"column shrink below content", "(width:100px;height:100px (height:80px) (height:80px) (height:40px;flex-shrink:0))",
     {{0, 0, 100, 100}, {0, 0, 100, 30}, {0, 30, 100, 30}, {0, 60, 100, 40}}},
};

// Parses one node and, by calling itself, its children. The cursor is taken by reference: it must
// stand on the node's opening parenthesis and is left just behind the closing one, which is how
// the caller knows where to go on. The parentheses in the text have to balance, since the scans
// stop at them and not at the end of the string.
std::shared_ptr<VisualElement> Build(const char*& p)
{
    EXPECT_EQ(*p, '(');
    ++p;
    std::string style;
    // Takes everything up to the first child or the end of the node. The space before a first
    // child is collected as well, so the last value may arrive as "row " with a trailing blank.
    while (*p != '(' && *p != ')')
        style += *p++;
    auto e = std::make_shared<VisualElement>();
    size_t start = 0;
    // Splits at semicolons. For "width:50px;height:20px" the first pass finds the semicolon at 10,
    // takes "width:50px" and goes on from 11; the second finds none, takes the rest and moves
    // start to the end, which ends the loop.
    while (start < style.size())
    {
        size_t end = style.find(';', start);
        auto decl = style.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? style.size() : end + 1;
        auto colon = decl.find(':');
        // Pieces without a colon are passed over, such as an empty one between two semicolons or a
        // blank left after the last.
        if (colon == std::string::npos)
            continue;
        auto name = decl.substr(0, colon);
        // Only the name is trimmed; the value goes on as written, blanks included.
        while (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        // A declaration the style does not accept fails the test and prints its text, so a typing
        // error in the table is not mistaken for a layout error.
        EXPECT_TRUE(e->Style().SetFromText(name, decl.substr(colon + 1))) << decl;
    }
    while (*p == '(')
    {
        // Moves the cursor past the whole child, so the loop then sees either a blank, the next
        // sibling or this node's closing parenthesis.
        e->Add(Build(p));
        while (*p == ' ')
            ++p;
    }
    EXPECT_EQ(*p, ')');
    ++p;
    return e;
}

// Each element's layout is relative to its parent, so the parent's origin is passed down in ox and
// oy and added. In "nested containers size to content" the 20 by 50 box sits at 3, 3 inside a
// parent at 44, 4 and is reported at 47, 7.
void Collect(VisualElement& e, float ox, float oy, std::vector<Engine::Rect>& out)
{
    auto r = e.Layout();
    // The negative offsets cancel the sum in the next step, giving 0, 0 whatever the parent's
    // position, and the children of such a node start from that origin too.
    if (e.ResolvedStyle().display == DisplayStyle::None)
        r = {-ox, -oy, 0, 0}; // not laid out: reported as an empty box at the root's origin
    // Stored before the children are visited, which yields the preorder the table uses. A hidden
    // node still takes its place, or the later nodes would be compared with the wrong rectangles.
    out.push_back({ox + r.x, oy + r.y, r.width, r.height});
    for (auto& c : e.HierarchyChildren())
        Collect(*c, ox + r.x, oy + r.y, out);
}

} // namespace

// Needs no state of its own; it carries the FlexCase parameter, so each table row runs and fails
// as a separate test.
class FlexLayoutTable : public testing::TestWithParam<FlexCase>
{
};

TEST_P(FlexLayoutTable, MatchesBrowserLayout)
{
    const auto& c = GetParam();
    Panel panel;
    // A local copy of the pointer, because Build advances it; the table's own pointer stays at the
    // start of the text.
    const char* p = c.tree;
    auto tree = Build(p);
    // The root sits at the panel's origin with its own size.
    tree->Style().SetPosition(Position::Absolute);
    panel.VisualTree().Add(tree);
    // Has to run after the tree is attached and before Collect, which reads the computed layout
    // and the resolved display value.
    panel.Update();
    std::vector<Engine::Rect> rects;
    // Starts from 0, 0, so the root's own offset is part of the result and is checked as well.
    Collect(*tree, 0, 0, rects);
    // Stops the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(rects.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < rects.size(); ++i)
    {
        auto& a = rects[i];
        auto& b = c.expected[i];
        // Browsers lay out in 1/64 px units.
        constexpr float tolerance = 0.02f;
        // All four numbers must lie within the tolerance. In "flex shorthand" 260 is shared 1 to
        // 2: the exact 86.667 and the expected 86.672, a multiple of 1/64, differ by about 0.005
        // and still match.
        EXPECT_TRUE(std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
                    std::fabs(a.width - b.width) < tolerance && std::fabs(a.height - b.height) < tolerance)
            << c.name << ": node " << i << " is (" << a.x << ", " << a.y << ", " << a.width << ", " << a.height
            << "), expected (" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
    }
}

// Names each test after its row instead of by number, so a single case can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, FlexLayoutTable, testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    // GoogleTest does not accept blanks or hyphens in a parameter's name, so "justify flex-end"
    // becomes "justify_flex_end". The cast is needed because isalnum is undefined for negative
    // character values.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

