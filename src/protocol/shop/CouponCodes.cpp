/*
 * Maps the reply to a redeemed promo code onto a screen outcome and its text key, and builds the
 * log line for a failed redeem. The screen path runs from ScreenOutcomeOf to TextKeyOf; the log
 * path runs through FailureLogLine, which masks the code before it joins the text.
 */
#include "protocol/shop/CouponCodes.h"

#include "platform/engine/Debug.h"

namespace Zenvar::Protocol
{

namespace
{
namespace shop = fbs::networking::socket::shop;
} // namespace

CouponCodes::ScreenOutcome CouponCodes::ScreenOutcomeOf(const shop::RedeemCouponCodeResponse& reply)
{
    switch (reply.Code())
    {
    case shop::RedeemCouponCodeResponseCode::Success:
        // The Success code alone is not enough: without the success table there are no rewards to
        // show, so the outcome is Failed.
        return reply.Success() != nullptr ? ScreenOutcome::Redeemed : ScreenOutcome::Failed;
    case shop::RedeemCouponCodeResponseCode::AlreadyRedeemed:
        return ScreenOutcome::AlreadyRedeemed;
    case shop::RedeemCouponCodeResponseCode::Expired:
        return ScreenOutcome::Expired;
    case shop::RedeemCouponCodeResponseCode::NotEligible:
        return ScreenOutcome::NotEligible;
    default:
        return ScreenOutcome::Nothing;
    }
}

std::optional<std::string_view> CouponCodes::TextKeyOf(ScreenOutcome outcome)
{
    switch (outcome)
    {
    case ScreenOutcome::Failed:
        return "promo_code_failed";
    case ScreenOutcome::AlreadyRedeemed:
        return "promo_code_already_redeemed";
    case ScreenOutcome::Expired:
        return "promo_code_expired";
    case ScreenOutcome::NotEligible:
        return "promo_code_not_eligible";
    default:
        return std::nullopt;
    }
}

std::string CouponCodes::Masked(std::string_view code)
{
    // Neither the characters nor the length of the code: a fixed mark.
    return code.empty() ? std::string("<none>") : std::string("<hidden>");
}

std::string CouponCodes::FailureLogLine(std::string_view code, const shop::RedeemCouponCodeResponse& reply)
{
    const char* name = shop::EnumNameRedeemCouponCodeResponseCode(reply.Code());
    // The generated lookup gives an empty name for a value outside the enum. The number then takes
    // its place, so an unnamed value of 200 is logged as "200".
    std::string codeName =
        name != nullptr && *name != '\0' ? name : std::to_string(static_cast<int>(reply.Code()));
    return "Promo Code " + Masked(code) + " redeem failed, server responded with " + codeName;
}

void CouponCodes::LogCommandFailure(std::string_view code, const shop::RedeemCouponCodeResponse& reply)
{
    Engine::Debug::Log(FailureLogLine(code, reply));
}

} // namespace Zenvar::Protocol
