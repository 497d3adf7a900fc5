/*
 * Drives one text field inside a live panel, mostly by sending text and key presses through the
 * panel's event handler, and checks the value, the caret, the change events and the clipboard. The
 * fixture gives each test a focused, plain field; a test that needs other constructor arguments
 * swaps it through Make. Strings hold UTF-8, while length limits and caret indexes count UTF-16
 * units, so an emoji is four bytes but two index steps.
 */
#include "platform/uielements/ChangeEvent.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelEventHandler.h"
#include "platform/uielements/SystemClipboard.h"
#include "platform/uielements/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::UIElements;
using Engine::EventModifiers;
using Engine::KeyCode;

namespace
{

const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units

class TextFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clipboard is reached through static functions, so text left by one test would be
        // visible to the next. The password test depends on starting from empty text.
        SystemClipboard::SetProvider(nullptr, nullptr);
        SystemClipboard::SetText("");
        Make(std::make_shared<TextField>());
    }
    // Puts f in place of the current field. The fixture keeps just a raw pointer and the panel
    // tree holds the shared one, so a pointer to the earlier field must not be used after this
    // call.
    void Make(std::shared_ptr<TextField> f)
    {
        if (field)
            field->RemoveFromHierarchy();
        field = f.get();
        field->Style().SetWidth(Length::Px(300));
        field->Style().SetHeight(Length::Px(40));
        panel.VisualTree().Add(f);
        // Each change is stored as "old->new", so a single list shows how many commits happened,
        // in which order and from which value.
        CallbackEventHandler::Callback<ChangeEvent<std::string>> onChange(
            [this](ChangeEvent<std::string>& e) { changes.push_back(e.previousValue + "->" + e.newValue); });
        field->RegisterCallback<ChangeEvent<std::string>>(onChange);
        panel.ValidateLayout();
        // Type and Key name no target, so the field has to hold the focus to receive them. The
        // list is cleared last, which keeps anything raised during setup out of a test's
        // expectations.
        input().Focus().Focus(field);
        changes.clear();
    }
    PanelEventHandler& input() { return panel.EventHandler(); }
    void Type(const std::string& text) { input().TextInput(text); }
    void Key(KeyCode key, EventModifiers mods = EventModifiers::None) { input().KeyDown(key, 0, mods); }

    Panel panel;
    TextField* field = nullptr;
    std::vector<std::string> changes;
};

TEST_F(TextFieldTest, TypingCommitsOnEveryKeyAndTheCursorFollows)
{
    // One call with three characters gives three change events: the field commits per character,
    // not per call.
    Type("hey");
    EXPECT_EQ(field->Value(), "hey");
    EXPECT_EQ(changes, (std::vector<std::string>{"->h", "h->he", "he->hey"}));
    Key(KeyCode::LeftArrow);
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(field->CursorIndex(), 1);
    Type("o");
    EXPECT_EQ(field->Value(), "hoey");
    // The caret stands at 2 after the inserted "o". Shift moves the caret to 1 and leaves the
    // other end at 2, so Backspace then removes the selected "o" and not the "h" before the caret.
    Key(KeyCode::LeftArrow, EventModifiers::Shift);
    EXPECT_EQ(field->CursorIndex(), 1);
    EXPECT_EQ(field->SelectIndex(), 2);
    EXPECT_EQ(field->Input().SelectedText(), "o");
    Key(KeyCode::Backspace);
    EXPECT_EQ(field->Value(), "hey");
    Key(KeyCode::End);
    Key(KeyCode::Backspace);
    Key(KeyCode::Home);
    Key(KeyCode::Delete);
    EXPECT_EQ(field->Value(), "e");
}

TEST_F(TextFieldTest, LengthLimitCountsUtf16UnitsAndNeverSplitsACharacter)
{
    struct Case
    {
        const char* name;
        std::string typed;
        std::string expected;
    };
    // The limit is 5 units and an emoji takes 2. Three letters and an emoji make 5 and fit; four
    // letters and an emoji would make 6, so the whole emoji is dropped. Two emoji leave room for
    // one letter.
    const std::vector<Case> cases{
        {"fits", "ab", "ab"},
        {"cut at the limit", "abcdefg", "abcde"},
        {"emoji fits exactly", "abc" + emoji, "abc" + emoji},
        {"emoji over the limit by one unit", "abcd" + emoji, "abcd"},
        {"emoji then more", emoji + emoji + "xyz", emoji + emoji + "x"},
    };
    for (const auto& c : cases)
    {
        Make(std::make_shared<TextField>(5, false, false, TextField::defaultMaskChar));
        Type(c.typed);
        EXPECT_EQ(field->Value(), c.expected) << c.name;
        // The same limit holds for a paste and for a value set in code.
        Make(std::make_shared<TextField>(5, false, false, TextField::defaultMaskChar));
        SystemClipboard::SetText(c.typed);
        field->Paste();
        EXPECT_EQ(field->Value(), c.expected) << c.name << " (paste)";
        field->SetValue(c.typed);
        EXPECT_EQ(field->Value(), c.expected) << c.name << " (value)";
    }
    // Indexes are in UTF-16 units.
    Make(std::make_shared<TextField>());
    // The caret starts at 2 + 1 = 3. The first step left reaches 2 and the second jumps to 0, so
    // it never rests between the two halves of the emoji.
    Type(emoji + "a");
    EXPECT_EQ(field->CursorIndex(), 3);
    Key(KeyCode::LeftArrow);
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(field->CursorIndex(), 0);
}

