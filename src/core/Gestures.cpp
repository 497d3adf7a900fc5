/*
 * Implements the concrete gestures. Each Update looks at the phase and the touches and answers
 * Possible to wait, Ignore to give up until the next start, or Recognized after sending its event.
 * Press, tap and swipe decide when the finger lifts, a long press succeeds while it is still down,
 * and the finger count only reports changes. None of them returns Tracking.
 */
#include "core/FingerCountGesture.h"
#include "core/GestureEvents.h"
#include "core/LongPressGesture.h"
#include "core/PressGesture.h"
#include "core/SwipeGesture.h"
#include "core/TapGesture.h"

#include <cmath>

namespace Zenvar
{

using Engine::TouchPhase;

// Neither time nor distance matters here, only that the finger lifts over the element and the
// element is enabled. This is what sets it apart from a tap.
GestureState PressGesture::Update(GestureUpdatePhase, Touch* primary, TouchManager::TouchSegment touches)
{
    if (!primary || touches.size() >= 2)
        return GestureState::Ignore;
    if (primary->Phase() == TouchPhase::Began)
        SetStartFrame(CurrentFrame());
    if (primary->Phase() != TouchPhase::Ended)
        return GestureState::Possible;
    auto* element = Target();
    // The touch position is in panel space, so it is converted before the hit test.
    if (!element || !element->ContainsPoint(element->WorldToLocal(primary->Position())) ||
        !element->EnabledInHierarchy())
        return GestureState::Ignore;
    auto e = PressEvent::GetPooled();
    e->Position = touches[0]->Position();
    Send(*e);
    return GestureState::Recognized;
}

GestureState TapGesture::Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches)
{
    if (!primary || touches.size() >= 2)
        return GestureState::Ignore;
    // The Began step sets the start values and then goes through the same tests as later steps,
    // with a distance of zero.
    if (phase == GestureUpdatePhase::Began)
    {
        _start = primary->Position();
        _startTime = static_cast<float>(Now());
        SetStartFrame(CurrentFrame());
    }
    // Reaching the limit already fails, for the distance and for the time below.
    if ((primary->Position() - _start).Magnitude() >= CancelThreshold)
        return GestureState::Ignore;
    if (static_cast<float>(Now()) - _startTime >= DurationThreshold)
        return GestureState::Ignore;
    if (primary->Phase() != TouchPhase::Ended)
        return GestureState::Possible;
    auto e = TapEvent::GetPooled();
    e->Position = touches[0]->Position();
    e->StartFrame = StartFrame();
    Send(*e);
    return GestureState::Recognized;
}

// Fraction of the required hold: half of DurationThreshold gives 0.5. It is not clamped, so a
// failure noticed late can report more than 1.
float LongPressGesture::Progress() const
{
    return static_cast<float>((Now() - _startTime) / DurationThreshold);
}

void LongPressGesture::SendFailure(FailReason reason)
{
    auto e = LongPressFailedEvent::GetPooled();
    e->Position = _lastPosition;
    e->Progress = Progress();
    e->StartTime = _startTime;
    e->StartFrame = StartFrame();
    e->FailReason = reason;
    Send(*e);
}

GestureState LongPressGesture::Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches)
{
    // Began only records the start and announces the press; the limits are tested from the next
    // step on.
    if (phase == GestureUpdatePhase::Began)
    {
        if (!primary)
            return GestureState::Ignore;
        _startTime = Now();
        SetStartFrame(CurrentFrame());
        _startPosition = _lastPosition = primary->Position();
        auto e = LongPressBeganEvent::GetPooled();
        e->Position = _startPosition;
        e->SuccessDuration = DurationThreshold;
        Send(*e);
        return GestureState::Possible;
    }
    // Comes before the duration test, so success is possible only in an Update step with the
    // finger still down.
    if (phase == GestureUpdatePhase::Ended || !primary)
    {
        SendFailure(FailReason::TooShort);
        return GestureState::Ignore;
    }
    if (touches.size() >= 2)
    {
        SendFailure(FailReason::TooManyTouches);
        return GestureState::Ignore;
    }
    if ((primary->Position() - _startPosition).Magnitude() >= CancelThreshold)
    {
        SendFailure(FailReason::TooFarFromStart);
        return GestureState::Ignore;
    }
    // Stored only after the checks, so that a failure reports the last accepted position.
    _lastPosition = primary->Position();
    if (Now() - _startTime < DurationThreshold)
    {
        auto e = LongPressPossibleEvent::GetPooled();
        e->Position = _lastPosition;
        e->Progress = Progress();
        e->StartTime = _startTime;
        Send(*e);
        return GestureState::Possible;
    }
    auto e = LongPressSuccessEvent::GetPooled();
    e->Position = touches[0]->Position();
    Send(*e);
    return GestureState::Recognized;
}

// Reached through CancelGestures, which calls it only while the press is undecided.
void LongPressGesture::Cancel() { SendFailure(FailReason::Untracked); }

// Clears the velocity too, so that one swipe cannot be judged by the speed of the one before.
void SwipeGesture::Reset()
{
    Gesture::Reset();
    _lastVelocity = {};
}

GestureState SwipeGesture::Update(GestureUpdatePhase phase, Touch*, TouchManager::TouchSegment touches)
{
    // Judged by the velocity saved in the last step before the lift; the touches of this step are
    // not read.
    if (phase == GestureUpdatePhase::Ended)
    {
        // d is the speed along the wanted direction and across the speed at right angles to it. Y
        // grows downwards, so Up negates it.
        float d = 0, across = 0;
        switch (_direction)
        {
        case Direction::Left: d = -_lastVelocity.x; across = _lastVelocity.y; break;
        case Direction::Right: d = _lastVelocity.x; across = _lastVelocity.y; break;
        case Direction::Up: d = -_lastVelocity.y; across = _lastVelocity.x; break;
        case Direction::Down: d = _lastVelocity.y; across = _lastVelocity.x; break;
        }
        // For Left, a velocity of (-900, 300) gives d = 900 and across = 300, which passes if the
        // minimum is 900 or less. An exact diagonal such as (-500, 500) fails, since 500 is not
        // greater than 500.
        if (d >= _minVelocity && d > std::fabs(across))
        {
            auto e = SwipeEvent::GetPooled();
            e->Velocity = d;
            e->Direction = _direction;
            Send(*e);
            return GestureState::Recognized;
        }
        return GestureState::Ignore;
    }
    if (phase == GestureUpdatePhase::Began)
        SetStartFrame(CurrentFrame());
    // A second finger rules the swipe out until the next start, even if it lifts again.
    if (touches.size() != 1)
        return GestureState::Ignore;
    _lastVelocity = touches[0]->Velocity();
    return GestureState::Possible;
}

// Never returns Recognized, so it does not end the round or hold back the gestures after it in the
// chain.
GestureState FingerCountGesture::Update(GestureUpdatePhase, Touch*, TouchManager::TouchSegment touches)
{
    const auto n = static_cast<int32_t>(touches.size());
    // Events are sent only on a change. With two fingers required, counts of 1, 2, 2, 3 send Begin
    // at the first 2 and End at 3.
    if (n == _lastCount)
        return GestureState::Possible;
    if (n == _requiredCount)
    {
        SetStartFrame(CurrentFrame());
        auto e = FingerCountBegin::GetPooled();
        e->Count = _requiredCount;
        Send(*e);
    }
    else if (_lastCount == _requiredCount)
    {
        auto e = FingerCountEnd::GetPooled();
        e->Count = _requiredCount;
        Send(*e);
    }
    _lastCount = n;
    return GestureState::Possible;
}

} // namespace Zenvar
