/*
 * Keeps one feature flag in step with the session. The load subscribes to the session's begin and
 * end signals; the first sets the flag from the metadata it carries, the second clears it, and the
 * unload drops both subscriptions.
 */
#include "session/FeatureManager.h"

#include "platform/tasks/Tasks.h"
#include "protocol/generated/fbs.user_generated.h"

namespace Zenvar
{

Task<> FeatureManager::LoadAsync(AsyncContext)
{
    Signal<>::AddListener(_onBegin);
    Signal<>::AddListener(_onEnd);
    return Tasks::CompletedTask();
}

void FeatureManager::Unload()
{
    Signal<>::RemoveListener(_onBegin);
    Signal<>::RemoveListener(_onEnd);
}

void FeatureManager::SetFeatures(const fbs::user::UserSessionMetadata* metadata)
{
    // Cleared first, so that null metadata or an absent list does not carry over the previous
    // session's value.
    _hasLeaveRoomIndicatorsFeature = false;
    // The entry's kind is not looked at: there is only one.
    if (metadata && metadata->Features() && metadata->Features()->size() > 0)
        _hasLeaveRoomIndicatorsFeature = true;
}

void FeatureManager::OnSessionBegin(const Signals::SessionBegin& signal)
{
    SetFeatures(signal.UserSessionMetaData);
}

void FeatureManager::OnSessionEnd(const Signals::SessionEnd&)
{
    ResetFeatures();
}

} // namespace Zenvar
