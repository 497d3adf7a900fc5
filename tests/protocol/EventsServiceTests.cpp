// The events service's schema as the client uses it: union members and their tags, which reply
// answers which request, every request the client builds read back through the envelope, the event
// records, and the rules of themes, energy, boosts, standings, crew chests, the style vote and the
// event kinds.

#include "ServiceSchemaTesting.h"

#include "protocol/events/CrewChestRules.h"
#include "protocol/events/EventEnergy.h"
#include "protocol/events/EventKinds.h"
#include "protocol/events/EventStandings.h"
#include "protocol/events/EventThemes.h"
#include "protocol/events/LuckyTokenBoostLadder.h"
#include "protocol/events/StyleJudging.h"
#include "protocol/generated/ServiceReplies.h"

#include <chrono>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::networking::socket::events;
using namespace std::chrono_literals;

using Tag = AnyClientContent;

// The tag is the number that travels on the wire, so renumbering a member would make the peer read
// another type. Tags run from 1 to 15 and continue at 100, so a new member's number cannot be
// taken from its place in the list. Tables of nested namespaces carry the namespace as a prefix,
// as in style_SubmitOutfitRequest.
TEST(EventsServiceSchema, ClientMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyClientContent, {{1, "GetEventInfoRequest"},
                                             {2, "GetEventRoomInfoRequest"},
                                             {3, "IncrementLuckyTokenBoostRequest"},
                                             {4, "GetTierRewardsRequest"},
                                             {5, "RefillEnergyRequest"},
                                             {6, "ClaimCrewChestCycleTierRequest"},
                                             {7, "GetLeaderboardRequest"},
                                             {8, "StartPartyTimeRequest"},
                                             {9, "style_SubmitOutfitRequest"},
                                             {10, "style_GetContestantsRequest"},
                                             {11, "style_JudgeContestantsRequest"},
                                             {12, "style_IncrementEntryLuckyTokenBoostRequest"},
                                             {13, "prank_PrankRequest"},
                                             {14, "donate_DonateRequest"},
                                             {15, "donate_ScavengeRequest"},
                                             {100, "GetCrewRecentEventPerformanceRequest"},
                                             {101, "GetCrewEventDetailsRequest"},
                                             {102, "GetLeaderboardRequestV2"},
                                             {103, "GetTierRewardsRequestV2"},
                                             {104, "ootd_GetOOTDInfoRequest"},
                                             {105, "ootd_SubmitOOTDRequest"},
                                             {106, "GetLocalRanksRequest"}});
}

// Server tags run from 1 to 27 without a gap and do not mirror the request tags, because events
// the server sends unasked sit among the replies. PartyTimeStartedEvent takes 9, for example, so
// the outfit request with tag 9 is answered by tag 10.
TEST(EventsServiceSchema, ServerMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyServerContent, {{1, "GetEventInfoResponse"},
                                             {2, "GetEventRoomInfoResponse"},
                                             {3, "IncrementLuckyTokenBoostResponse"},
                                             {4, "GetTierRewardsResponse"},
                                             {5, "RefillEnergyResponse"},
                                             {6, "ClaimCrewChestCycleTierResponse"},
                                             {7, "GetLeaderboardResponse"},
                                             {8, "StartPartyTimeResponse"},
                                             {9, "PartyTimeStartedEvent"},
                                             {10, "style_SubmitOutfitResponse"},
                                             {11, "style_GetContestantsResponse"},
                                             {12, "style_JudgeContestantsResponse"},
                                             {13, "style_IncrementEntryLuckyTokenBoostResponse"},
                                             {14, "prank_PrankResponse"},
                                             {15, "donate_DonateResponse"},
                                             {16, "donate_ScavengeResponse"},
                                             {17, "ReceivedEventRewardsEvent"},
                                             {18, "EventUpdatedEvent"},
                                             {19, "ShowCountdownPartyTimePopupEvent"},
                                             {20, "GetCrewRecentEventPerformanceResponse"},
                                             {21, "GetCrewEventDetailsResponse"},
                                             {22, "GetLeaderboardResponseV2"},
                                             {23, "GetTierRewardsResponseV2"},
                                             {24, "EventItemIdsUpdatedEvent"},
                                             {25, "ootd_GetOOTDInfoResponse"},
                                             {26, "ootd_SubmitOOTDResponse"},
                                             {27, "GetLocalRanksResponse"}});
}

// The traits derive a tag from the C++ type. Type names without their namespace do not appear in
// the union, so these cases check that a nested type still maps to its prefixed member:
// style::SubmitOutfitRequest gives 9, the number listed for style_SubmitOutfitRequest.
TEST(EventsServiceSchema, TablesOfOtherNamespacesAreMembersUnderTheirOwnTags)
{
    // Scoped enums do not convert to int by themselves; the generic lambda serves both the client
    // and the server enum.
    auto tag = [](auto value) { return static_cast<int>(value); };
    EXPECT_EQ(tag(AnyClientContentTraits<style::SubmitOutfitRequest>::enum_value), 9);
    EXPECT_EQ(tag(AnyClientContentTraits<donate::ScavengeRequest>::enum_value), 15);
    EXPECT_EQ(tag(AnyClientContentTraits<ootd::SubmitOOTDRequest>::enum_value), 105);
    EXPECT_EQ(tag(AnyServerContentTraits<prank::PrankResponse>::enum_value), 14);
    EXPECT_EQ(tag(AnyServerContentTraits<ootd::GetOOTDInfoResponse>::enum_value), 25);
}

// Pairs the 22 client members with their replies. Requests and replies keep to their own
// generation: a V2 request is answered by the V2 response, while the older request of the same
// name still expects the older response. The five server members missing from the pairs are the
// ones whose names end in Event, and no request waits for them.
TEST(EventsServiceSchema, EachRequestWaitsForItsReply)
{
    ExpectPairings<EventsServiceReplies>(
        EnumNameAnyClientContent, EnumNameAnyServerContent,
        {{"GetEventInfoRequest", "GetEventInfoResponse"},
         {"GetEventRoomInfoRequest", "GetEventRoomInfoResponse"},
         {"IncrementLuckyTokenBoostRequest", "IncrementLuckyTokenBoostResponse"},
         {"RefillEnergyRequest", "RefillEnergyResponse"},
         {"ClaimCrewChestCycleTierRequest", "ClaimCrewChestCycleTierResponse"},
         {"StartPartyTimeRequest", "StartPartyTimeResponse"},
         {"style_SubmitOutfitRequest", "style_SubmitOutfitResponse"},
         {"style_GetContestantsRequest", "style_GetContestantsResponse"},
         {"style_JudgeContestantsRequest", "style_JudgeContestantsResponse"},
         {"style_IncrementEntryLuckyTokenBoostRequest", "style_IncrementEntryLuckyTokenBoostResponse"},
         {"prank_PrankRequest", "prank_PrankResponse"},
         {"donate_DonateRequest", "donate_DonateResponse"},
         {"donate_ScavengeRequest", "donate_ScavengeResponse"},
         {"GetCrewRecentEventPerformanceRequest", "GetCrewRecentEventPerformanceResponse"},
         {"GetCrewEventDetailsRequest", "GetCrewEventDetailsResponse"},
         {"GetLeaderboardRequestV2", "GetLeaderboardResponseV2"},
         {"GetTierRewardsRequestV2", "GetTierRewardsResponseV2"},
         {"GetLocalRanksRequest", "GetLocalRanksResponse"},
         {"GetTierRewardsRequest", "GetTierRewardsResponse"},
         {"GetLeaderboardRequest", "GetLeaderboardResponse"},
         {"ootd_GetOOTDInfoRequest", "ootd_GetOOTDInfoResponse"},
         {"ootd_SubmitOOTDRequest", "ootd_SubmitOOTDResponse"}});
}

