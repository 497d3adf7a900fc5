/*
 * Converts a vote reply into the values the voting stage shows, with percentages that add up to
 * 100. Names and positions are copied, but outfits, reward items and the wallet stay pointers into
 * the reply's buffer, so those must not be used after it is gone.
 */
#include "protocol/events/StyleJudging.h"

#include <algorithm>

namespace Zenvar::Protocol
{

namespace
{
std::optional<std::array<float, 3>> PointOf(const fbs::geometry::Vec3* point)
{
    if (point == nullptr)
    {
        return std::nullopt;
    }
    return std::array<float, 3>{point->X(), point->Y(), point->Z()};
}

std::string Text(const flatbuffers::String* text)
{
    return text == nullptr ? std::string{} : text->str();
}

// Stays in integers so that ties are exact. Expects a numerator of at least 0 and a positive
// denominator. 5 / 2 is a tie on the even quotient 2 and stays 2; 7 / 2 is a tie on 3 and becomes
// 4.
int64_t RoundHalfToEven(int64_t numerator, int64_t denominator)
{
    int64_t quotient = numerator / denominator;
    int64_t twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
    {
        ++quotient;
    }
    return quotient;
}
} // namespace

StyleJudging::Shares StyleJudging::SharesOf(int32_t pctA, int32_t pctB, bool aIsWinner)
{
    // Widened to 64 bits because both `100 * a` and `a + b` can exceed 32 bits.
    int64_t a = std::max<int64_t>(pctA, 0);
    int64_t b = std::max<int64_t>(pctB, 0);
    if (a + b == 0)
    {
        // Returned ahead of the winner adjustment, which makes this the one case that shows an
        // even split.
        return Shares{50, 50};
    }
    int shareA = static_cast<int>(RoundHalfToEven(100 * a, a + b));
    // Tests the rounded share, so near ties are pushed apart too: 501 against 499 rounds to 50 and
    // shows as 51 or 49, depending on the winner flag.
    if (shareA == 50)
    {
        shareA = aIsWinner ? 51 : 49;
    }
    return Shares{shareA, 100 - shareA};
}

StyleJudging::Contestant StyleJudging::ContestantOf(const fbs::events::style::StyleContestant& contestant)
{
    return Contestant{contestant.EntryId(), contestant.Outfit(), PointOf(contestant.StartPos()),
                      PointOf(contestant.EndPos())};
}

StyleJudging::JudgeResult
StyleJudging::ResultOf(const fbs::networking::socket::events::style::JudgeContestantsResponse& reply)
{
    // The values follow the field order of `JudgeResult`. Neighbours of the same type, such as
    // `TicketsWon` and `Tickets`, would swap without a compile error if either order changed.
    JudgeResult result{Text(reply.PreviousUsernameA()),
                       Text(reply.PreviousUsernameB()),
                       SharesOf(reply.PreviousPctA(), reply.PreviousPctB(), reply.ContestantAIsWinner()),
                       reply.TicketsWon(),
                       reply.Tickets(),
                       reply.RanksAdvanced(),
                       reply.Rank(),
                       reply.Combo(),
                       {},
                       std::nullopt,
                       std::nullopt,
                       reply.ContestantAIsWinner(),
                       reply.EventWallet(),
                       reply.CurrentBaseTickets()};
    if (const auto* rewards = reply.ActionRewards())
    {
        for (const auto* reward : *rewards)
        {
            if (reward != nullptr)
            {
                result.ActionRewards.push_back(reward);
            }
        }
    }
    if (reply.ContestantA() != nullptr)
    {
        result.ContestantA = ContestantOf(*reply.ContestantA());
    }
    if (reply.ContestantB() != nullptr)
    {
        result.ContestantB = ContestantOf(*reply.ContestantB());
    }
    return result;
}

} // namespace Zenvar::Protocol
