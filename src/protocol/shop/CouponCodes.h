#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"

#include <optional>
#include <string>
#include <string_view>

namespace Zenvar::Protocol
{

// How the promo-code screen and the promo-code app command read the reply to a redeemed code.
// A code is a secret of the player's: it never reaches the log in the clear.
class CouponCodes
{
public:
    enum class ScreenOutcome
    {
        // The rewards are added and shown.
        Redeemed,
        Failed,
        AlreadyRedeemed,
        Expired,
        NotEligible,
        // A code the screen does not know shows nothing.
        Nothing,
    };

    static ScreenOutcome
    ScreenOutcomeOf(const fbs::networking::socket::shop::RedeemCouponCodeResponse& reply);

    // The text key the screen shows for an outcome; none for `Redeemed` and `Nothing`.
    static std::optional<std::string_view> TextKeyOf(ScreenOutcome outcome);

    // The app command grants the rewards of a success table whatever the code says.
    static const fbs::networking::socket::shop::RedeemCouponCodeSuccessResponse*
    CommandRewardsOf(const fbs::networking::socket::shop::RedeemCouponCodeResponse& reply)
    {
        return reply.Success();
    }

    // "Promo Code <code> redeem failed, server responded with <name of Code>", with the code masked.
    static std::string FailureLogLine(std::string_view code,
                                      const fbs::networking::socket::shop::RedeemCouponCodeResponse& reply);

    // Writes the app command's failure line.
    static void LogCommandFailure(std::string_view code,
                                  const fbs::networking::socket::shop::RedeemCouponCodeResponse& reply);

    // What the log shows in place of a code.
    static std::string Masked(std::string_view code);
};

} // namespace Zenvar::Protocol