// The parameter bundles a name, the union tag, a function that builds the request and one that
// checks what was read. Adding a request therefore needs a new list entry and no new test body.
class EventsServiceRequestRoundTrip : public testing::TestWithParam<RoundTrip<Tag>>
{
};

TEST_P(EventsServiceRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    // The service type and the union tag are separate levels of addressing: Event selects the
    // service in the envelope, and the tag selects the request inside that service's
    // ClientContent.
    ExpectRoundTrip<ClientContent>(ClientServiceType::Event, GetParam());
}

// The values are chosen so that mixed-up fields show. A string holds the name of its own field,
// and an integer holds its slot number plus two, so slot 1 carries 3 and slot 2 carries 4.
// Swapping two arguments of the same type would then fail the check.
INSTANTIATE_TEST_SUITE_P(
    Requests, EventsServiceRequestRoundTrip,
    testing::Values(
        RoundTrip{"GetEventInfoRequest", Tag::GetEventInfoRequest,
                  [](Builder& b)
                  {
                      // Strings are written before the request, since FlatBuffers does not allow
                      // one object to be started inside another. The locals are numbered by the
                      // slot they fill. Union() drops the static type of the offset, after which
                      // the tag alone says what the bytes are.
                      auto v0 = b.CreateString("EventId");
                      return fbs::networking::socket::events::CreateGetEventInfoRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      // The compiler cannot check this cast. It is right because the entry's tag
                      // names the same table, so the tag, the builder call and the cast must be
                      // changed together.
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::GetEventInfoRequest*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                  }},
        RoundTrip{"GetEventRoomInfoRequest", Tag::GetEventRoomInfoRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("CodeName");
                      return fbs::networking::socket::events::CreateGetEventRoomInfoRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::GetEventRoomInfoRequest*>(p);
                      EXPECT_EQ(Str(t->CodeName()), "CodeName");
                  }},
        RoundTrip{
            "IncrementLuckyTokenBoostRequest", Tag::IncrementLuckyTokenBoostRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("EventId");
                // Theme and increment count are neighbouring integers, so they get different
                // values, 3 and 4, to expose a swap.
                return fbs::networking::socket::events::CreateIncrementLuckyTokenBoostRequest(b, v0, 3, 4)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::events::IncrementLuckyTokenBoostRequest*>(p);
                EXPECT_EQ(Str(t->EventId()), "EventId");
                EXPECT_EQ(t->ThemeIx(), 3);
                EXPECT_EQ(t->NumIncrements(), 4);
            }},
        RoundTrip{"RefillEnergyRequest", Tag::RefillEnergyRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("EventId");
                      auto v1 = b.CreateString("CollectibleId");
                      return fbs::networking::socket::events::CreateRefillEnergyRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::RefillEnergyRequest*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      EXPECT_EQ(Str(t->CollectibleId()), "CollectibleId");
                  }},
        RoundTrip{
            "ClaimCrewChestCycleTierRequest", Tag::ClaimCrewChestCycleTierRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("EventId");
                auto v1 = b.CreateString("CrewChestCycleId");
                // The tier is slot 2 and therefore holds 4. Zero would prove little here, as it
                // would be left off the wire.
                return fbs::networking::socket::events::CreateClaimCrewChestCycleTierRequest(b, v0, v1, 4)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::events::ClaimCrewChestCycleTierRequest*>(p);
                EXPECT_EQ(Str(t->EventId()), "EventId");
                EXPECT_EQ(Str(t->CrewChestCycleId()), "CrewChestCycleId");
                EXPECT_EQ(t->TierIx(), 4);
            }},
        RoundTrip{"StartPartyTimeRequest", Tag::StartPartyTimeRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("EventId");
                      auto v1 = b.CreateString("CollectibleId");
                      return fbs::networking::socket::events::CreateStartPartyTimeRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::StartPartyTimeRequest*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      EXPECT_EQ(Str(t->CollectibleId()), "CollectibleId");
                  }},
        RoundTrip{"style_SubmitOutfitRequest", Tag::style_SubmitOutfitRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("EventId");
                      // Both clothing tables are complete before CreateVector runs, and the vector
                      // stores just their offsets. Elements of a braced list are evaluated from
                      // left to right, so Outfit-0 is written first and stays at index 0.
                      auto v2 =
                          b.CreateVector(std::vector<flatbuffers::Offset<fbs::clothing::ClothingEntity>>{
                              MakeClothing(b, "Outfit-0"), MakeClothing(b, "Outfit-1")});
                      return fbs::networking::socket::events::style::CreateSubmitOutfitRequest(b, v0, 3, v2)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::style::SubmitOutfitRequest*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      EXPECT_EQ(t->ThemeIx(), 3);
                      // The size is asserted before the elements are fetched, because Get does not
                      // report a bad index as a test failure. ASSERT needs a function returning
                      // void, which this lambda is, and it leaves just the lambda.
                      ASSERT_EQ(t->Outfit()->size(), 2u);
                      ExpectClothing(t->Outfit()->Get(0), "Outfit-0");
                      ExpectClothing(t->Outfit()->Get(1), "Outfit-1");
                  }},
        RoundTrip{
            "style_GetContestantsRequest", Tag::style_GetContestantsRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("EventId");
                return fbs::networking::socket::events::style::CreateGetContestantsRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::events::style::GetContestantsRequest*>(p);
                EXPECT_EQ(Str(t->EventId()), "EventId");
            }},
        RoundTrip{
            "style_JudgeContestantsRequest", Tag::style_JudgeContestantsRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("EventId");
                // The flag is sent as true because false is the default: a lost flag would read as
                // false and go unnoticed.
                return fbs::networking::socket::events::style::CreateJudgeContestantsRequest(b, v0, 3, true)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::events::style::JudgeContestantsRequest*>(p);
                EXPECT_EQ(Str(t->EventId()), "EventId");
                EXPECT_EQ(t->ChosenEntryId(), 3);
                EXPECT_EQ(t->UseMagicGlasses(), true);
            }},
        RoundTrip{
            "style_IncrementEntryLuckyTokenBoostRequest", Tag::style_IncrementEntryLuckyTokenBoostRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("EventId");
                // This builder takes the same arguments as the event's own boost request, so the
                // tag is what keeps the two kinds of boost apart on the wire.
                return fbs::networking::socket::events::style::CreateIncrementEntryLuckyTokenBoostRequest(
                           b, v0, 3, 4)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<
                    const fbs::networking::socket::events::style::IncrementEntryLuckyTokenBoostRequest*>(p);
                EXPECT_EQ(Str(t->EventId()), "EventId");
                EXPECT_EQ(t->ThemeIx(), 3);
                EXPECT_EQ(t->NumIncrements(), 4);
            }},
        RoundTrip{"prank_PrankRequest", Tag::prank_PrankRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("EventId");
                      auto v1 = b.CreateString("UserId");
                      // The two ids are both strings, event first and user second; their differing
                      // contents catch a swap that the compiler would accept.
                      return fbs::networking::socket::events::prank::CreatePrankRequest(
                                 b, v0, v1,
                                 fbs::networking::socket::events::prank::PrankHelperType::SuccessHelper)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::prank::PrankRequest*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(t->HelperType(),
                                fbs::networking::socket::events::prank::PrankHelperType::SuccessHelper);
                  }},
        RoundTrip{"donate_DonateRequest", Tag::donate_DonateRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("EventId");
                      // TrackB is used because track A is the default and would be omitted.
                      // Reading TrackB back proves that the field was really stored.
                      return fbs::networking::socket::events::donate::CreateDonateRequest(
                                 b, v0, fbs::networking::socket::events::donate::DonateTrack::TrackB,
                                 fbs::networking::socket::events::donate::DonateHelperType::SuccessHelper)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::donate::DonateRequest*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      EXPECT_EQ(t->Track(), fbs::networking::socket::events::donate::DonateTrack::TrackB);
                      EXPECT_EQ(t->HelperType(),
                                fbs::networking::socket::events::donate::DonateHelperType::SuccessHelper);
                  }},
        RoundTrip{
            "donate_ScavengeRequest", Tag::donate_ScavengeRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("EventId");
                auto v1 = b.CreateString("UserId");
                return fbs::networking::socket::events::donate::CreateScavengeRequest(b, v0, v1).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::events::donate::ScavengeRequest*>(p);
                EXPECT_EQ(Str(t->EventId()), "EventId");
                EXPECT_EQ(Str(t->UserId()), "UserId");
            }},
        RoundTrip{
            "GetCrewRecentEventPerformanceRequest", Tag::GetCrewRecentEventPerformanceRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("CrewId");
                return fbs::networking::socket::events::CreateGetCrewRecentEventPerformanceRequest(b, v0)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::events::GetCrewRecentEventPerformanceRequest*>(
                        p);
                EXPECT_EQ(Str(t->CrewId()), "CrewId");
            }},
        RoundTrip{"GetCrewEventDetailsRequest", Tag::GetCrewEventDetailsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("CrewId");
                      auto v1 = b.CreateString("EventId");
                      // Slot 2 is the integer theme and needs no object of its own, which is why
                      // the local for slot 3 follows the one for slot 1.
                      auto v3 = b.CreateString("LastMemberId");
                      return fbs::networking::socket::events::CreateGetCrewEventDetailsRequest(b, v0, v1, 4,
                                                                                               v3)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::GetCrewEventDetailsRequest*>(p);
                      EXPECT_EQ(Str(t->CrewId()), "CrewId");
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      EXPECT_EQ(t->ThemeIx(), 4);
                      EXPECT_EQ(Str(t->LastMemberId()), "LastMemberId");
                  }},
        RoundTrip{"GetLeaderboardRequestV2", Tag::GetLeaderboardRequestV2,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("EventId");
                      // Crew differs from the default type, User, so the value has to travel. The
                      // page and theme are again distinct integers.
                      return fbs::networking::socket::events::CreateGetLeaderboardRequestV2(
                                 b, v0, 3, 4, fbs::events::LeaderboardType::Crew)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::GetLeaderboardRequestV2*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      // This request and GetLocalRanksRequest spell the accessor ThemeIdx, while
                      // the tier, boost and crew detail requests spell it ThemeIx.
                      EXPECT_EQ(t->ThemeIdx(), 3);
                      EXPECT_EQ(t->Page(), 4);
                      EXPECT_EQ(t->Type(), fbs::events::LeaderboardType::Crew);
                  }},
        RoundTrip{"GetTierRewardsRequestV2", Tag::GetTierRewardsRequestV2,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("EventId");
                      // User is a real choice here, since Participation is the tier type that a
                      // request without the field reads as.
                      return fbs::networking::socket::events::CreateGetTierRewardsRequestV2(
                                 b, v0, 3, fbs::events::TierType::User)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::GetTierRewardsRequestV2*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      EXPECT_EQ(t->ThemeIx(), 3);
                      EXPECT_EQ(t->TierType(), fbs::events::TierType::User);
                  }},
        RoundTrip{"GetLocalRanksRequest", Tag::GetLocalRanksRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("EventId");
                      return fbs::networking::socket::events::CreateGetLocalRanksRequest(b, v0, 3).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::events::GetLocalRanksRequest*>(p);
                      EXPECT_EQ(Str(t->EventId()), "EventId");
                      EXPECT_EQ(t->ThemeIdx(), 3);
                  }}),
    [](const testing::TestParamInfo<RoundTrip<Tag>>& info) { return std::string(info.param.Name); });

