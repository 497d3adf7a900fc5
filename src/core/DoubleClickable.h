#pragma once

#include "core/AsyncContext.h"
#include "core/GestureEvents.h"
#include "core/GestureRecognizer.h"
#include "platform/uielements/Manipulator.h"

#include <memory>

namespace Zenvar
{

// Tells single from double clicks on its element: a second press within the delay is
// a double click (and that press goes no further); a press not followed by another
// within the delay is a single click, sent when the delay has passed.
class DoubleClickable final : public UIElements::Manipulator
{
public:
    explicit DoubleClickable(double maxDelay);
    ~DoubleClickable() override;

protected:
    void RegisterCallbacksOnTarget() override;
    void UnregisterCallbacksFromTarget() override;

private:
    void OnPress(PressEvent& e);
    template <class T> void SendClick();

    std::shared_ptr<GestureRecognizer> _pressGesture;
    double _lastClickTime;
    double _maxDelay;
    AsyncContext _singleClickContext;
    UIElements::CallbackEventHandler::Callback<PressEvent> _onPress;
    // Lets a pending single click find out that this object has gone.
    std::shared_ptr<DoubleClickable*> _self;
};

} // namespace Zenvar
