/*
 * Supplies what concrete gestures share: finding the element through the recognizer, the reset,
 * the clocks and an update that stays undecided.
 */
#include "core/Gesture.h"

#include "core/GestureRecognizer.h"
#include "platform/engine/Time.h"

namespace Zenvar
{

UIElements::VisualElement* Gesture::Target() const { return _recognizer ? _recognizer->Target() : nullptr; }

// Overrides must call this, or an old Ignore would keep the gesture skipped.
void Gesture::Reset()
{
    _startFrame = 0;
    _state = GestureState::Possible;
}

GestureState Gesture::Update(GestureUpdatePhase, Touch*, TouchManager::TouchSegment) { return GestureState::Possible; }

int32_t Gesture::CurrentFrame() { return Engine::Time::FrameCount(); }

double Gesture::Now() { return Engine::Time::RealtimeSinceStartup(); }

} // namespace Zenvar
