/*
 * Two signals, in either order, each store their half of the start condition and then try to start
 * the one timer. Its first tick sends the popup signal with whichever sale is stored by then, so a
 * sale replaced during the delay is the one shown.
 */
#include "session/SessionPopupManager.h"

namespace Zenvar
{

Task<> SessionPopupManager::LoadAsync(AsyncContext)
{
    Signal<>::AddListener(_onSessionBegin);
    Signal<>::AddListener(_onShowSalePopup);
    co_return;
}

void SessionPopupManager::Unload()
{
    Signal<>::RemoveListener(_onSessionBegin);
    Signal<>::RemoveListener(_onShowSalePopup);
}

void SessionPopupManager::OnSessionBegin(const Signals::SessionBegin&)
{
    _roomLoaded = true;
    StartTimerIfNeeded();
}

void SessionPopupManager::OnShowSalePopup(const Signals::ShowSalePopup& signal)
{
    _sale = signal.Sale;
    StartTimerIfNeeded();
}

void SessionPopupManager::StartTimerIfNeeded()
{
    // Only the later of the two signals gets past this check. A timer that exists, running or
    // already stopped, blocks every further start.
    if (!_roomLoaded || !_sale || _timer)
        return;
    _timer = std::make_unique<CoroutineTimer>(static_cast<float>(_delayInSeconds));
    _timer->AddOnTick(CoroutineTimer::TickHandler(this, &SessionPopupManager::OnDelayTimeout));
    _timer->Start();
}

void SessionPopupManager::OnDelayTimeout()
{
    // The timer is kept: no further popup is scheduled while the module stays loaded.
    _timer->Stop();
    Signal<>::Dispatch(Signals::ShowSalePopupUI(_sale, false));
}

} // namespace Zenvar
