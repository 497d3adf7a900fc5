/*
 * Defines the messages by which gestures report to the UI. A gesture takes a pooled instance,
 * fills its fields and passes it to Gesture::Send; Reset puts the fields back to their initial
 * values so that no data carries over to the next use. A long press sends Began, then Possible
 * while it is held, and then Failed or Success. A recognizer that the manager forgets in mid-press
 * sends neither of these last two.
 */
#pragma once

#include "platform/engine/Vector2.h"
#include "platform/uielements/EventBase.h"

#include <cstdint>

namespace Zenvar
{

// The UI events that gestures send to their recognizer's element. Positions are in
// UI points; times in seconds since start-up. They propagate like other UI events.
template <class T> class GestureEvent : public UIElements::PooledEvent<T>
{
protected:
    GestureEvent() : UIElements::PooledEvent<T>(true, true) {}
};

class PressEvent final : public GestureEvent<PressEvent>
{
public:
    Engine::Vector2 Position;
    void Reset() { Position = {}; }
};

class TapEvent final : public GestureEvent<TapEvent>
{
public:
    Engine::Vector2 Position;
    // Frame of the gesture's first step, not the frame in which the finger lifted.
    int32_t StartFrame = 0;
    void Reset()
    {
        Position = {};
        StartFrame = 0;
    }
};

class LongPressBeganEvent final : public GestureEvent<LongPressBeganEvent>
{
public:
    Engine::Vector2 Position;
    double StartTime = 0; // not filled
    // How long the press must be held; Progress in the later events is measured against it.
    float SuccessDuration = 0;
    void Reset()
    {
        Position = {};
        StartTime = 0;
        SuccessDuration = 0;
    }
};

class LongPressPossibleEvent final : public GestureEvent<LongPressPossibleEvent>
{
public:
    Engine::Vector2 Position;
    double StartTime = 0;
    float Progress = 0;
    void Reset()
    {
        Position = {};
        StartTime = 0;
        Progress = 0;
    }
};

// LongPressGesture::Update tests a lift first, then the touch count, then the distance, so a press
// that breaks several rules at once reports the first of these. Untracked comes from Cancel
// instead, when another gesture wins.
enum class LongPressFailReason : int32_t
{
    TooManyTouches = 0,
    TooFarFromStart = 1,
    TooShort = 2,
    Untracked = 3,
};

class LongPressFailedEvent final : public GestureEvent<LongPressFailedEvent>
{
public:
    // The last position that passed the checks, so for TooFarFromStart it is not the point that
    // broke the limit.
    Engine::Vector2 Position;
    double StartTime = 0;
    float Progress = 0;
    int32_t StartFrame = 0;
    LongPressFailReason FailReason = LongPressFailReason::TooManyTouches;
    void Reset()
    {
        Position = {};
        StartTime = 0;
        Progress = 0;
        StartFrame = 0;
        FailReason = LongPressFailReason::TooManyTouches;
    }
};

class LongPressSuccessEvent final : public GestureEvent<LongPressSuccessEvent>
{
public:
    Engine::Vector2 Position;
    void Reset() { Position = {}; }
};

enum class SwipeDirection : int32_t
{
    Left = 0,
    Right = 1,
    Up = 2,
    Down = 3,
};

class SwipeEvent final : public GestureEvent<SwipeEvent>
{
public:
    // Speed along Direction, with the sign already turned: a leftward x velocity of -900 is
    // reported as 900.
    float Velocity = 0;
    SwipeDirection Direction = SwipeDirection::Left;
    void Reset()
    {
        Velocity = 0;
        Direction = SwipeDirection::Left;
    }
};

class FingerCountBegin final : public GestureEvent<FingerCountBegin>
{
public:
    int32_t Count = 0;
    void Reset() { Count = 0; }
};

class FingerCountEnd final : public GestureEvent<FingerCountEnd>
{
public:
    // The count that was just left, not the new number of fingers.
    int32_t Count = 0;
    void Reset() { Count = 0; }
};

class SingleClickEvent final : public GestureEvent<SingleClickEvent>
{
};

class DoubleClickEvent final : public GestureEvent<DoubleClickEvent>
{
};

} // namespace Zenvar
