/*
 * Keeps a string value in step with an inner TextInput that holds the text being edited. Keys and
 * clipboard commands change the input first; Commit() then passes its text through SetValue, which
 * cleans it, stores it and sends a change event if the stored value differs. A delayed field holds
 * that last step back until Return on a single line, or until focus leaves. The length and line
 * rules apply twice: the input applies them as text is inserted, and Clean() applies them to
 * whatever is stored.
 */
#include "platform/uielements/TextField.h"

#include "platform/uielements/ChangeEvent.h"
#include "platform/uielements/FocusEvents.h"
#include "platform/uielements/StyleToken.h"
#include "platform/uielements/SystemClipboard.h"
#include "platform/uielements/Utf8Text.h"

namespace Zenvar::UIElements
{

TextField::TextField() { Build({}, -1, false, false, defaultMaskChar); }
TextField::TextField(std::string label) { Build(std::move(label), -1, false, false, defaultMaskChar); }
TextField::TextField(int maxLength, bool multiline, bool isPasswordField, char32_t maskChar)
{
    Build({}, maxLength, multiline, isPasswordField, maskChar);
}
TextField::TextField(std::string label, int maxLength, bool multiline, bool isPasswordField, char32_t maskChar)
{
    Build(std::move(label), maxLength, multiline, isPasswordField, maskChar);
}

void TextField::Build(std::string label, int maxLength, bool multiline, bool isPasswordField, char32_t maskChar)
{
    // These must be set before the value is stored at the end, since Clean() reads the line and
    // length rules.
    _maxLength = maxLength;
    _multiline = multiline;
    _isPasswordField = isPasswordField;
    _maskChar = maskChar;
    AddToClassList(ussClassName);
    SetFocusable(true);
    if (!label.empty())
    {
        _label = std::make_shared<Label>(std::move(label));
        _label->AddToClassList(labelUssClassName);
        _label->SetPickingMode(PickingMode::Ignore);
        HierarchyAdd(_label);
    }
    _input = std::make_shared<TextInput>(*this);
    _input->SetName("text-input");
    _input->AddToClassList(inputUssClassName);
    HierarchyAdd(_input);

    _onKeyDown = Callback<KeyDownEvent>(this, &TextField::OnKeyDown);
    _onBlur = Callback<BlurEvent>(this, &TextField::OnBlur);
    _onSubmit = Callback<NavigationSubmitEvent>(this, &TextField::OnSubmit);
    _onCancel = Callback<NavigationCancelEvent>(this, &TextField::OnCancel);
    SetDefaultAction<KeyDownEvent>(_onKeyDown);
    SetDefaultAction<BlurEvent>(_onBlur);
    RegisterCallback<NavigationSubmitEvent>(_onSubmit);
    RegisterCallback<NavigationCancelEvent>(_onCancel);
    // Needs _input to exist. Build runs only from constructors, so this virtual call reaches
    // TextField's own version, not an override in a derived class.
    SetValueWithoutNotify({});
}

std::string TextField::Clean(std::string value) const
{
    auto chars = Utf8Text::Decode(value);
    if (!_multiline)
        std::erase_if(chars, [](char32_t c) { return c == U'\n' || c == U'\r'; });
    // Cuts at a whole character, counting UTF-16 units. With a limit of 3, an "a", a two-unit
    // emoji and a "b" use 1, 3 and then 4 units, so the first two are kept.
    if (_maxLength >= 0)
    {
        int used = 0;
        size_t keep = 0;
        while (keep < chars.size() && used + Utf8Text::Utf16Units(chars[keep]) <= _maxLength)
            used += Utf8Text::Utf16Units(chars[keep++]);
        chars.resize(keep);
    }
    return Utf8Text::Encode(chars);
}

void TextField::SetValueWithoutNotify(std::string value)
{
    _value = Clean(std::move(value));
    auto chars = Utf8Text::Decode(_value);
    // After ordinary typing the cleaned value equals what the input already holds, so the cursor
    // stays put. Only when the text really differs is it replaced and the cursor sent to the end.
    if (chars != _input->Chars())
    {
        _input->SetChars(std::move(chars));
        _input->MoveEnd(false);
    }
}

void TextField::SetValue(std::string value)
{
    std::string previous = _value;
    SetValueWithoutNotify(std::move(value));
    // Compared after cleaning, so a new value that is cut back to the old one sends no event.
    if (previous == _value)
        return;
    auto e = ChangeEvent<std::string>::GetPooled(std::move(previous), _value);
    SendEvent(*e);
}

void TextField::Commit() { SetValue(_input->Text8()); }

void TextField::SetMaxLength(int maxLength)
{
    // Every negative limit is stored as -1. The current value is then cut to the new limit without
    // a change event.
    _maxLength = maxLength < 0 ? -1 : maxLength;
    SetValueWithoutNotify(_value);
}

void TextField::SetIsPasswordField(bool isPassword)
{
    if (_isPasswordField == isPassword)
        return;
    _isPasswordField = isPassword;
    // A password is one line.
    if (isPassword)
        SetMultiline(false);
    // Needed even after SetMultiline, which returns early on a field that is already single-line
    // and would leave the shown text unmasked or masked as before.
    _input->Refresh();
    OnIsPasswordFieldChanged();
}

void TextField::SetMaskChar(char32_t mask)
{
    _maskChar = mask;
    _input->Refresh();
}

void TextField::SetMultiline(bool multiline)
{
    if (_multiline == multiline)
        return;
    _multiline = multiline;
    if (!multiline)
    {
        auto chars = _input->Chars();
        std::erase_if(chars, [](char32_t c) { return c == U'\n'; });
        _input->SetChars(std::move(chars));
    }
}

void TextField::SetTextAlign(TextAnchor anchor)
{
    // The order must follow TextAnchor's values, since the anchor is used as the index: 4 picks
    // "middle-center".
    static constexpr const char* names[] = {"upper-left",  "upper-center",  "upper-right",
                                            "middle-left", "middle-center", "middle-right",
                                            "lower-left",  "lower-center",  "lower-right"};
    _input->Style().Set(StylePropertyId::TextAlign, {StyleToken::Keyword(names[static_cast<int>(anchor)])});
}

void TextField::ReplaceSelection(const std::string& text)
{
    // Commits at once even when the field is delayed, unlike cut and paste.
    _input->ReplaceSelection(Utf8Text::Decode(text));
    Commit();
}

void TextField::Copy()
{
    // A password never leaves the field.
    if (_input->HasSelection() && !_isPasswordField)
        SystemClipboard::SetText(_input->SelectedText());
}

void TextField::Cut()
{
    // A password field refuses to cut at all, so its text is neither copied nor removed.
    if (_readOnly || !_input->HasSelection() || _isPasswordField)
        return;
    SystemClipboard::SetText(_input->SelectedText());
    _input->ReplaceSelection({});
    if (!_isDelayed)
        Commit();
}

void TextField::Paste()
{
    if (_readOnly)
        return;
    // Line breaks and text over the limit are dropped by the input's ReplaceSelection, not here.
    _input->ReplaceSelection(Utf8Text::Decode(SystemClipboard::Text()));
    if (!_isDelayed)
        Commit();
}

void TextField::OnKeyDown(KeyDownEvent& e)
{
    using Engine::KeyCode;
    if (!EnabledInHierarchy())
        return;
    const bool extend = e.ShiftKey();
    const bool isReturn = e.keyCode == KeyCode::Return || e.keyCode == KeyCode::KeypadEnter;
    switch (e.keyCode)
    {
    case KeyCode::Backspace:
        if (!_readOnly)
            _input->DeleteBackward();
        break;
    case KeyCode::Delete:
        if (!_readOnly)
            _input->DeleteForward();
        break;
    case KeyCode::LeftArrow: _input->MoveLeft(extend); break;
    case KeyCode::RightArrow: _input->MoveRight(extend); break;
    case KeyCode::Home: _input->MoveHome(extend); break;
    case KeyCode::End: _input->MoveEnd(extend); break;
    case KeyCode::A:
        if (e.ActionKey())
            _input->SelectAll();
        break;
    case KeyCode::C:
        if (e.ActionKey())
            Copy();
        break;
    case KeyCode::X:
        if (e.ActionKey())
            Cut();
        break;
    case KeyCode::V:
        if (e.ActionKey())
            Paste();
        break;
    default: break;
    }
    if (isReturn && _multiline && !_readOnly)
        _input->ReplaceSelection(U"\n");
    // A typed character (text input arrives with no key).
    const char32_t c = e.character;
    // The action key is excluded so that a shortcut such as copy does not also type its letter.
    // Control characters other than the line breaks tested below are ignored.
    if (c != 0 && !e.ActionKey() && !_readOnly)
    {
        if (c == U'\n' || c == U'\r' || c == 3)
        {
            if (_multiline)
                _input->ReplaceSelection(U"\n");
        }
        else if (c >= 0x20 && c != 0x7F)
            _input->ReplaceSelection(std::u32string(1, c));
    }
    // Runs after every key, even one that only moves the cursor; SetValue sends nothing when the
    // value is unchanged. In a delayed multi-line field Return only adds a line, and the commit
    // waits for blur.
    if (!_isDelayed || (isReturn && !_multiline))
        Commit();
}

void TextField::OnBlur(BlurEvent&)
{
    // A field that is not delayed has already committed with each key.
    if (_isDelayed)
        Commit();
    _input->SelectNone();
}

void TextField::OnSubmit(NavigationSubmitEvent& e)
{
    // Return and its commit are dealt with in OnKeyDown, so the submit event is kept from reaching
    // the field's ancestors.
    e.StopPropagation();
    e.PreventDefault();
}

void TextField::OnCancel(NavigationCancelEvent& e)
{
    e.StopPropagation();
    e.PreventDefault();
}

} // namespace Zenvar::UIElements
