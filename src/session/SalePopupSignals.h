#pragma once

#include "core/Signal.h"
#include "protocol/SchemaTypes.h"

#include <memory>

namespace Zenvar::Signals
{

// The shop offers a sale; the session popups show it once, after a delay.
struct ShowSalePopup : ISignal
{
    explicit ShowSalePopup(std::shared_ptr<const fbs::shop::IAPSaleV2> sale) : Sale(std::move(sale)) {}
    std::shared_ptr<const fbs::shop::IAPSaleV2> Sale;
};

// The shop screens open the sale popup.
struct ShowSalePopupUI : ISignal
{
    ShowSalePopupUI(std::shared_ptr<const fbs::shop::IAPSaleV2> sale, bool isFromHudHead)
        : Sale(std::move(sale)), IsFromHudHead(isFromHudHead)
    {
    }
    std::shared_ptr<const fbs::shop::IAPSaleV2> Sale;
    bool IsFromHudHead;
};

} // namespace Zenvar::Signals
