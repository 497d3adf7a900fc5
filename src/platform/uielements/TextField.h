#pragma once

#include "platform/uielements/KeyboardEvents.h"
#include "platform/uielements/NavigationEvents.h"
#include "platform/uielements/StyleTypes.h"
#include "platform/uielements/TextElement.h"
#include "platform/uielements/TextInput.h"
#include "platform/uielements/VisualElement.h"

#include <memory>
#include <string>

namespace Zenvar::UIElements
{

class BlurEvent;

// A single- or multi-line text input field with a string value: an optional label,
// an inner text input, a length limit counted in UTF-16 units (-1 for none), a
// password mask, and a delayed mode that commits only on Return (or keypad Enter)
// and when focus leaves. Committing stores the input's text as the value and sends
// a change event when it differs. Values are kept as valid UTF-8: bytes that are
// not UTF-8 become U+FFFD.
class TextField : public VisualElement
{
public:
    static constexpr const char* ussClassName = "text-field";
    static constexpr const char* labelUssClassName = "text-field__label";
    static constexpr const char* inputUssClassName = "text-field__input";
    static constexpr char32_t defaultMaskChar = 0x2022;

    TextField();
    explicit TextField(std::string label);
    TextField(int maxLength, bool multiline, bool isPasswordField, char32_t maskChar);
    TextField(std::string label, int maxLength, bool multiline, bool isPasswordField, char32_t maskChar);
    std::string_view TypeName() const override { return "TextField"; }

    const std::string& Value() const { return _value; }
    virtual void SetValue(std::string value);
    virtual void SetValueWithoutNotify(std::string value);

    TextInput& Input() { return *_input; }
    const TextInput& Input() const { return *_input; }
    Label* LabelElement() { return _label.get(); }

    int MaxLength() const { return _maxLength; }
    void SetMaxLength(int maxLength);
    bool IsPasswordField() const { return _isPasswordField; }
    void SetIsPasswordField(bool isPassword);
    char32_t MaskChar() const { return _maskChar; }
    void SetMaskChar(char32_t mask);
    bool IsDelayed() const { return _isDelayed; }
    void SetIsDelayed(bool delayed) { _isDelayed = delayed; }
    bool Multiline() const { return _multiline; }
    void SetMultiline(bool multiline);
    bool IsReadOnly() const { return _readOnly; }
    void SetIsReadOnly(bool readOnly) { _readOnly = readOnly; }

    // The inner input's nine-way text alignment.
    TextAnchor TextAlign() const { return _input->ResolvedStyle().textAlign; }
    void SetTextAlign(TextAnchor anchor);

    int CursorIndex() const { return _input->CursorIndex(); }
    int SelectIndex() const { return _input->SelectIndex(); }
    void SelectAll() { _input->SelectAll(); }
    void SelectRange(int cursorIndex, int selectionIndex) { _input->SelectRange(cursorIndex, selectionIndex); }
    Engine::Vector2 CursorPosition() const { return _input->CursorPosition(); }

    // Replaces the input's selection and stores the result as the value.
    void ReplaceSelection(const std::string& text);
    // Clipboard commands; paste and cut commit unless the field is delayed.
    void Copy();
    void Cut();
    void Paste();

    // Stores the input's text as the value.
    void Commit();

protected:
    virtual void OnIsPasswordFieldChanged() {}

private:
    void Build(std::string label, int maxLength, bool multiline, bool isPasswordField, char32_t maskChar);
    void OnKeyDown(KeyDownEvent& e);
    void OnBlur(BlurEvent& e);
    void OnSubmit(NavigationSubmitEvent& e);
    void OnCancel(NavigationCancelEvent& e);
    std::string Clean(std::string value) const;

    std::string _value;
    std::shared_ptr<Label> _label;
    std::shared_ptr<TextInput> _input;
    int _maxLength = -1;
    bool _isPasswordField = false;
    char32_t _maskChar = defaultMaskChar;
    bool _isDelayed = false;
    bool _multiline = false;
    bool _readOnly = false;
    Callback<KeyDownEvent> _onKeyDown;
    Callback<BlurEvent> _onBlur;
    Callback<NavigationSubmitEvent> _onSubmit;
    Callback<NavigationCancelEvent> _onCancel;
};

} // namespace Zenvar::UIElements
