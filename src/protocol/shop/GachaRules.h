#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace Zenvar::Protocol
{

// How the shop reads a gacha and the reply to a spin, and what a spin request carries.
class GachaRules
{
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Item = fbs::item::GameItem;

    // The spin buttons a gacha offers.
    enum class SpinButtons
    {
        None,
        AdSpin,
        FreeSpin,
        GoldSpins,
        CurrencySpins,
    };

    struct AdSpinState
    {
        bool Available;
        uint32_t SpinsLeft;
        TimePoint NextRenewalAt;
    };

    // The result of a spin. A reply without its gacha still gives a result, without the gacha,
    // because the items and balances of the reply have been applied by then.
    struct SpinResult
    {
        const fbs::shop::Gacha* Gacha;
        const fbs::user::Wallet* Wallet;
        std::vector<const Item*> Rewards;
        std::vector<const fbs::networking::socket::shop::SpinGachaBonusReward*> BonusRewards;
        uint8_t Count;
        fbs::networking::socket::shop::FreeSpinType FreeSpinType;
    };

    // The reward groups the gacha screen shows one after another.
    struct RewardGroups
    {
        // Highest rarity first; items of one rarity keep the server's order.
        std::vector<const Item*> Standard;
        std::vector<const Item*> Progress;
        std::vector<const Item*> Kompu;
        std::vector<const Item*> LimitedTimeKompu;
    };

    // An ad spin when the gacha has one; else a free spin when any is left; else, with a price,
    // the gold buttons for a gold price without `ExclusiveGoldGrab` and the currency buttons otherwise.
    static SpinButtons ButtonsOf(const fbs::shop::Gacha& gacha);

    // The completion share reported with a spin: entries of `ItemsWon` per prize. A gacha without
    // prizes reports 0 rather than dividing by zero.
    static double CompletionShare(const fbs::shop::Gacha& gacha);

    // Which prizes are marked as won, one flag per prize: a prize is won when its item id is listed
    // in `ItemsWon`. Ids that no prize carries mark nothing.
    static std::vector<bool> WonFlagsOf(const fbs::shop::Gacha& gacha);

    static bool HasCompletionReward(const fbs::shop::Gacha& gacha);

    static AdSpinState AdSpinOf(const fbs::shop::GachaAdSpin& adSpin, TimePoint receivedAt);

    // Live while its start lies in the past and its end in the future, both compared strictly.
    static bool IsLive(const fbs::shop::GachaLimitedTimeKompu& offer, TimePoint receivedAt, TimePoint now);

    static SpinResult ResultOf(const fbs::networking::socket::shop::SpinGachaResponseV2& reply, uint8_t count,
                               fbs::networking::socket::shop::FreeSpinType freeSpinType);

    // Every reward in the order the shop adds them: the spin's rewards, then each bonus group's.
    static std::vector<const Item*>
    AllRewards(const fbs::networking::socket::shop::SpinGachaResponseV2& reply);

    static RewardGroups GroupsOf(const fbs::networking::socket::shop::SpinGachaResponseV2& reply,
                                 const std::function<int(const Item&)>& rarityOf);

    // A spin request: `Id` and `Count`, `FreeSpinType` for a free spin, `SpinType` always `Default`.
    // The count travels in one byte; a count that does not fit is refused instead of being cut.
    static flatbuffers::Offset<fbs::networking::socket::shop::SpinGachaRequestV2>
    BuildSpinRequest(flatbuffers::FlatBufferBuilder& builder, std::string_view gachaId,
                     fbs::networking::socket::shop::FreeSpinType freeSpinType, int count);
};

} // namespace Zenvar::Protocol
