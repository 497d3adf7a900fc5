#pragma once

#include "platform/uielements/ChangeEvent.h"
#include "platform/uielements/KeyboardEvents.h"
#include "platform/uielements/PointerEvents.h"
#include "platform/uielements/VisualElement.h"

#include <memory>

namespace Zenvar::UIElements
{

// A horizontal slider over a value between a low and a high bound: a track and a
// dragger placed for the value. A press on the slider takes the value under the
// pointer and keeps the pointer captured while it drags; the arrow keys step the
// value of a focused slider. Changes send a change event of the value's type.
template <class T> class BaseSlider : public VisualElement
{
public:
    static constexpr const char* ussClassName = "slider";
    static constexpr const char* trackerUssClassName = "slider__tracker";
    static constexpr const char* draggerUssClassName = "slider__dragger";

    BaseSlider(T low, T high);

    T LowValue() const { return _low; }
    T HighValue() const { return _high; }
    void SetLowValue(T low);
    void SetHighValue(T high);
    T Value() const { return _value; }
    void SetValue(T value);
    void SetValueWithoutNotify(T value);
    // Where the value lies between the bounds, 0 to 1.
    float Ratio() const;

    VisualElement& Dragger() { return *_dragger; }
    VisualElement& Tracker() { return *_tracker; }

protected:
    // The slider's value type from a point between the bounds (rounding for integers).
    virtual T FromRatio(float ratio) const = 0;
    // One keyboard step.
    virtual T Step() const = 0;
    T Clamp(T value) const;

private:
    void OnPointerDown(PointerDownEvent& e);
    void OnPointerMove(PointerMoveEvent& e);
    void OnPointerUp(PointerUpEvent& e);
    void OnKeyDown(KeyDownEvent& e);
    void TakeValueAt(float localX);
    void PlaceDragger();

    T _low, _high, _value;
    std::shared_ptr<VisualElement> _tracker;
    std::shared_ptr<VisualElement> _dragger;
    int _draggingPointer = -1;
    Callback<PointerDownEvent> _onDown{this, &BaseSlider::OnPointerDown};
    Callback<PointerMoveEvent> _onMove{this, &BaseSlider::OnPointerMove};
    Callback<PointerUpEvent> _onUp{this, &BaseSlider::OnPointerUp};
    Callback<KeyDownEvent> _onKey{this, &BaseSlider::OnKeyDown};
    uint64_t _geometryListener = 0;
};

} // namespace Zenvar::UIElements
