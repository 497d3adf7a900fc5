/*
 * Turns a value between two bounds into the dragger's position and back, for int and float.
 * Pointer and key handlers end in SetValue, which clamps, stores, moves the dragger and sends a
 * change event if the stored value differs. Changed bounds go through SetValueWithoutNotify, so
 * they send none. The dragger is placed again when the slider or the dragger changes size, since
 * its offset depends on both widths.
 */
#include "platform/uielements/BaseSlider.h"

#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelEventHandler.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::UIElements
{

template <class T> BaseSlider<T>::BaseSlider(T low, T high) : _low(low), _high(high), _value(low)
{
    AddToClassList(ussClassName);
    SetFocusable(true);
    _tracker = std::make_shared<VisualElement>();
    _tracker->SetName("tracker");
    _tracker->AddToClassList(trackerUssClassName);
    // Neither part is picked, so a press over the dragger has the slider itself as its target.
    _tracker->SetPickingMode(PickingMode::Ignore);
    HierarchyAdd(_tracker);
    _dragger = std::make_shared<VisualElement>();
    _dragger->SetName("dragger");
    _dragger->AddToClassList(draggerUssClassName);
    _dragger->SetPickingMode(PickingMode::Ignore);
    _dragger->Style().SetPosition(Position::Absolute);
    HierarchyAdd(_dragger);
    RegisterCallback<PointerDownEvent>(_onDown);
    RegisterCallback<PointerMoveEvent>(_onMove);
    RegisterCallback<PointerUpEvent>(_onUp);
    RegisterCallback<KeyDownEvent>(_onKey);
    _geometryListener = RegisterGeometryChanged([this](const GeometryChangedEvent&) { PlaceDragger(); });
    _dragger->RegisterGeometryChanged([this](const GeometryChangedEvent&) { PlaceDragger(); });
}

template <class T> T BaseSlider<T>::Clamp(T value) const
{
    // The bounds may run backwards: with low 10 and high 0, lo is 0 and hi is 10, so 12 becomes
    // 10.
    T lo = std::min(_low, _high), hi = std::max(_low, _high);
    if (!(value >= lo)) // NaN goes to the low end
        return lo;
    return std::min(value, hi);
}

template <class T> float BaseSlider<T>::Ratio() const
{
    // Equal bounds would divide by zero below. Reversed bounds work: low 10, high 0 and value 7
    // give -3 / -10 = 0.3.
    if (_high == _low)
        return 0;
    return static_cast<float>(static_cast<double>(_value - _low) / static_cast<double>(_high - _low));
}

template <class T> void BaseSlider<T>::SetLowValue(T low)
{
    _low = low;
    SetValueWithoutNotify(_value);
}

template <class T> void BaseSlider<T>::SetHighValue(T high)
{
    _high = high;
    // A value outside the new range is pulled in silently: 8 becomes 5 when the high end drops
    // from 10 to 5.
    SetValueWithoutNotify(_value);
}

template <class T> void BaseSlider<T>::SetValueWithoutNotify(T value)
{
    _value = Clamp(value);
    PlaceDragger();
}

template <class T> void BaseSlider<T>::SetValue(T value)
{
    T previous = _value;
    SetValueWithoutNotify(value);
    // Compared after clamping, so setting 15 on a 0 to 10 slider already at 10 sends nothing.
    if (previous == _value)
        return;
    auto e = ChangeEvent<T>::GetPooled(previous, _value);
    SendEvent(*e);
}

template <class T> void BaseSlider<T>::PlaceDragger()
{
    auto box = LocalBound();
    auto knob = _dragger->LocalBound();
    if (std::isnan(box.width) || std::isnan(knob.width))
        return;
    // The dragger travels only the width it leaves free: in a 200 px slider a 20 px dragger at
    // ratio 0.5 sits at 90 px.
    float left = std::max(0.0f, box.width - knob.width) * Ratio();
    _dragger->Style().SetLeft(Length::Px(left));
}

template <class T> void BaseSlider<T>::TakeValueAt(float localX)
{
    auto box = LocalBound();
    auto knob = _dragger->LocalBound();
    if (std::isnan(box.width))
        return;
    float knobWidth = std::isnan(knob.width) ? 0 : knob.width;
    float span = box.width - knobWidth;
    // The inverse of PlaceDragger, with the pointer at the dragger's centre: x 100, width 200 and
    // dragger 20 give (100 - 10) / 180 = 0.5. Without free width the ratio is 0.
    float ratio = span > 0 ? (localX - knobWidth / 2) / span : 0;
    SetValue(FromRatio(std::clamp(ratio, 0.0f, 1.0f)));
}

template <class T> void BaseSlider<T>::OnPointerDown(PointerDownEvent& e)
{
    if (!EnabledInHierarchy())
        return;
    _draggingPointer = e.pointerId;
    if (auto* panel = GetPanel())
        panel->EventHandler().CapturePointer(this, e.pointerId);
    TakeValueAt(WorldToLocal(e.position).x);
    e.StopPropagation();
}

template <class T> void BaseSlider<T>::OnPointerMove(PointerMoveEvent& e)
{
    if (e.pointerId != _draggingPointer)
        return;
    TakeValueAt(WorldToLocal(e.position).x);
    e.StopPropagation();
}

template <class T> void BaseSlider<T>::OnPointerUp(PointerUpEvent& e)
{
    if (e.pointerId != _draggingPointer)
        return;
    _draggingPointer = -1;
    if (auto* panel = GetPanel())
        panel->EventHandler().ReleasePointer(this, e.pointerId);
    e.StopPropagation();
}

template <class T> void BaseSlider<T>::OnKeyDown(KeyDownEvent& e)
{
    // Negated for reversed bounds, so the right arrow still moves towards the high end: low 10,
    // high 0 and step 1 take 7 to 6.
    const T step = _high >= _low ? Step() : static_cast<T>(-Step());
    if (e.keyCode == Engine::KeyCode::RightArrow)
        SetValue(Clamp(static_cast<T>(_value + step)));
    else if (e.keyCode == Engine::KeyCode::LeftArrow)
        SetValue(Clamp(static_cast<T>(_value - step)));
    else
        return;
    e.StopPropagation();
}

// The template bodies live in this source file, so another value type needs its own line here to
// link.
template class BaseSlider<int>;
template class BaseSlider<float>;

} // namespace Zenvar::UIElements
