#pragma once

#include "platform/uielements/NavigationEvents.h"
#include "platform/uielements/PanelEvents.h"
#include "platform/uielements/PointerEvents.h"
#include "platform/uielements/TextElement.h"
#include "platform/uielements/VisualElement.h"

#include <memory>
#include <string>
#include <vector>

namespace Zenvar::UIElements
{

// A field that shows one of its choices and opens a menu of them on a press. The
// open menu is an element with the class "base-dropdown" placed as a child of the
// panel's root (over everything else), so that callers can find it; a press beside
// its items, cancel (Escape) or choosing an item closes it, and so does removing it
// from the tree by any other hand.
class DropdownField : public VisualElement
{
public:
    static constexpr const char* ussClassName = "dropdown-field";
    static constexpr const char* textUssClassName = "dropdown-field__text";
    static constexpr const char* menuUssClassName = "base-dropdown";
    static constexpr const char* menuContainerUssClassName = "base-dropdown__container";
    static constexpr const char* itemUssClassName = "base-dropdown__item";
    static constexpr const char* checkedItemUssClassName = "base-dropdown__item--checked";

    DropdownField();
    explicit DropdownField(std::vector<std::string> choices, int defaultIndex = -1);
    ~DropdownField() override;
    std::string_view TypeName() const override { return "DropdownField"; }

    const std::vector<std::string>& Choices() const { return _choices; }
    void SetChoices(std::vector<std::string> choices);
    // The chosen index, -1 when the value is not among the choices.
    int Index() const;
    void SetIndex(int index);
    const std::string& Value() const { return _value; }
    void SetValue(std::string value);
    void SetValueWithoutNotify(std::string value);
    // What the field shows.
    const std::string& Text() const { return _text->Text(); }

    void OpenDropdownMenu();
    void CloseDropdownMenu();
    bool IsMenuOpen() const { return static_cast<bool>(_menu); }
    VisualElement* Menu() const { return _menu.get(); }

private:
    void OnPointerDown(PointerDownEvent& e);
    void OnMenuDetached(DetachFromPanelEvent& e);
    void OnMenuPointerDown(PointerDownEvent& e);
    void OnMenuPointerUp(PointerUpEvent& e);
    void OnMenuCancel(NavigationCancelEvent& e);

    std::vector<std::string> _choices;
    std::string _value;
    std::shared_ptr<TextElement> _text;
    std::shared_ptr<VisualElement> _menu;
    std::vector<VisualElement*> _items;
    Callback<PointerDownEvent> _onDown{this, &DropdownField::OnPointerDown};
    Callback<DetachFromPanelEvent> _onMenuDetached{this, &DropdownField::OnMenuDetached};
    Callback<PointerDownEvent> _onMenuPointerDown{this, &DropdownField::OnMenuPointerDown};
    Callback<PointerUpEvent> _onMenuPointerUp{this, &DropdownField::OnMenuPointerUp};
    // Whether a press began on the open menu: the release of the press that opened
    // it is not a choice.
    bool _pressInMenu = false;
    Callback<NavigationCancelEvent> _onMenuCancel{this, &DropdownField::OnMenuCancel};
};

} // namespace Zenvar::UIElements
