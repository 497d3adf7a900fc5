/*
 * Edits a string of code points with a cursor and a selection anchor, both stored as code point
 * indexes and converted to UTF-16 units only for callers. The range between the two is the
 * selection, and it is empty when they are equal. The owning field supplies the line, length and
 * mask rules. Each change to the characters ends in Refresh(), which hands the visible text to the
 * base class for layout; storing the result as the field's value is left to the owner.
 */
#include "platform/uielements/TextInput.h"

#include "platform/uielements/TextField.h"
#include "platform/uielements/Utf8Text.h"

#include <algorithm>

namespace Zenvar::UIElements
{

TextInput::TextInput(TextField& owner) : _owner(owner) {}

std::string TextInput::Text8() const { return Utf8Text::Encode(_chars); }

void TextInput::SetChars(std::u32string text)
{
    _chars = std::move(text);
    // Shorter text could leave either index past the end, and the edits and substr calls rely on
    // both being in range.
    _cursor = std::min(_cursor, _chars.size());
    _select = std::min(_select, _chars.size());
    Refresh();
}

int TextInput::ToUtf16(size_t index) const
{
    return Utf8Text::Utf16Length(std::u32string_view(_chars).substr(0, std::min(index, _chars.size())));
}

size_t TextInput::FromUtf16(int units) const
{
    // An index inside a surrogate pair lands after the character.
    size_t i = 0;
    int at = 0;
    // For "a", an emoji and "b", unit 2 falls inside the emoji: the count goes 0, 1, 3 and the
    // result is index 2, just after it. Units past the end give the text's length.
    while (i < _chars.size() && at < units)
        at += Utf8Text::Utf16Units(_chars[i++]);
    return i;
}

int TextInput::CursorIndex() const { return ToUtf16(_cursor); }
int TextInput::SelectIndex() const { return ToUtf16(_select); }
void TextInput::SetCursorIndex(int utf16Index) { _cursor = FromUtf16(std::max(0, utf16Index)); }
void TextInput::SetSelectIndex(int utf16Index) { _select = FromUtf16(std::max(0, utf16Index)); }

void TextInput::SelectRange(int cursorIndex, int selectionIndex)
{
    SetCursorIndex(cursorIndex);
    SetSelectIndex(selectionIndex);
}

void TextInput::SelectAll()
{
    _select = 0;
    _cursor = _chars.size();
}

void TextInput::SelectNone() { _select = _cursor; }

std::string TextInput::SelectedText() const
{
    return Utf8Text::Encode(std::u32string_view(_chars).substr(SelectionStart(), SelectionEnd() - SelectionStart()));
}

bool TextInput::ReplaceSelection(std::u32string_view text)
{
    const size_t start = SelectionStart();
    const size_t end = SelectionEnd();
    std::u32string insert(text);
    if (!_owner.Multiline())
        std::erase_if(insert, [](char32_t c) { return c == U'\n' || c == U'\r'; });
    const int limit = _owner.MaxLength();
    if (limit >= 0)
    {
        const int kept = Utf8Text::Utf16Length(std::u32string_view(_chars).substr(0, start)) +
                         Utf8Text::Utf16Length(std::u32string_view(_chars).substr(end));
        // The selected text is about to go, so it does not count against the limit. With a limit
        // of 5, five letters and two of them selected, 3 are kept and 2 units are free.
        int room = std::max(0, limit - kept);
        size_t take = 0;
        while (take < insert.size() && Utf8Text::Utf16Units(insert[take]) <= room)
            room -= Utf8Text::Utf16Units(insert[take++]);
        insert.resize(take);
    }
    // With a selection, an empty insert still goes on and deletes the selected text; this is how
    // both delete methods remove it.
    if (insert.empty() && start == end)
        return false;
    _chars.replace(start, end - start, insert);
    _cursor = _select = start + insert.size();
    Refresh();
    return true;
}

bool TextInput::DeleteBackward()
{
    if (HasSelection())
        return ReplaceSelection({});
    if (_cursor == 0)
        return false;
    _chars.erase(_cursor - 1, 1);
    // Both indexes move together, otherwise the deletion would leave a selection behind.
    _select = --_cursor;
    Refresh();
    return true;
}

bool TextInput::DeleteForward()
{
    if (HasSelection())
        return ReplaceSelection({});
    if (_cursor >= _chars.size())
        return false;
    _chars.erase(_cursor, 1);
    Refresh();
    return true;
}

void TextInput::MoveLeft(bool extend)
{
    // Without extending, an arrow key first collapses a selection to its edge instead of stepping:
    // from the range 2 to 5, left goes to 2 and right to 5.
    if (!extend && HasSelection())
        _cursor = SelectionStart();
    else if (_cursor > 0)
        --_cursor;
    if (!extend)
        _select = _cursor;
}

void TextInput::MoveRight(bool extend)
{
    if (!extend && HasSelection())
        _cursor = SelectionEnd();
    else if (_cursor < _chars.size())
        ++_cursor;
    if (!extend)
        _select = _cursor;
}

void TextInput::MoveHome(bool extend)
{
    // Goes to the start of the whole text, not of the current line, in multi-line fields too.
    _cursor = 0;
    if (!extend)
        _select = _cursor;
}

void TextInput::MoveEnd(bool extend)
{
    _cursor = _chars.size();
    if (!extend)
        _select = _cursor;
}

void TextInput::Refresh()
{
    // One mask per code point keeps the layout's indexes equal to the cursor's, which
    // CursorPosition() relies on.
    if (_owner.IsPasswordField())
        SetText(Utf8Text::Encode(std::u32string(_chars.size(), _owner.MaskChar())));
    else
        SetText(Utf8Text::Encode(_chars));
}

Engine::Vector2 TextInput::CursorPosition() const
{
    const auto& layout = Layout();
    const auto origin = TextOrigin();
    const int index = static_cast<int>(_cursor);
    for (size_t l = 0; l < layout.lines.size(); ++l)
    {
        const auto& line = layout.lines[l];
        const bool last = l + 1 == layout.lines.size();
        if (index < line.start || (index > line.end) || (index == line.end && !last && layout.lines[l + 1].start == index))
            continue;
        // Characters without a glyph of their own here, such as trailing spaces, fall through to
        // the line's right edge.
        for (const auto& g : layout.glyphs)
            if (g.line == static_cast<int>(l) && g.cluster == index)
                return {origin.x + g.x, origin.y + line.top};
        // After the line's last character.
        return {origin.x + line.x + line.width, origin.y + line.top};
    }
    // Reached when no line takes the cursor, for example when no font was found and the layout has
    // no lines.
    return origin;
}

} // namespace Zenvar::UIElements
