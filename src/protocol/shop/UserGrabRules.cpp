/*
 * Decides whether a prize machine update replaces the one on screen, and writes the request that
 * sets a machine up. The setup request takes item offsets the caller has already created, which
 * must come from the same builder.
 */
#include "protocol/shop/UserGrabRules.h"

#include "protocol/shop/WishListRules.h"

namespace Zenvar::Protocol
{

bool UserGrabRules::Supersedes(const fbs::shop::UserGrab& update, const fbs::shop::UserGrab* shown)
{
    // An equal version is refused, so a repeated update changes nothing: with 7 shown, 7 is
    // dropped and 8 is taken.
    return shown == nullptr || update.Version() > shown->Version();
}

flatbuffers::Offset<fbs::networking::socket::shop::user_grab::SetUserGrabRequest>
UserGrabRules::BuildSetup(flatbuffers::FlatBufferBuilder& builder, const Setup& setup,
                          std::span<const flatbuffers::Offset<fbs::item::GameItem>> items)
{
    auto roomId = builder.CreateString(setup.RoomId);
    auto entityId = builder.CreateString(setup.EntityId);
    auto grabId = builder.CreateString(setup.GrabId.value_or(std::string{}));
    // The request field is a vector, so the single price is wrapped in a list of one.
    std::vector<flatbuffers::Offset<fbs::item::CurrencyCost>> cost{
        WishListRules::BuildCost(builder, setup.Cost)};
    auto costVector = builder.CreateVector(cost);
    std::vector<flatbuffers::Offset<fbs::shop::RarityProbabilityPair>> odds;
    odds.reserve(setup.Odds.size());
    for (const auto& [rarity, probability] : setup.Odds)
    {
        // Each pair is its own table and must be complete before the vector of their offsets is
        // started.
        odds.push_back(fbs::shop::CreateRarityProbabilityPair(builder, rarity, probability));
    }
    auto oddsVector = builder.CreateVector(odds);
    auto itemsVector = builder.CreateVector(items.data(), items.size());
    auto title = builder.CreateString(setup.Title);
    return fbs::networking::socket::shop::user_grab::CreateSetUserGrabRequest(
        builder, roomId, entityId, grabId, costVector, oddsVector, itemsVector, title);
}

} // namespace Zenvar::Protocol