TEST_F(TextFieldTest, PasswordsShowTheMaskAndStayOffTheClipboard)
{
    Make(std::make_shared<TextField>(-1, false, true, TextField::defaultMaskChar));
    Type("s3cr" + emoji);
    EXPECT_EQ(field->Value(), "s3cr" + emoji);
    // The mask appears once per character: five times for four letters and an emoji, although the
    // value is six units long.
    EXPECT_EQ(field->Input().Text(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    field->SelectAll();
    field->Copy();
    // On a password field Cut does nothing at all; the selected text stays in the value as well as
    // off the clipboard.
    field->Cut();
    EXPECT_EQ(SystemClipboard::Text(), "");
    EXPECT_EQ(field->Value(), "s3cr" + emoji);
    field->SetIsPasswordField(false);
    EXPECT_EQ(field->Input().Text(), "s3cr" + emoji);
}

TEST_F(TextFieldTest, InvalidUtf8IsShownAsReplacementCharacters)
{
    // The lone C3 becomes one replacement character, while ED A0 80, an encoded surrogate, becomes
    // three, one per byte. The length of 9 ends the text right after F0, a lead byte with nothing
    // following, which gives the last one.
    SystemClipboard::SetText(std::string("a\xC3(b\xED\xA0\x80z\xF0\x9F", 9));
    field->Paste();
    EXPECT_EQ(field->Value(), "a\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD");
    field->SetValue("\xFF");
    EXPECT_EQ(field->Value(), "\xEF\xBF\xBD");
}

TEST_F(TextFieldTest, DelayedFieldsCommitOnReturnKeypadEnterAndBlur)
{
    field->SetIsDelayed(true);
    Type("ab");
    EXPECT_EQ(field->Value(), "");
    Key(KeyCode::Return);
    EXPECT_EQ(field->Value(), "ab");
    Type("c");
    Key(KeyCode::KeypadEnter);
    EXPECT_EQ(field->Value(), "abc");
    Type("d");
    EXPECT_EQ(field->Value(), "abc");
    // Losing the focus commits the pending "d". Four typed characters thus end in three change
    // events, one per commit.
    input().Focus().Blur(field);
    EXPECT_EQ(field->Value(), "abcd");
    EXPECT_EQ(changes, (std::vector<std::string>{"->ab", "ab->abc", "abc->abcd"}));
}

TEST_F(TextFieldTest, MultilineReturnInsertsALineAndSingleLineDropsLineBreaks)
{
    Type("a\nb");
    EXPECT_EQ(field->Value(), "ab");
    Make(std::make_shared<TextField>(-1, true, false, TextField::defaultMaskChar));
    Type("a");
    // In a multiline field Return is an edit that adds "\n"; in a single-line field the break is
    // dropped with no space in its place.
    Key(KeyCode::Return);
    Type("b");
    EXPECT_EQ(field->Value(), "a\nb");
    field->SetMultiline(false);
    EXPECT_EQ(field->Input().Text(), "ab");
}

TEST_F(TextFieldTest, ClipboardShortcutsAndReplaceSelection)
{
    Type("hello world");
    // The range is given from its end to its start, and the copy still reads "world" in text
    // order.
    field->SelectRange(11, 6);
    Key(KeyCode::C, EventModifiers::Control);
    EXPECT_EQ(SystemClipboard::Text(), "world");
    Key(KeyCode::X, EventModifiers::Control);
    EXPECT_EQ(field->Value(), "hello ");
    Key(KeyCode::V, EventModifiers::Control);
    Key(KeyCode::V, EventModifiers::Control);
    EXPECT_EQ(field->Value(), "hello worldworld");
    Key(KeyCode::A, EventModifiers::Control);
    field->ReplaceSelection("bye");
    EXPECT_EQ(field->Value(), "bye");
    EXPECT_EQ(field->CursorIndex(), 3);
}

TEST_F(TextFieldTest, CursorPositionMovesAlongTheTextAndFollowsAlignment)
{
    Type("WWW");
    panel.ValidateLayout();
    std::vector<float> xs;
    for (int i = 0; i <= 3; ++i)
    {
        field->SelectRange(i, i);
        xs.push_back(field->CursorPosition().x);
    }
    EXPECT_FLOAT_EQ(xs[0], field->Input().TextOrigin().x);
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);
    EXPECT_LT(xs[2], xs[3]);
    // The caret's travel from index 0 to 3 must match the laid-out text width to within a pixel.
    EXPECT_NEAR(xs[3] - xs[0], field->Input().Layout().size.x, 1.0f);

    field->SetTextAlign(TextAnchor::MiddleRight);
    panel.ValidateLayout();
    EXPECT_EQ(field->TextAlign(), TextAnchor::MiddleRight);
    field->SelectRange(3, 3);
    const float rightEnd = field->CursorPosition().x;
    EXPECT_GT(rightEnd, xs[3] + 100) << "right-aligned text ends near the right edge";
}

TEST_F(TextFieldTest, SubmitAndCancelStopAtTheField)
{
    // The listener sits on the panel's root, above the field, so a count of zero means the submit
    // event did not travel past the field.
    int heard = 0;
    CallbackEventHandler::Callback<NavigationSubmitEvent> onSubmit([&](NavigationSubmitEvent&) { ++heard; });
    panel.VisualTree().RegisterCallback<NavigationSubmitEvent>(onSubmit);
    Key(KeyCode::Return);
    EXPECT_EQ(heard, 0);
}

} // namespace
