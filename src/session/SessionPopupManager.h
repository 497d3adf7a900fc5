#pragma once

#include "core/CoroutineTimer.h"
#include "core/IModule.h"
#include "core/Module.h"
#include "session/SalePopupSignals.h"
#include "session/SessionSignals.h"

#include <memory>

namespace Zenvar
{

// Shows the announced in-app-purchase sale once, a configured delay after the
// session has begun and the sale has been announced. The popup comes at most once
// per load of the module, whatever the number of sessions; a later announcement
// only replaces the sale.
class SessionPopupManager final : public Module<SessionPopupManager>, public IModule
{
public:
    // The delay of the module asset, in seconds.
    int DelayInSeconds() const { return _delayInSeconds; }
    void SetDelayInSeconds(int seconds) { _delayInSeconds = seconds; }

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    void OnSessionBegin(const Signals::SessionBegin& signal);
    void OnShowSalePopup(const Signals::ShowSalePopup& signal);
    void OnDelayTimeout();
    void StartTimerIfNeeded();

    int _delayInSeconds = 0;
    std::shared_ptr<const fbs::shop::IAPSaleV2> _sale;
    bool _roomLoaded = false;
    std::unique_ptr<CoroutineTimer> _timer;
    SignalDelegate<Signals::SessionBegin> _onSessionBegin{this, &SessionPopupManager::OnSessionBegin};
    SignalDelegate<Signals::ShowSalePopup> _onShowSalePopup{this, &SessionPopupManager::OnShowSalePopup};
};

} // namespace Zenvar
