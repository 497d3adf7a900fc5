/*
 * Checks that rich text markup parses into the right styled runs, and that faulty tags, escaped
 * text and oversized input come out as literal, bounded text. Describe flattens a list of runs
 * into one string, so each row of the table compares a whole parse result at once. The other tests
 * read the runs directly, because they care about single fields or the joined text.
 */
#include "platform/uielements/RichText.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// Runs as "text|flags" with flags b i u s, c for colour, l=<link>, z for a size.
std::string Describe(const std::vector<RichTextRun>& runs)
{
    std::string out;
    for (auto& r : runs)
    {
        if (!out.empty())
            out += " / ";
        if (r.isSprite)
        {
            // A name wins over an index: <sprite=3> has no name and prints as [sprite 3].
            out += "[sprite " + (r.spriteName.empty() ? std::to_string(r.spriteIndex) : r.spriteName) + "]";
            continue;
        }
        // A run with a nonzero spaceBefore is taken as a pure gap, so text or flags on it would
        // not show in the result.
        if (r.spaceBefore != 0)
        {
            out += "[space " + std::to_string(static_cast<int>(r.spaceBefore)) + "]";
            continue;
        }
        out += r.text;
        // Flags are added in a fixed order, whatever the nesting of the tags: italic inside colour
        // gives "ic", and expected strings must follow that order.
        std::string flags;
        if (r.bold)
            flags += "b";
        if (r.italic)
            flags += "i";
        if (r.underline)
            flags += "u";
        if (r.strikethrough)
            flags += "s";
        if (r.color)
            flags += "c";
        // An absolute size and a scale both give z, so the table proves that a size was set but
        // not which one.
        if (r.sizePixels || r.sizeScale != 1)
            flags += "z";
        if (!r.link.empty())
            flags += "l=" + r.link;
        if (!flags.empty())
            out += "|" + flags;
    }
    return out;
}

struct MarkupCase
{
    const char* markup;
    const char* expected;
};

// Runs are joined with " / " and keep their own spaces, so "a " followed by bold "bold" reads "a
// / bold|b" with two spaces before the slash.
const MarkupCase Cases[] = {
    {"plain", "plain"},
    {"a <b>bold</b> c", "a  / bold|b /  c"},
    {"<B>case</b>", "case|b"},
    {"<color=#ff0000>red</color>", "red|c"},
    {"<color=\"blue\"><i>x</i></color>", "x|ic"},
    {"<size=150%>big</size><size=20>px</size>", "big|z / px|z"},
    {"<u><s>both</s></u><strikethrough>st</strikethrough>", "both|us / st|s"},
    {"<link=\"user:7\">name</link>", "name|l=user:7"},
    {"a<space=12>b", "a / [space 12] / b"},
    {"<sprite name=\"heart\"> and <sprite=3>", "[sprite heart] /  and  / [sprite 3]"},
    {"<noparse><b>raw</b></noparse>", "<b>raw</b>"},
    // Faults shown as text, never as markup or a crash.
    {"<unknown>x</unknown>", "<unknown>x</unknown>"},
    {"<b>never closed", "<b>never closed"},
    {"closed only</b>", "closed only</b>"},
    {"<color=nope>x</color>", "<color=nope>x</color>"},
    {"a < b > c", "a < b > c"},
    {"<b", "<b"},
    {"<size=-5>x</size>", "<size=-5>x</size>"},
    {"<b><i>cross</b></i>", "<i>cross|b / </i>"},
    {"<sprite>", "<sprite>"},
};

} // namespace

TEST(RichTextParse, TagsAndFaultsByTable)
{
    for (auto& c : Cases)
        EXPECT_EQ(Describe(RichText::Parse(c.markup)), c.expected) << c.markup;
}

TEST(RichTextParse, PlainTextIsNeverMarkup)
{
    auto runs = RichText::Plain("<b>not bold</b>");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "<b>not bold</b>");
    EXPECT_FALSE(runs[0].bold);
}

TEST(RichTextParse, EscapedUserTextStaysLiteralInsideMarkup)
{
    const char* hostile[] = {"</noparse><b>x</b>", "<color=red>", "a<b>c", "<noparse>", "<<>>"};
    for (auto* user : hostile)
    {
        // The bold tags around the escaped text are real markup, which shows that escaping neither
        // breaks the closing tag nor leaks out of it.
        std::string markup = "<b>" + RichText::Escape(user) + "</b>";
        auto runs = RichText::Parse(markup);
        std::string text;
        // The parser may split the text into several runs, so the pieces are joined before the
        // comparison, while each one must still be bold and uncoloured.
        for (auto& r : runs)
        {
            text += r.text;
            EXPECT_TRUE(r.bold) << user;
            EXPECT_FALSE(r.color.has_value()) << user;
        }
        EXPECT_EQ(text, user);
    }
}

TEST(RichTextParse, DeepNestingAndLongInputStayBounded)
{
    // A thousand levels test the nesting; only the survival of the x is required, not how many
    // levels take effect.
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<b>";
    deep += "x";
    for (int i = 0; i < 1000; ++i)
        deep += "</b>";
    auto runs = RichText::Parse(deep);
    std::string text;
    for (auto& r : runs)
        text += r.text;
    EXPECT_NE(text.find('x'), std::string::npos);
    // No tag is ever completed here, so this is plain text at twice the limit, and the first run
    // must not exceed MaxLength.
    std::string longText(RichText::MaxLength * 2, '<');
    EXPECT_LE(RichText::Parse(longText).front().text.size(), RichText::MaxLength);
}
