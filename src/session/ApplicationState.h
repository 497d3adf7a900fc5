#pragma once

#include "core/Signal.h"

#include <cstdint>

namespace Zenvar
{

// The application's state as the platform reports it.
enum class NativeApplicationState : int32_t
{
    Unknown = 0,
    Active = 1,
    Inactive = 2,
    Foreground = 3,
    Background = 4,
};

const char* ToString(NativeApplicationState state);

// A video-ad service of the configured offerwalls, as far as the session asks.
class IVideoAdService
{
public:
    virtual ~IVideoAdService() = default;
    // True while a video ad is on screen. Read from the session's reader thread.
    virtual bool IsShowingAd() const = 0;
};

// The purchase manager, as far as the session asks; registered as a module interface.
class IPurchaseProgress
{
public:
    virtual ~IPurchaseProgress() = default;
    // True while a store purchase is under way. Read from the session's reader thread.
    virtual bool IsPurchaseInProgress() const = 0;
};

namespace Signals
{

// The platform reported a new native state.
struct NativeApplicationStateChanged : ISignal
{
    explicit NativeApplicationStateChanged(NativeApplicationState state) : State(state) {}
    NativeApplicationState State;
};

} // namespace Signals

} // namespace Zenvar
