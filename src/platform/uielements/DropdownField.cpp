/*
 * Shows one string of a list and lets the user pick another from a menu laid over the panel. A
 * press on the field opens or closes the menu; a press and release within the menu closes it, and
 * if the release was on an item, SetIndex and SetValue store the choice and send the change event.
 * _menu is non-null exactly while the field regards its menu as open, and each way of ending it
 * unregisters the field's callbacks from the menu.
 */
#include "platform/uielements/DropdownField.h"

#include "platform/uielements/ChangeEvent.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelEventHandler.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::UIElements
{

DropdownField::DropdownField() : DropdownField({}, -1) {}

DropdownField::DropdownField(std::vector<std::string> choices, int defaultIndex) : _choices(std::move(choices))
{
    AddToClassList(ussClassName);
    SetFocusable(true);
    _text = std::make_shared<TextElement>();
    _text->AddToClassList(textUssClassName);
    _text->SetPickingMode(PickingMode::Ignore);
    HierarchyAdd(_text);
    RegisterCallback<PointerDownEvent>(_onDown);
    // An index out of range, the default -1 included, leaves the value empty.
    if (defaultIndex >= 0 && defaultIndex < static_cast<int>(_choices.size()))
        SetValueWithoutNotify(_choices[static_cast<size_t>(defaultIndex)]);
}

DropdownField::~DropdownField()
{
    // The menu lives under the panel's root; it must not outlive its field.
    if (_menu)
    {
        auto menu = std::move(_menu);
        // Unregistered before the removal below, which would otherwise call back into a field that
        // is being destroyed.
        menu->UnregisterCallback<DetachFromPanelEvent>(_onMenuDetached);
        menu->UnregisterCallback<PointerDownEvent>(_onMenuPointerDown);
        menu->UnregisterCallback<PointerUpEvent>(_onMenuPointerUp);
        menu->UnregisterCallback<NavigationCancelEvent>(_onMenuCancel);
        menu->RemoveFromHierarchy();
    }
}

void DropdownField::SetChoices(std::vector<std::string> choices)
{
    _choices = std::move(choices);
    // An open menu still lists the old choices. The value is kept even when the new list lacks it;
    // Index then gives -1.
    CloseDropdownMenu();
}

int DropdownField::Index() const
{
    // The first match wins: with choices a, b, b the value b gives 1, even if the item at 2 was
    // pressed.
    auto it = std::find(_choices.begin(), _choices.end(), _value);
    return it == _choices.end() ? -1 : static_cast<int>(it - _choices.begin());
}

void DropdownField::SetIndex(int index)
{
    // An index out of range clears the value, and sends a change event if it was not already
    // empty.
    if (index < 0 || index >= static_cast<int>(_choices.size()))
        SetValue({});
    else
        SetValue(_choices[static_cast<size_t>(index)]);
}

void DropdownField::SetValueWithoutNotify(std::string value)
{
    _value = std::move(value);
    _text->SetText(_value);
}

void DropdownField::SetValue(std::string value)
{
    if (value == _value)
        return;
    // Copied because SetValueWithoutNotify overwrites _value and the event needs both.
    std::string previous = _value;
    SetValueWithoutNotify(std::move(value));
    auto e = ChangeEvent<std::string>::GetPooled(std::move(previous), _value);
    SendEvent(*e);
}

void DropdownField::OnPointerDown(PointerDownEvent& e)
{
    if (!EnabledInHierarchy())
        return;
    if (IsMenuOpen())
        CloseDropdownMenu();
    else
    {
        OpenDropdownMenu();
        // Focus stays on the open menu rather than moving to the pressed field.
        e.PreventDefault();
    }
    e.StopPropagation();
}

void DropdownField::OpenDropdownMenu()
{
    Panel* panel = GetPanel();
    // Without a panel there is no root to hold the menu, and a second menu would replace the one
    // in _menu.
    if (!panel || _menu)
        return;
    // A layer over the whole panel: presses beside the items land on it.
    auto menu = std::make_shared<VisualElement>();
    menu->AddToClassList(menuUssClassName);
    menu->Style().SetPosition(Position::Absolute);
    menu->Style().SetLeft(Length::Px(0));
    menu->Style().SetTop(Length::Px(0));
    menu->Style().SetWidth(Length::Percent(100));
    menu->Style().SetHeight(Length::Percent(100));
    menu->SetFocusable(true);

    auto container = std::make_shared<VisualElement>();
    container->AddToClassList(menuContainerUssClassName);
    container->Style().SetPosition(Position::Absolute);
    // The layer starts at the root's 0,0, so world coordinates serve as offsets in it. A field at
    // 10,20 of size 100 by 30 gets its list at left 10, top 50, width 100.
    auto bound = WorldBound();
    if (!std::isnan(bound.width))
    {
        container->Style().SetLeft(Length::Px(bound.x));
        container->Style().SetTop(Length::Px(bound.y + bound.height));
        container->Style().SetWidth(Length::Px(bound.width));
    }
    menu->Add(container);
    _items.clear();
    const int chosen = Index();
    for (size_t i = 0; i < _choices.size(); ++i)
    {
        auto item = std::make_shared<TextElement>(_choices[i]);
        item->AddToClassList(itemUssClassName);
        if (static_cast<int>(i) == chosen)
            item->AddToClassList(checkedItemUssClassName);
        // A plain pointer, as the container owns the item. Items keep the order of _choices, so a
        // position here is also a choice index.
        _items.push_back(item.get());
        container->Add(item);
    }
    // A press left over from an earlier menu must not count for this one.
    _pressInMenu = false;
    menu->RegisterCallback<PointerDownEvent>(_onMenuPointerDown);
    menu->RegisterCallback<PointerUpEvent>(_onMenuPointerUp);
    menu->RegisterCallback<NavigationCancelEvent>(_onMenuCancel);
    menu->RegisterCallback<DetachFromPanelEvent>(_onMenuDetached);
    // Set before the menu enters the tree, so that a detach during Add or Focus is recognised by
    // OnMenuDetached.
    _menu = menu;
    panel->VisualTree().Add(menu);
    // With the focus on the menu, a cancel can reach OnMenuCancel.
    panel->EventHandler().Focus().Focus(menu.get());
}

void DropdownField::CloseDropdownMenu()
{
    if (!_menu)
        return;
    // Emptying _menu first makes the field count as closed at once, so a nested call returns
    // early, while the local pointer keeps the element alive to the end.
    auto menu = std::move(_menu);
    _items.clear();
    menu->UnregisterCallback<DetachFromPanelEvent>(_onMenuDetached);
    menu->UnregisterCallback<PointerDownEvent>(_onMenuPointerDown);
    menu->UnregisterCallback<PointerUpEvent>(_onMenuPointerUp);
    menu->UnregisterCallback<NavigationCancelEvent>(_onMenuCancel);
    menu->RemoveFromHierarchy();
}

void DropdownField::OnMenuDetached(DetachFromPanelEvent& e)
{
    // Removed by another hand (an overlay's press, a screen clearing the root): the
    // field forgets it, so that the next press opens a new one.
    if (e.Target() != _menu.get())
        return;
    _menu->UnregisterCallback<PointerDownEvent>(_onMenuPointerDown);
    _menu->UnregisterCallback<PointerUpEvent>(_onMenuPointerUp);
    _menu->UnregisterCallback<NavigationCancelEvent>(_onMenuCancel);
    _menu->UnregisterCallback<DetachFromPanelEvent>(_onMenuDetached);
    _items.clear();
    // Comes last, since the calls above still go through _menu.
    _menu.reset();
}

void DropdownField::OnMenuPointerDown(PointerDownEvent&) { _pressInMenu = true; }

void DropdownField::OnMenuPointerUp(PointerUpEvent& e)
{
    if (!_pressInMenu)
        return;
    // Stays -1 when the release is beside the items; the menu then closes and the value is kept.
    int chosen = -1;
    for (size_t i = 0; i < _items.size(); ++i)
        if (e.Target() && _items[i]->Contains(e.Target()))
            chosen = static_cast<int>(i);
    // Closed before the value is set, so listeners to the change find the menu gone and may open
    // it again or replace the choices. The index outlives the clearing of _items.
    CloseDropdownMenu();
    if (chosen >= 0)
        SetIndex(chosen);
}

void DropdownField::OnMenuCancel(NavigationCancelEvent& e)
{
    CloseDropdownMenu();
    // Keeps an ancestor from taking the same cancel as its own.
    e.StopPropagation();
}

} // namespace Zenvar::UIElements
