#pragma once

#include "protocol/generated/fbs.networking.socket.events_generated.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Protocol
{

// How the style challenge's voting stage reads a pair of entries and the outcome of a vote.
class StyleJudging
{
public:
    static constexpr std::string_view MagicGlassesId = "magic_glasses";

    struct Shares
    {
        int A;
        int B;
    };

    struct Contestant
    {
        uint32_t EntryId;
        const fbs::clothing::ClothingEntityList* Outfit;
        std::optional<std::array<float, 3>> StartPos;
        std::optional<std::array<float, 3>> EndPos;
    };

    // The outcome of a vote. The reply's rewards and wallet are applied before the result is read,
    // so parts the reply leaves out are left out of the result instead of failing the vote.
    struct JudgeResult
    {
        std::string PreviousUsernameA;
        std::string PreviousUsernameB;
        Shares PreviousShares;
        int64_t TicketsWon;
        int64_t Tickets;
        int32_t RanksAdvanced;
        int32_t Rank;
        int32_t Combo;
        std::vector<const fbs::item::GameItem*> ActionRewards;
        std::optional<Contestant> ContestantA;
        std::optional<Contestant> ContestantB;
        bool ContestantAIsWinner;
        const fbs::events::EventWallet* EventWallet;
        uint32_t CurrentBaseTickets;
    };

    // A's share is A / (A + B) times 100, rounded to the nearest whole number with halves to even,
    // and B's is 100 minus that; an exact 50 shows 51 for the winner. Negative figures count as 0,
    // and two figures of 0 split evenly.
    static Shares SharesOf(int32_t pctA, int32_t pctB, bool aIsWinner);

    static Contestant ContestantOf(const fbs::events::style::StyleContestant& contestant);

    static JudgeResult
    ResultOf(const fbs::networking::socket::events::style::JudgeContestantsResponse& reply);
};

} // namespace Zenvar::Protocol
