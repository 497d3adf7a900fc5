#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "core/Signal.h"
#include "session/SessionSignals.h"

namespace Zenvar
{

// The feature switches the server sends for the signed-in user.
class FeatureManager final : public Module<FeatureManager>, public IModule
{
public:
    bool HasLeaveRoomIndicatorsFeature() const { return _hasLeaveRoomIndicatorsFeature; }
    void SetHasLeaveRoomIndicatorsFeature(bool value) { _hasLeaveRoomIndicatorsFeature = value; }

    // Any entry of the metadata's feature list turns the flag on; none leaves it off.
    void SetFeatures(const fbs::user::UserSessionMetadata* metadata);
    void ResetFeatures() { _hasLeaveRoomIndicatorsFeature = false; }

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;
    void OnSessionBegin(const Signals::SessionBegin& signal);
    void OnSessionEnd(const Signals::SessionEnd& signal);

    bool _hasLeaveRoomIndicatorsFeature = false;
    SignalDelegate<Signals::SessionBegin> _onBegin{this, &FeatureManager::OnSessionBegin};
    SignalDelegate<Signals::SessionEnd> _onEnd{this, &FeatureManager::OnSessionEnd};
};

} // namespace Zenvar
