#pragma once

#include "platform/uielements/TextElement.h"

#include <string>

namespace Zenvar::UIElements
{

class TextField;

// The inner element of a text field: the text being edited, the cursor and the
// selection, and what it shows (the text, or one mask character per character of a
// password). Indexes given out and taken are in UTF-16 units, as the system counts
// them; the text is kept as code points, so no edit can split a character.
class TextInput final : public TextElement
{
public:
    explicit TextInput(TextField& owner);
    std::string_view TypeName() const override { return "TextInput"; }

    const std::u32string& Chars() const { return _chars; }
    std::string Text8() const;
    void SetChars(std::u32string text);

    int CursorIndex() const;
    int SelectIndex() const;
    void SetCursorIndex(int utf16Index);
    void SetSelectIndex(int utf16Index);
    void SelectRange(int cursorIndex, int selectionIndex);
    void SelectAll();
    void SelectNone();
    bool HasSelection() const { return _cursor != _select; }
    std::string SelectedText() const;

    // Replaces the selection (or inserts at the cursor); text over the owner's length
    // limit is cut at a whole character. Whether anything changed.
    bool ReplaceSelection(std::u32string_view text);
    bool DeleteBackward();
    bool DeleteForward();
    void MoveLeft(bool extend);
    void MoveRight(bool extend);
    void MoveHome(bool extend);
    void MoveEnd(bool extend);

    // The cursor's place in this element's space: x along the line, y its top.
    Engine::Vector2 CursorPosition() const;

    // Shows the text again (after a change of text, mask or password flag).
    void Refresh();

private:
    int ToUtf16(size_t index) const;
    size_t FromUtf16(int units) const;
    size_t SelectionStart() const { return std::min(_cursor, _select); }
    size_t SelectionEnd() const { return std::max(_cursor, _select); }

    TextField& _owner;
    std::u32string _chars;
    size_t _cursor = 0;
    size_t _select = 0;
};

} // namespace Zenvar::UIElements
