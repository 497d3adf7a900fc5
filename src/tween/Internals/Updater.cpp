/*
 * Drives the tweens from the engine's update calls: each of the three overrides passes its update
 * mode, with a scaled and an unscaled step, to TweenContext. Update also resets the shared maximum
 * priority, which LateUpdate reads back after its own tweens ran.
 */
#include "tween/Internals/Updater.h"

#include "platform/engine/Time.h"
#include "tween/Internals/TweenContext.h"
#include "tween/Tween.h"

#include <limits>

namespace Kiv::Tweening::Internals
{

using Zenvar::Engine::Time;

void Updater::ApplicationQuit()
{
    Tween::StopAll(false);
    TweenContext::DestroyUpdater();
}

void Updater::Update()
{
    TweenContext::SetMaxPriority(std::numeric_limits<int>::min());
    TweenContext::Update(UpdateMode::Default, Time::DeltaTime(), Time::UnscaledDeltaTime());
}

void Updater::FixedUpdate()
{
    // The unscaled fixed step is the fixed step as it would pass at a time scale of 1.
    float step = Time::FixedDeltaTime();
    float scale = Time::TimeScale();
    // A step of 0.02 at scale 0.5 gives 0.04; at scale 0 the step stays as it is, which avoids a
    // division by zero.
    float unscaled = scale > 0 ? step / scale : step;
    TweenContext::Update(UpdateMode::Fixed, step, unscaled);
}

void Updater::LateUpdate()
{
    TweenContext::Update(UpdateMode::Late, Time::DeltaTime(), Time::UnscaledDeltaTime());
    int priority = TweenContext::MaxPriority();
    if (TweenContext::IsAnyTweenAnimating() && priority != std::numeric_limits<int>::min())
        Tween::Frame().Raise(priority);
}

} // namespace Kiv::Tweening::Internals
