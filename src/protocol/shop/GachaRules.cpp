/*
 * Reads gacha tables and spin replies for the shop and builds the spin request. The functions
 * share no state, and times in the tables are seconds counted from the caller's receivedAt.
 * ResultOf, AllRewards and GroupsOf walk the same reply but return its bonus groups whole,
 * flattened into one list, or split by type. The pointers they return lead into the received
 * buffer, which must outlive them.
 */
#include "protocol/shop/GachaRules.h"

#include "platform/base/Exceptions.h"

#include <algorithm>

namespace Zenvar::Protocol
{

namespace
{
namespace shop = fbs::networking::socket::shop;

void Append(std::vector<const GachaRules::Item*>& items,
            const flatbuffers::Vector<flatbuffers::Offset<GachaRules::Item>>* source)
{
    // An absent vector adds nothing, and null entries are skipped, so callers may dereference
    // every collected pointer.
    if (source == nullptr)
    {
        return;
    }
    for (const auto* item : *source)
    {
        if (item != nullptr)
        {
            items.push_back(item);
        }
    }
}
} // namespace

GachaRules::SpinButtons GachaRules::ButtonsOf(const fbs::shop::Gacha& gacha)
{
    // The order of these checks is the priority. The presence of an ad spin decides by itself,
    // even when its spins for the period are used up; AdSpinOf tells whether one is left.
    if (gacha.AdSpin() != nullptr)
    {
        return SpinButtons::AdSpin;
    }
    if (gacha.NumFreeSpins() > 0)
    {
        return SpinButtons::FreeSpin;
    }
    if (gacha.Cost() == nullptr)
    {
        return SpinButtons::None;
    }
    if (gacha.Cost()->Type() == fbs::item::CurrencyType::Gold && !gacha.ExclusiveGoldGrab())
    {
        return SpinButtons::GoldSpins;
    }
    return SpinButtons::CurrencySpins;
}

double GachaRules::CompletionShare(const fbs::shop::Gacha& gacha)
{
    size_t prizes = gacha.Rewards() == nullptr ? 0 : gacha.Rewards()->size();
    if (prizes == 0)
    {
        return 0.0;
    }
    size_t won = gacha.ItemsWon() == nullptr ? 0 : gacha.ItemsWon()->size();
    // Entries are counted without matching them to prizes: 3 entries against 12 prizes give 0.25.
    // WonFlagsOf does the matching by id.
    return static_cast<double>(won) / static_cast<double>(prizes);
}

std::vector<bool> GachaRules::WonFlagsOf(const fbs::shop::Gacha& gacha)
{
    std::vector<bool> won;
    if (gacha.Rewards() == nullptr)
    {
        return won;
    }
    won.reserve(gacha.Rewards()->size());
    for (const auto* prize : *gacha.Rewards())
    {
        // A prize that is null or has no id still gets a flag, false, so that flag i belongs to
        // prize i.
        bool listed = false;
        if (prize != nullptr && prize->Id() != nullptr && gacha.ItemsWon() != nullptr)
        {
            auto id = prize->Id()->string_view();
            listed = std::any_of(gacha.ItemsWon()->begin(), gacha.ItemsWon()->end(),
                                 [&](const flatbuffers::String* entry)
                                 { return entry != nullptr && entry->string_view() == id; });
        }
        won.push_back(listed);
    }
    return won;
}

bool GachaRules::HasCompletionReward(const fbs::shop::Gacha& gacha)
{
    return gacha.KompuRewards() != nullptr && gacha.KompuRewards()->size() > 0;
}

GachaRules::AdSpinState GachaRules::AdSpinOf(const fbs::shop::GachaAdSpin& adSpin, TimePoint receivedAt)
{
    bool available = adSpin.UsedSpinsInPeriod() < adSpin.MaxSpinsInPeriod();
    // SpinsLeft is unsigned, so the difference is taken only while fewer spins are used than
    // allowed: 1 used of 3 leaves 2, and 3 of 3 gives 0 and not available.
    return AdSpinState{available, available ? adSpin.MaxSpinsInPeriod() - adSpin.UsedSpinsInPeriod() : 0,
                       receivedAt + std::chrono::seconds{adSpin.NextRenewalPeriodIn()}};
}

bool GachaRules::IsLive(const fbs::shop::GachaLimitedTimeKompu& offer, TimePoint receivedAt, TimePoint now)
{
    auto startsAt = receivedAt + std::chrono::seconds{offer.StartsIn()};
    auto endsAt = receivedAt + std::chrono::seconds{offer.ExpiresIn()};
    // With StartsIn 10 and ExpiresIn 70, the offer is live 11 seconds after receivedAt, but not at
    // exactly 10 or 70.
    return startsAt < now && now < endsAt;
}

GachaRules::SpinResult GachaRules::ResultOf(const shop::SpinGachaResponseV2& reply, uint8_t count,
                                            shop::FreeSpinType freeSpinType)
{
    SpinResult result{reply.Gacha(), reply.Wallet(), {}, {}, count, freeSpinType};
    Append(result.Rewards, reply.Rewards());
    if (const auto* bonus = reply.BonusRewards())
    {
        for (const auto* group : *bonus)
        {
            if (group != nullptr)
            {
                // The group itself is kept, not its items, so its type stays readable from the
                // result.
                result.BonusRewards.push_back(group);
            }
        }
    }
    return result;
}

std::vector<const GachaRules::Item*> GachaRules::AllRewards(const shop::SpinGachaResponseV2& reply)
{
    std::vector<const Item*> items;
    Append(items, reply.Rewards());
    if (const auto* bonus = reply.BonusRewards())
    {
        for (const auto* group : *bonus)
        {
            if (group != nullptr)
            {
                Append(items, group->Rewards());
            }
        }
    }
    return items;
}

GachaRules::RewardGroups GachaRules::GroupsOf(const shop::SpinGachaResponseV2& reply,
                                              const std::function<int(const Item&)>& rarityOf)
{
    RewardGroups groups;
    Append(groups.Standard, reply.Rewards());
    // The greater-than comparison puts high rarities first: 1, 3, 2 becomes 3, 2, 1. The sort
    // calls rarityOf repeatedly, so it must return the same value for the same item throughout.
    // Only this list is sorted; the bonus lists keep reply order.
    std::stable_sort(groups.Standard.begin(), groups.Standard.end(),
                     [&](const Item* a, const Item* b) { return rarityOf(*a) > rarityOf(*b); });
    if (const auto* bonus = reply.BonusRewards())
    {
        for (const auto* group : *bonus)
        {
            if (group == nullptr)
            {
                continue;
            }
            // Several groups of one type run together into one list. A group of another type is
            // left out here, though AllRewards still returns its items.
            switch (group->Type())
            {
            case shop::GachaBonusRewardType::Progress:
                Append(groups.Progress, group->Rewards());
                break;
            case shop::GachaBonusRewardType::Kompu:
                Append(groups.Kompu, group->Rewards());
                break;
            case shop::GachaBonusRewardType::LimitedTimeKompu:
                Append(groups.LimitedTimeKompu, group->Rewards());
                break;
            default:
                break;
            }
        }
    }
    return groups;
}

flatbuffers::Offset<shop::SpinGachaRequestV2>
GachaRules::BuildSpinRequest(flatbuffers::FlatBufferBuilder& builder, std::string_view gachaId,
                             shop::FreeSpinType freeSpinType, int count)
{
    // Checked before anything is written to the builder. Without it the cast below would turn 256
    // into 0 and -1 into 255; a count of 0 is accepted.
    if (count < 0 || count > UINT8_MAX)
    {
        throw ArgumentOutOfRangeException("A spin count of " + std::to_string(count) +
                                          " does not fit in the request's byte.");
    }
    auto id = builder.CreateString(gachaId);
    return shop::CreateSpinGachaRequestV2(builder, id, freeSpinType, shop::GachaSpinType::Default,
                                          static_cast<uint8_t>(count));
}

} // namespace Zenvar::Protocol
