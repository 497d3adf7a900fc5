#include "tween/Internals/Updater.h"

#include "core/PlayerLoopUtility.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Time.h"
#include "tween/Internals/TweenContext.h"
#include "tween/Tween.h"

#include <limits>

namespace Kiv::Tweening::Internals
{

using Zenvar::PlayerLoopUtility;
using Zenvar::Engine::PlayerLoop;
using Zenvar::Engine::Time;

Updater::Updater()
    : _update(&Updater::OnUpdate), _fixedUpdate(&Updater::OnFixedUpdate), _lateUpdate(&Updater::OnLateUpdate)
{
    PlayerLoopUtility::Add(PlayerLoop::FixedUpdate, Name, _fixedUpdate);
    PlayerLoopUtility::Add(PlayerLoop::Update, Name, _update);
    PlayerLoopUtility::Add(PlayerLoop::PreLateUpdate, Name, _lateUpdate);
}

Updater::~Updater()
{
    PlayerLoopUtility::Remove(_fixedUpdate);
    PlayerLoopUtility::Remove(_update);
    PlayerLoopUtility::Remove(_lateUpdate);
}

void Updater::ApplicationQuit()
{
    Tween::StopAll(false);
    TweenContext::DestroyUpdater();
}

void Updater::OnUpdate()
{
    TweenContext::SetMaxPriority(std::numeric_limits<int>::min());
    TweenContext::Update(UpdateMode::Default, Time::DeltaTime(), Time::UnscaledDeltaTime());
}

void Updater::OnFixedUpdate()
{
    // The unscaled fixed step is the fixed step as it would pass at a time scale of 1.
    float step = Time::FixedDeltaTime();
    float scale = Time::TimeScale();
    float unscaled = scale > 0 ? step / scale : step;
    TweenContext::Update(UpdateMode::Fixed, step, unscaled);
}

void Updater::OnLateUpdate()
{
    TweenContext::Update(UpdateMode::Late, Time::DeltaTime(), Time::UnscaledDeltaTime());
    int priority = TweenContext::MaxPriority();
    if (TweenContext::IsAnyTweenAnimating() && priority != std::numeric_limits<int>::min())
        Tween::Frame().Raise(priority);
}

} // namespace Kiv::Tweening::Internals