// A fixed moment of arrival for the time-dependent tests. Records carry seconds relative to their
// arrival, so the tests add offsets to this value and never consult a clock, which keeps results
// the same on every run.
const EventThemes::TimePoint ReceivedAt{std::chrono::seconds{1'800'000'000}};

// A client content whose tag is set but whose request is missing is refused at Finish, before any
// bytes could be sent. The server side is more lenient: the next test builds a ServerContent with
// neither tag nor content.
TEST(EventsServiceSchema, AContentWithoutItsRequestCannotBeFinished)
{
    Builder builder;
    ClientContentBuilder content(builder);
    content.add_Content_type(Tag::GetLocalRanksRequest);
    EXPECT_THROW(content.Finish(), Zenvar::InvalidOperationException);
    EXPECT_EQ(static_cast<int>(Tag::GetCrewRecentEventPerformanceRequest), 100);
    EXPECT_EQ(static_cast<int>(Tag::GetLocalRanksRequest), 106);
}

TEST(EventsServiceSchema, RepliesNobodyWaitsForStillRead)
{
    for (auto tag : {AnyServerContent::GetTierRewardsResponse, AnyServerContent::GetLeaderboardResponse,
                     AnyServerContent::ShowCountdownPartyTimePopupEvent,
                     AnyServerContent::ootd_GetOOTDInfoResponse, AnyServerContent::ootd_SubmitOOTDResponse})
    {
        // The same empty table is stored beneath each of the five tags, as the test asks just for
        // the tag and for content that is not null. A table without fields can be read under any
        // of these types that requires none.
        const auto content = ServerPayload<ServerContent>(
            ServerServiceType::Event, tag,
            [](Builder& b)
            { return fbs::networking::socket::events::CreateShowCountdownPartyTimePopupEvent(b).Union(); });
        EXPECT_EQ(content->Content_type(), tag);
        EXPECT_NE(content->Content(), nullptr);
    }
    // Without a tag the content still reads, as NONE, so code that dispatches on the tag needs a
    // branch for it.
    auto noTag = Build<ServerContent>([](Builder& b) { return CreateServerContent(b); });
    EXPECT_EQ(noTag.Root<ServerContent>().Content_type(), AnyServerContent::NONE);
}

// Scalars equal to their default are dropped by the builder, and the accessor supplies the default
// again. HasSlot looks at the table itself and counts fields from 0 in argument order: for the
// leaderboard request, the event id is slot 0, the theme 1, the page 2 and the type 3.
TEST(EventsServiceSchema, DefaultsStayOffTheWire)
{
    auto page = Build<GetLeaderboardRequestV2>([](Builder& b)
                                               { return CreateGetLeaderboardRequestV2Direct(b, "ev-1"); });
    EXPECT_FALSE(HasSlot(&page.Root<GetLeaderboardRequestV2>(), 2));
    EXPECT_FALSE(HasSlot(&page.Root<GetLeaderboardRequestV2>(), 3));
    EXPECT_EQ(page.Root<GetLeaderboardRequestV2>().Type(), fbs::events::LeaderboardType::User);
    auto tiers = Build<GetTierRewardsRequestV2>([](Builder& b)
                                                { return CreateGetTierRewardsRequestV2Direct(b, "ev-1"); });
    EXPECT_FALSE(HasSlot(&tiers.Root<GetTierRewardsRequestV2>(), 2));
    EXPECT_EQ(tiers.Root<GetTierRewardsRequestV2>().TierType(), fbs::events::TierType::Participation);
    // Zero increments leave slot 2 empty, so a receiver cannot tell an explicit 0 from a missing
    // count.
    auto boost = Build<IncrementLuckyTokenBoostRequest>(
        [](Builder& b) { return CreateIncrementLuckyTokenBoostRequestDirect(b, "ev-1", 1, 0); });
    EXPECT_FALSE(HasSlot(&boost.Root<IncrementLuckyTokenBoostRequest>(), 2));
    // Claiming the first tier sends no tier at all. The index still reads as 0, so an absent field
    // here means tier 0 and not "no tier".
    auto claim = Build<ClaimCrewChestCycleTierRequest>(
        [](Builder& b) { return CreateClaimCrewChestCycleTierRequestDirect(b, "ev-1", "cycle-1", 0); });
    EXPECT_FALSE(HasSlot(&claim.Root<ClaimCrewChestCycleTierRequest>(), 2));
    EXPECT_EQ(claim.Root<ClaimCrewChestCycleTierRequest>().TierIx(), 0);
    auto donate =
        Build<donate::DonateRequest>([](Builder& b) { return donate::CreateDonateRequestDirect(b, "ev-1"); });
    EXPECT_FALSE(HasSlot(&donate.Root<donate::DonateRequest>(), 1)) << "track A is the default";
    EXPECT_FALSE(HasSlot(&donate.Root<donate::DonateRequest>(), 2));
    auto prank = Build<prank::PrankRequest>([](Builder& b)
                                            { return prank::CreatePrankRequestDirect(b, "ev-1", "bob"); });
    EXPECT_FALSE(HasSlot(&prank.Root<prank::PrankRequest>(), 2));
    auto vote = Build<style::JudgeContestantsRequest>(
        [](Builder& b) { return style::CreateJudgeContestantsRequestDirect(b, "ev-1", 7); });
    EXPECT_FALSE(HasSlot(&vote.Root<style::JudgeContestantsRequest>(), 2));

    // Required objects behave differently from defaulted scalars: leaving one out throws while the
    // request is being built. A refill lacks its collectible id here, an outfit its clothing and a
    // scavenge its user id. The failing calls share one builder, from which nothing is finished.
    Builder builder;
    EXPECT_THROW(CreateRefillEnergyRequestDirect(builder, "ev-1"), Zenvar::InvalidOperationException);
    EXPECT_THROW(CreateGetCrewEventDetailsRequestDirect(builder, "crew-1"),
                 Zenvar::InvalidOperationException);
    EXPECT_THROW(style::CreateSubmitOutfitRequestDirect(builder, "ev-1", 0),
                 Zenvar::InvalidOperationException);
    EXPECT_THROW(donate::CreateScavengeRequestDirect(builder, "ev-1"), Zenvar::InvalidOperationException);
}

TEST(EventsServiceSchema, PushesWithoutTheirPartsReadAsNone)
{
    // Nested records read as null when absent, so code handling such a push must test the pointer
    // before following it.
    auto updated = Build<EventUpdatedEvent>([](Builder& b) { return CreateEventUpdatedEvent(b); });
    EXPECT_EQ(updated.Root<EventUpdatedEvent>().Event(), nullptr);
    auto items =
        Build<EventItemIdsUpdatedEvent>([](Builder& b) { return CreateEventItemIdsUpdatedEvent(b); });
    EXPECT_EQ(items.Root<EventItemIdsUpdatedEvent>().EventItemIds(), nullptr);
    auto rewards = Build<ReceivedEventRewardsEvent>(
        [](Builder& b) { return CreateReceivedEventRewardsEventDirect(b, "Well done"); });
    // No ticket record counts as 0 tickets, so callers of ParticipationTicketsOf get a plain
    // number and need no null check.
    EXPECT_EQ(EventKinds::ParticipationTicketsOf(rewards.Root<ReceivedEventRewardsEvent>()), 0);
    auto tickets = Build<ReceivedEventRewardsEvent>(
        [](Builder& b) {
            // The count is wrapped in a table of its own, which lets the message tell "no count"
            // from 0. It is built as an argument, and arguments are evaluated before the call
            // begins the outer table, so the two do not nest.
            return CreateReceivedEventRewardsEventDirect(b, "Well done", fbs::misc::CreateNullableInt(b, 12));
        });
    EXPECT_EQ(EventKinds::ParticipationTicketsOf(tickets.Root<ReceivedEventRewardsEvent>()), 12);
    auto ranks = Build<GetLocalRanksResponse>(
        [](Builder& b) { return CreateGetLocalRanksResponse(b, fbs::events::CreateRank(b, 0, 0, 3, 900)); });
    EXPECT_NE(ranks.Root<GetLocalRanksResponse>().User(), nullptr);
    EXPECT_EQ(ranks.Root<GetLocalRanksResponse>().Crew(), nullptr);
    EXPECT_EQ(ranks.Root<GetLocalRanksResponse>().Entry(), nullptr);
    auto boost = Build<IncrementLuckyTokenBoostResponse>(
        [](Builder& b) { return CreateIncrementLuckyTokenBoostResponse(b); });
    EXPECT_EQ(boost.Root<IncrementLuckyTokenBoostResponse>().Ltb(), nullptr);
    EXPECT_EQ(boost.Root<IncrementLuckyTokenBoostResponse>().EventWallet(), nullptr);
}

// Builds an event with one theme per pair, where a pair is the start and end of the theme's window
// in seconds relative to arrival. Negative values lie in the past. Theme values depend on the
// index, so a test can tell from a boost which theme was picked. The lambda captures by value and
// works on its own copy of the windows.
Buffer EventWithThemes(std::vector<std::pair<int, int>> windows)
{
    return Build<fbs::events::Event>(
        [=](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::events::Theme>> themes;
            int index = 0;
            for (const auto& [startsIn, endsIn] : windows)
            {
                // The same item is listed twice on purpose: 0.5 plus the index first, then 9. A
                // lookup that took the last entry or the largest would return 9.
                std::vector<flatbuffers::Offset<fbs::events::ItemBoost>> boosts{
                    fbs::events::CreateItemBoostDirect(b, "hat", 0.5f + index),
                    fbs::events::CreateItemBoostDirect(b, "hat", 9)};
                std::vector<float> steps{0.1f};
                // Theme 0 has a multiplier of 1.5, theme 1 has 2.5 and so on.
                auto ltb = fbs::events::CreateLuckyTokenBoostDirect(b, 1.5f + index, 0, 10, &steps, 5);
                // The temporary name string lives until the end of this statement, which is long
                // enough because the call copies the characters into the builder.
                themes.push_back(fbs::events::CreateThemeDirect(
                    b, ("theme-" + std::to_string(index)).c_str(), fbs::events::AnyEventTheme::NONE, 0,
                    nullptr, nullptr, startsIn, endsIn, nullptr, nullptr, false, false, false, &boosts, ltb));
                ++index;
            }
            // Energy goes inside the wallet and the wallet inside the event, so they are built
            // from the inside out: 3 units now, the next in 60 seconds, at most 10, and 60 seconds
            // for each further one.
            auto energy = fbs::events::CreateEnergy(b, 3, 60, 10, 60);
            auto wallet = fbs::events::CreateEventWallet(b, 50, energy);
            return fbs::events::CreateEventDirect(b, "ev-1", "event-room", "Festival", nullptr,
                                                  fbs::events::AnyEvent::NONE, 0, -100, 10000, wallet, 0, 0,
                                                  nullptr, nullptr, &themes);
        });
}

// The list order decides when windows overlap. At arrival the windows -100 to 100 and -50 to 500
// both hold, and index 0 wins. After 150 seconds the first has ended, leaving index 1, which also
// holds at 200 and comes before index 2. At 600 just the third holds, and at 900 its end is
// reached, so there is no theme. Two hundred seconds before arrival nothing has begun.
TEST(EventThemes, TheCurrentThemeIsTheFirstWhoseWindowHoldsNow)
{
    const auto event = EventWithThemes({{-100, 100}, {-50, 500}, {200, 900}});
    const auto& read = event.Root<fbs::events::Event>();
    EXPECT_EQ(EventThemes::CurrentThemeIndex(read, ReceivedAt, ReceivedAt), 0u)
        << "overlapping windows: the first";
    EXPECT_EQ(EventThemes::CurrentThemeIndex(read, ReceivedAt, ReceivedAt + 150s), 1u);
    EXPECT_EQ(EventThemes::CurrentThemeIndex(read, ReceivedAt, ReceivedAt + 200s), 1u)
        << "a theme starting now is not yet current";
    EXPECT_EQ(EventThemes::CurrentThemeIndex(read, ReceivedAt, ReceivedAt + 600s), 2u);
    EXPECT_EQ(EventThemes::CurrentThemeIndex(read, ReceivedAt, ReceivedAt + 900s), std::nullopt)
        << "ended at now";
    EXPECT_EQ(EventThemes::CurrentThemeIndex(read, ReceivedAt, ReceivedAt - 200s), std::nullopt);
}

// At 200 seconds the second theme, index 1, is current. Its first hat entry is 0.5 + 1 = 1.5 and
// its multiplier is 1.5 + 1 = 2.5.
TEST(EventThemes, TheCurrentThemeGivesItsBoosts)
{
    const auto event = EventWithThemes({{-100, 100}, {100, 500}});
    const auto& read = event.Root<fbs::events::Event>();
    const auto* theme = EventThemes::CurrentTheme(read, ReceivedAt, ReceivedAt + 200s);
    // The theme is dereferenced for the item lookups below, so a null ends the test here.
    ASSERT_NE(theme, nullptr);
    EXPECT_FLOAT_EQ(EventThemes::ItemBoostOf(*theme, "hat"), 1.5f) << "the first entry naming the item";
    // The two fallbacks differ: an item without an entry gets 0, whereas the overall boost without
    // a theme is 1, which changes nothing when multiplied.
    EXPECT_FLOAT_EQ(EventThemes::ItemBoostOf(*theme, "cap"), 0.0f);
    EXPECT_FLOAT_EQ(EventThemes::CurrentBoostOf(read, ReceivedAt, ReceivedAt + 200s), 2.5f);
    EXPECT_FLOAT_EQ(EventThemes::CurrentBoostOf(read, ReceivedAt, ReceivedAt + 5000s), 1.0f)
        << "no current theme";
    // An event with an empty theme list gives null and not an error.
    const auto themeless = EventWithThemes({});
    EXPECT_EQ(EventThemes::CurrentTheme(themeless.Root<fbs::events::Event>(), ReceivedAt, ReceivedAt),
              nullptr);
}

// Starts with 3 units, the next due at 60 seconds, a maximum of 10 and one unit per 60 seconds. An
// increment counts at the very second it is due: 59 changes nothing, 60 gives 4 and moves the next
// to 120.
TEST(EventEnergy, CountsUpUntilTheNextIncrementLiesAhead)
{
    auto energy = EventEnergy(3, ReceivedAt + 60s, 10, 60);
    energy.CatchUp(ReceivedAt + 59s);
    EXPECT_EQ(energy.Amount(), 3);
    energy.CatchUp(ReceivedAt + 60s);
    EXPECT_EQ(energy.Amount(), 4);
    EXPECT_EQ(energy.NextIncrementAt(), ReceivedAt + 120s);
    // The increments at 120, 180 and 240 are caught up in one call, so 4 becomes 7, and the next
    // one is set to 300. The five leftover seconds are not lost, because the schedule moves in
    // whole intervals and does not restart from now.
    energy.CatchUp(ReceivedAt + 245s);
    EXPECT_EQ(energy.Amount(), 7);
    EXPECT_EQ(energy.NextIncrementAt(), ReceivedAt + 300s);
    // A year would give far more than three further units; the amount stops at the maximum of 10.
    energy.CatchUp(ReceivedAt + std::chrono::hours(24 * 365));
    EXPECT_EQ(energy.Amount(), 10) << "never above the maximum";
}

// At the maximum the time of the next increment is left as it was, even when it passed 1000
// seconds ago. An amount above the maximum, 12 of 10, is kept and not cut down, so the maximum
// limits growth and not what is held.
TEST(EventEnergy, AFullAmountNeverCountsUp)
{
    auto full = EventEnergy(10, ReceivedAt - 1000s, 10, 60);
    full.CatchUp(ReceivedAt);
    EXPECT_EQ(full.Amount(), 10);
    EXPECT_EQ(full.NextIncrementAt(), ReceivedAt - 1000s);
    auto over = EventEnergy(12, ReceivedAt - 1000s, 10, 60);
    over.CatchUp(ReceivedAt);
    EXPECT_EQ(over.Amount(), 12);
}

// An interval of 0 has no next step to advance to, so it needs a rule of its own. Until the
// increment is due the amount stays at 2; at 5 seconds it jumps straight to the maximum of 9.
TEST(EventEnergy, NoSecondsPerIncreaseFillsUpAtOnceWhenDue)
{
    auto instant = EventEnergy(2, ReceivedAt + 5s, 9, 0);
    instant.CatchUp(ReceivedAt);
    EXPECT_EQ(instant.Amount(), 2);
    instant.CatchUp(ReceivedAt + 5s);
    EXPECT_EQ(instant.Amount(), 9);

    // The record stores the wait as seconds from arrival, and Of turns it into a point in time by
    // adding the given moment. From 1 unit, the increments at 30, 60 and 90 seconds give 4, still
    // below the maximum of 5.
    auto record =
        Build<fbs::events::Energy>([](Builder& b) { return fbs::events::CreateEnergy(b, 1, 30, 5, 30); });
    auto read = EventEnergy::Of(record.Root<fbs::events::Energy>(), ReceivedAt);
    EXPECT_EQ(read.NextIncrementAt(), ReceivedAt + 30s);
    read.CatchUp(ReceivedAt + 90s);
    EXPECT_EQ(read.Amount(), 4);
}

// The number bought picks the next step, and max is how many steps can be bought in total. The
// list of steps may be shorter than max, or empty.
Buffer Ladder(std::vector<float> steps, int bought, int max)
{
    return Build<fbs::events::LuckyTokenBoost>(
        [=](Builder& b)
        { return fbs::events::CreateLuckyTokenBoostDirect(b, 1.0f, bought, 25, &steps, max); });
}

// With one step bought, the next is index 1, worth 0.2. Index 7 lies past the list and takes the
// last value, 0.5. Buying all five steps gives 1 + 0.1 + 0.2 + 0.5 + 0.5 + 0.5 = 2.3.
TEST(LuckyTokenBoostLadder, StepsPastTheListAddItsLastValue)
{
    const auto ladder = Ladder({0.1f, 0.2f, 0.5f}, 1, 5);
    const auto& read = ladder.Root<fbs::events::LuckyTokenBoost>();
    EXPECT_FLOAT_EQ(LuckyTokenBoostLadder::NextStepValue(read), 0.2f);
    EXPECT_FLOAT_EQ(LuckyTokenBoostLadder::StepValue(read, 7), 0.5f);
    EXPECT_NEAR(LuckyTokenBoostLadder::MaxMultiplier(read), 1 + 0.1 + 0.2 + 0.5 + 0.5 + 0.5, 1e-6);
    // More steps were bought than the maximum allows. The next step falls back to the last value,
    // and the highest multiplier counts just the two permitted steps: 1 + 0.1 + 0.3 = 1.4. The
    // number bought plays no part in that sum.
    const auto beyond = Ladder({0.1f, 0.3f}, 4, 2);
    EXPECT_FLOAT_EQ(LuckyTokenBoostLadder::NextStepValue(beyond.Root<fbs::events::LuckyTokenBoost>()), 0.3f);
    EXPECT_NEAR(LuckyTokenBoostLadder::MaxMultiplier(beyond.Root<fbs::events::LuckyTokenBoost>()), 1.4, 1e-6);
    // An empty list has no last value to repeat, so a step is worth 0 and the multiplier stays at
    // 1 whatever the maximum is.
    const auto empty = Ladder({}, 0, 3);
    EXPECT_FLOAT_EQ(LuckyTokenBoostLadder::NextStepValue(empty.Root<fbs::events::LuckyTokenBoost>()), 0.0f);
    EXPECT_DOUBLE_EQ(LuckyTokenBoostLadder::MaxMultiplier(empty.Root<fbs::events::LuckyTokenBoost>()), 1.0);
    // One step worth 1.0, repeated 2147483647 times, must give exactly 2147483648. A running total
    // kept in a float would stop growing at 16777216, so the result has to be held as a double.
    const auto huge = Ladder({1.0f}, 0, INT32_MAX);
    EXPECT_DOUBLE_EQ(LuckyTokenBoostLadder::MaxMultiplier(huge.Root<fbs::events::LuckyTokenBoost>()),
                     1.0 + INT32_MAX);
}

// Progress is tickets divided by tickets plus those still needed: 25 and 75 give 0.25, and 40 with
// none needed gives 1. With both at zero the division has no meaning, and the answer is 0.
TEST(EventStandings, TheTierBarIsEmptyWithoutTickets)
{
    auto reply = [](uint64_t tickets, uint64_t toNext)
    {
        // The response takes the tickets still needed before the tickets held, the reverse of this
        // lambda's parameters.
        return Build<GetTierRewardsResponseV2>(
            [=](Builder& b) { return CreateGetTierRewardsResponseV2(b, 0, 0, toNext, tickets); });
    };
    EXPECT_DOUBLE_EQ(EventStandings::TierProgressOf(reply(0, 0).Root<GetTierRewardsResponseV2>()), 0.0);
    EXPECT_DOUBLE_EQ(EventStandings::TierProgressOf(reply(25, 75).Root<GetTierRewardsResponseV2>()), 0.25);
    EXPECT_DOUBLE_EQ(EventStandings::TierProgressOf(reply(40, 0).Root<GetTierRewardsResponseV2>()), 1.0);
    // Added as 64-bit integers, the two largest counts would wrap to 2^64 - 2 and the bar would
    // look almost full instead of half full.
    const double nearlyFull =
        EventStandings::TierProgressOf(reply(UINT64_MAX, UINT64_MAX).Root<GetTierRewardsResponseV2>());
    EXPECT_NEAR(nearlyFull, 0.5, 1e-9) << "the sum of two large counts does not wrap";
}

// Ranks 0 and 49 are on page 0 and rank 120 is on page 2, which fits fifty ranks to a page. Rank
// 1,000,000 would lie far beyond page 99 and is held there.
TEST(EventStandings, TiersAreFetchedFromTheirPageUpToPage99)
{
    EXPECT_EQ(EventStandings::PageForRank(0), 0);
    EXPECT_EQ(EventStandings::PageForRank(49), 0);
    EXPECT_EQ(EventStandings::PageForRank(120), 2);
    EXPECT_EQ(EventStandings::PageForRank(1'000'000), 99);
    // A tier built without fields starts at 0, and the comparison includes equality, so holding 0
    // tickets reaches it.
    auto tier = Build<fbs::events::TierReward>([](Builder& b) { return fbs::events::CreateTierReward(b); });
    EXPECT_TRUE(EventStandings::IsReached(tier.Root<fbs::events::TierReward>(), 0))
        << "a tier from 0 is reached at once";
    // Rank 0 means "no place yet". It is independent of tickets: this player has 300 and is still
    // unranked.
    auto unranked =
        Build<fbs::events::Rank>([](Builder& b) { return fbs::events::CreateRank(b, 0, 0, 0, 300); });
    EXPECT_FALSE(EventStandings::IsRanked(unranked.Root<fbs::events::Rank>()));
    EXPECT_EQ(unranked.Root<fbs::events::Rank>().Tickets(), 300);
}

// Members and ticket counts arrive as two parallel lists joined by index. When the lengths differ,
// the pairing cannot be relied on, so the result is empty and not cut to the shorter list. Two
// empty lists agree and also give an empty result.
TEST(EventStandings, CrewDetailsListNoMembersWhenTheListsDisagree)
{
    auto details = [](size_t users, size_t tickets)
    {
        return Build<GetCrewEventDetailsResponse>(
            [=](Builder& b)
            {
                std::vector<flatbuffers::Offset<fbs::user::User>> members;
                for (size_t i = 0; i < users; ++i)
                    members.push_back(fbs::user::CreateUserDirect(b, ("u-" + std::to_string(i)).c_str()));
                // Parentheses matter here: they make as many entries as requested, each 7. Braces
                // would make a list of exactly two numbers.
                std::vector<uint64_t> counts(tickets, 7);
                return CreateGetCrewEventDetailsResponseDirect(b, "Festival", 0, 0, nullptr, nullptr,
                                                               &members, &counts);
            });
    };
    // The buffer is kept in a named variable because the members are reached through pointers to
    // records that live in it. The later calls can use temporaries, since they just ask whether
    // the result is empty.
    const auto matched = details(2, 2);
    const auto members = EventStandings::MembersOf(matched.Root<GetCrewEventDetailsResponse>());
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(Str(members[1].first->Id()), "u-1");
    EXPECT_EQ(members[1].second, 7u);
    EXPECT_TRUE(EventStandings::MembersOf(details(2, 1).Root<GetCrewEventDetailsResponse>()).empty());
    EXPECT_TRUE(EventStandings::MembersOf(details(0, 0).Root<GetCrewEventDetailsResponse>()).empty());
}

// Makes an active cycle that ends in the given number of seconds. Tiers keep the order they are
// passed in, which matters because progress is measured against the last one and a claimable tier
// is reported by index.
Buffer Cycle(int32_t endsIn, int64_t progress,
             std::vector<std::pair<fbs::events::CrewChestTierState, int64_t>> tiers)
{
    return Build<fbs::events::CrewChestCycle>(
        [=](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::events::CrewChestTier>> entries;
            for (const auto& [state, requirement] : tiers)
                entries.push_back(fbs::events::CreateCrewChestTierDirect(b, nullptr, state, requirement));
            return fbs::events::CreateCrewChestCycleDirect(
                b, "cycle-1", fbs::events::CrewChestCycleState::Active, endsIn, progress, &entries);
        });
}

// Progress is 50 of the last tier's 200, so 0.25; the lower requirements do not enter into it.
// Tiers 0 and 2 are both ready to claim, and index 2 is the one returned.
TEST(CrewChestRules, ProgressCountsAgainstTheLastTier)
{
    using fbs::events::CrewChestTierState;
    const auto cycle = Cycle(86399, 50,
                             {{CrewChestTierState::ReadyToClaim, 20},
                              {CrewChestTierState::Claimed, 40},
                              {CrewChestTierState::ReadyToClaim, 45},
                              {CrewChestTierState::Normal, 200}});
    const auto& read = cycle.Root<fbs::events::CrewChestCycle>();
    EXPECT_DOUBLE_EQ(*CrewChestRules::ProgressOf(read), 0.25);
    // The limit is one day and excludes the day itself: 86399 seconds is soon, 86400 is not.
    EXPECT_TRUE(CrewChestRules::IsExpiringSoon(read));
    EXPECT_EQ(CrewChestRules::TierToClaimOf(read), 2u);
    EXPECT_FALSE(CrewChestRules::IsExpiringSoon(Cycle(86400, 0, {}).Root<fbs::events::CrewChestCycle>()));
}

// A cycle without tiers, or whose last tier requires 0, offers nothing to divide by. The result is
// empty and not 0, so a caller can tell "no goal" from "no progress yet" and must check it before
// use.
TEST(CrewChestRules, ACycleWithoutAGoalShowsNoProgress)
{
    EXPECT_EQ(CrewChestRules::ProgressOf(Cycle(100, 50, {}).Root<fbs::events::CrewChestCycle>()),
              std::nullopt);
    EXPECT_EQ(CrewChestRules::ProgressOf(Cycle(100, 50, {{fbs::events::CrewChestTierState::Normal, 0}})
                                             .Root<fbs::events::CrewChestCycle>()),
              std::nullopt);
    EXPECT_EQ(CrewChestRules::TierToClaimOf(Cycle(100, 50, {}).Root<fbs::events::CrewChestCycle>()),
              std::nullopt);
}

// Votes for both sides and the winner go in, and the two percentages expected come out. In the
// cases listed these add up to 100.
struct ShareCase
{
    const char* Name;
    int32_t A;
    int32_t B;
    bool AWon;
    int ShareA;
    int ShareB;
};

class StyleVoteShare : public testing::TestWithParam<ShareCase>
{
};

// The winner affects the outcome just when the votes are equal; otherwise the percentages follow
// from the counts, even if the winner had fewer.
TEST_P(StyleVoteShare, RoundsHalvesToEvenAndShowsAWinner)
{
    const auto shares = StyleJudging::SharesOf(GetParam().A, GetParam().B, GetParam().AWon);
    EXPECT_EQ(shares.A, GetParam().ShareA);
    EXPECT_EQ(shares.B, GetParam().ShareB);
}

// One of eight votes is 12.5 percent and rounds down to the even 12; three of eight is 37.5 and
// rounds up to the even 38. The tie of 50 to 50 becomes 51 to 49 in the winner's favour. No votes
// at all avoid a division by zero and stay at 50 each, even with a winner named. A negative count
// is treated as 0, so -5 against 10 gives 0 and 100.
INSTANTIATE_TEST_SUITE_P(
    Votes, StyleVoteShare,
    testing::Values(ShareCase{"TieWonByA", 1, 1, true, 51, 49}, ShareCase{"TieLostByA", 1, 1, false, 49, 51},
                    ShareCase{"HalfRoundsDown", 1, 7, true, 12, 88},
                    ShareCase{"HalfRoundsUp", 3, 5, false, 38, 62}, ShareCase{"Thirds", 1, 2, false, 33, 67},
                    ShareCase{"Landslide", 99, 0, true, 100, 0},
                    ShareCase{"NoVotesSplitEvenly", 0, 0, true, 50, 50},
                    ShareCase{"NegativeCountsAsNone", -5, 10, false, 0, 100}),
    [](const testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.Name); });

TEST(StyleJudging, AVoteWithoutItsContestantsOrWalletStillGivesAResult)
{
    // The reply leaves out both contestants and the wallet, but the previous round's figures must
    // still come through. Ann's 3 votes against Bob's 1 give a share of 75.
    auto reply = Build<style::JudgeContestantsResponse>(
        [](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> rewards{MakeItem(b, "ticket")};
            return style::CreateJudgeContestantsResponseDirect(b, "Ann", 3, "Bob", 1, 20, 420, 2, 17, 4,
                                                               &rewards);
        });
    const auto result = StyleJudging::ResultOf(reply.Root<style::JudgeContestantsResponse>());
    // Contestants are reported as optionals and the wallet as a plain pointer, so absence is
    // tested in two different ways.
    EXPECT_EQ(result.ContestantA, std::nullopt);
    EXPECT_EQ(result.ContestantB, std::nullopt);
    EXPECT_EQ(result.EventWallet, nullptr);
    EXPECT_EQ(result.PreviousUsernameA, "Ann");
    EXPECT_EQ(result.PreviousShares.A, 75);
    EXPECT_EQ(result.TicketsWon, 20);
    EXPECT_EQ(result.Rank, 17);
    EXPECT_EQ(result.ActionRewards.size(), 1u);

    auto full = Build<style::JudgeContestantsResponse>(
        [](Builder& b)
        {
            // This contestant has an outfit and a start position but no end position, while the
            // next has both positions and no outfit. Together they show that the parts are
            // optional one by one. The second local is named bContestant because b is already the
            // builder.
            auto a = fbs::events::style::CreateStyleContestant(b, 11, MakeOutfit(b), MakeVec3(b, 1));
            auto bContestant =
                fbs::events::style::CreateStyleContestant(b, 12, 0, MakeVec3(b, 2), MakeVec3(b, 3));
            auto wallet = fbs::events::CreateEventWallet(b, 9, fbs::events::CreateEnergy(b, 1, 0, 5, 60));
            return style::CreateJudgeContestantsResponseDirect(b, "Ann", 1, "Bob", 1, 0, 0, 0, 0, 0, nullptr,
                                                               a, bContestant, true, wallet);
        });
    const auto judged = StyleJudging::ResultOf(full.Root<style::JudgeContestantsResponse>());
    ASSERT_TRUE(judged.ContestantA);
    EXPECT_EQ(judged.ContestantA->EntryId, 11u);
    EXPECT_NE(judged.ContestantA->Outfit, nullptr);
    // A position is an optional of its own inside the contestant, so it needs checking even after
    // the contestant was found.
    ASSERT_TRUE(judged.ContestantA->StartPos);
    EXPECT_EQ(judged.ContestantA->EndPos, std::nullopt);
    // The end position was made from 3 and the start from 2, so reading 3 shows that the two were
    // not confused.
    EXPECT_FLOAT_EQ((*judged.ContestantB->EndPos)[0], 3);
    ASSERT_NE(judged.EventWallet, nullptr);
    EXPECT_EQ(judged.EventWallet->LuckyTokens(), 9u);
    // The previous votes are 1 to 1, so the shown share is the tie rule at work: 50 raised to 51
    // for the winner.
    EXPECT_EQ(judged.PreviousShares.A, 51);
}

// NONE has neither an analytics name nor a helper item and gives an empty optional in both
// lookups, so callers must handle that before using the string. The helper ids are exact keys and
// do not follow the enum names: TicketHelper maps to a plural, stage_tickets_helper.
TEST(EventKinds, KindsNameTheirAnalyticsAndHelpers)
{
    using fbs::events::AnyEvent;
    EXPECT_EQ(EventKinds::AnalyticsNameOf(AnyEvent::donate_DonateEvent), "donate");
    EXPECT_EQ(EventKinds::AnalyticsNameOf(AnyEvent::style_StyleEvent), "style");
    EXPECT_EQ(EventKinds::AnalyticsNameOf(AnyEvent::NONE), std::nullopt);
    EXPECT_TRUE(EventKinds::IsIndividual(AnyEvent::prank_PrankEvent));
    EXPECT_FALSE(EventKinds::IsIndividual(AnyEvent::style_StyleEvent));
    EXPECT_EQ(EventKinds::HelperCollectibleIdOf(prank::PrankHelperType::SuccessHelper),
              "stage_success_helper");
    EXPECT_EQ(EventKinds::HelperCollectibleIdOf(prank::PrankHelperType::TicketHelper),
              "stage_tickets_helper");
    EXPECT_EQ(EventKinds::HelperCollectibleIdOf(prank::PrankHelperType::NONE), std::nullopt);
}

// The stored percent is an addition to the normal amount, not the multiplier itself: 25 gives a
// bonus of 0.25 and a multiplier of 1.25. At 0 percent the multiplier is 1, which ShowsBoost does
// not count as a boost.
TEST(EventKinds, PartyTimeMultipliesTicketsByItsPercent)
{
    auto collectible = [](uint8_t pct)
    {
        return Build<fbs::events::Collectible>(
            [=](Builder& b)
            {
                return fbs::events::CreateCollectibleDirect(b, "party_hat", "Party hat", nullptr, nullptr, 1,
                                                            0, pct, 600);
            });
    };
    const auto quarter = collectible(25);
    EXPECT_DOUBLE_EQ(EventKinds::PartyTimeBonusOf(quarter.Root<fbs::events::Collectible>()), 0.25);
    EXPECT_DOUBLE_EQ(EventKinds::PartyTimeMultiplierOf(quarter.Root<fbs::events::Collectible>()), 1.25);
    EXPECT_TRUE(EventKinds::ShowsBoost(1.25));
    const auto none = collectible(0);
    EXPECT_DOUBLE_EQ(EventKinds::PartyTimeBonusOf(none.Root<fbs::events::Collectible>()), 0.0);
    EXPECT_FALSE(
        EventKinds::ShowsBoost(EventKinds::PartyTimeMultiplierOf(none.Root<fbs::events::Collectible>())));
    EXPECT_EQ(none.Root<fbs::events::Collectible>().ShopAttributes(), nullptr) << "not tradable";

    // A start event without fields carries no duration, so the party ends at the moment it arrived
    // and its percent shows no boost.
    auto started = Build<PartyTimeStartedEvent>([](Builder& b) { return CreatePartyTimeStartedEvent(b); });
    EXPECT_EQ(EventKinds::PartyTimeEndOf(started.Root<PartyTimeStartedEvent>(), ReceivedAt), ReceivedAt);
    EXPECT_FALSE(EventKinds::ShowsBoost(started.Root<PartyTimeStartedEvent>().PartyTimePct()));
}

// KindOf checks two things before a caller acts on the tag: the kind must be known, and a kind
// other than NONE must come with content. The failures have different exception types, so they can
// be told apart.
TEST(EventKinds, ARoomInfoOfAnUnknownKindIsRefused)
{
    auto info = [](fbs::events::AnyEventRoomInfo tag, bool withContent)
    {
        return Build<fbs::events::EventRoomInfo>(
            [=](Builder& b)
            {
                // The content is a prank table whichever tag is given, which the builder accepts
                // because a union offset carries no type. That makes it possible to write a tag
                // the schema does not name.
                auto content = withContent ? fbs::events::prank::CreatePrankEventRoomInfo(b).Union() : 0;
                return fbs::events::CreateEventRoomInfoDirect(b, "ev-1", tag, content);
            });
    };
    using fbs::events::AnyEventRoomInfo;
    EXPECT_EQ(EventKinds::KindOf(info(AnyEventRoomInfo::NONE, false).Root<fbs::events::EventRoomInfo>()),
              AnyEventRoomInfo::NONE);
    EXPECT_EQ(EventKinds::KindOf(
                  info(AnyEventRoomInfo::prank_PrankEventRoomInfo, true).Root<fbs::events::EventRoomInfo>()),
              AnyEventRoomInfo::prank_PrankEventRoomInfo);
    // Tag 4 is refused even though content is present. Generated FlatBuffers verifiers let unknown
    // union tags pass, so that newer senders remain readable, which leaves the decision to code
    // such as KindOf.
    EXPECT_THROW(
        EventKinds::KindOf(info(static_cast<AnyEventRoomInfo>(4), true).Root<fbs::events::EventRoomInfo>()),
        Zenvar::ArgumentOutOfRangeException);
    // Here the tag is known but nothing stands behind it, so the error is an invalid operation and
    // not a value out of range.
    EXPECT_THROW(
        EventKinds::KindOf(
            info(AnyEventRoomInfo::style_StyleEventRoomInfo, false).Root<fbs::events::EventRoomInfo>()),
        Zenvar::InvalidOperationException);
}

// A tag does not guarantee content: the event says it is a prank event, yet the typed accessor
// gives null. The other records read the same way when built empty, so each nested part needs its
// own null check.
TEST(EventRecords, APrankEventWithoutItsContentHasNoPrankPart)
{
    auto event = Build<fbs::events::Event>(
        [](Builder& b)
        {
            return fbs::events::CreateEventDirect(b, "ev-1", nullptr, nullptr, nullptr,
                                                  fbs::events::AnyEvent::prank_PrankEvent);
        });
    EXPECT_EQ(event.Root<fbs::events::Event>().Content_as_prank_PrankEvent(), nullptr);
    auto metadata = Build<fbs::events::EventSessionMetadata>(
        [](Builder& b) { return fbs::events::CreateEventSessionMetadata(b); });
    EXPECT_EQ(metadata.Root<fbs::events::EventSessionMetadata>().Event(), nullptr);
    auto prankRoom = Build<fbs::events::prank::PrankEventRoomInfo>(
        [](Builder& b) { return fbs::events::prank::CreatePrankEventRoomInfo(b); });
    EXPECT_EQ(prankRoom.Root<fbs::events::prank::PrankEventRoomInfo>().StageTickets(), nullptr);
    // The flag and the number are stored independently. The order reports 600 seconds although it
    // does not expire, so HasExpiration has to be consulted before ExpiresIn means anything.
    auto order = Build<fbs::events::donate::DonateOrder>(
        [](Builder& b)
        { return fbs::events::donate::CreateDonateOrderDirect(b, "flowers", 3, 10, 1, 2, false, 600); });
    EXPECT_FALSE(order.Root<fbs::events::donate::DonateOrder>().HasExpiration());
    EXPECT_EQ(order.Root<fbs::events::donate::DonateOrder>().ExpiresIn(), 600u);
}

} // namespace
