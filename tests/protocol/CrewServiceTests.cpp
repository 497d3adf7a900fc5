// The crew and notification services' schema as the client uses it: union members and their tags,
// which reply answers which request, every crew request the client builds read back through the
// envelope, the crew records, the crew flag the client writes and the reward event.

#include "ServiceSchemaTesting.h"

#include "protocol/crew/CrewRules.h"
#include "protocol/generated/ServiceReplies.h"

#include <chrono>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::networking::socket::crew;
using namespace std::chrono_literals;

using Tag = AnyClientContent;

TEST(CrewServiceSchema, ClientMembersHaveTheirTags)
{
    // The tag is the number that travels with the message to say which table follows, so a member
    // that moves would make the other side read the wrong type. Numbering starts at 1 because
    // FlatBuffers keeps 0 for an empty union.
    ExpectMembers(EnumNameAnyClientContent, {{1, "CreateCrewRequest"},
                                             {2, "DisbandCrewRequest"},
                                             {3, "FindCrewsRequest"},
                                             {4, "GetCrewMembersRequest"},
                                             {5, "GetCrewActivitiesRequest"},
                                             {6, "GetCrewRoomsRequest"},
                                             {7, "JoinCrewRequest"},
                                             {8, "QuitCrewRequest"},
                                             {9, "SendCrewInvitationRequest"},
                                             {10, "SetMemberStatusRequest"},
                                             {11, "UpdateCrewRequest"},
                                             {12, "GetJoinRequestsRequest"},
                                             {13, "GetCrewProfileRequest"},
                                             {14, "GetCrewInvitesRequest"},
                                             {15, "CancelCrewInviteRequest"}});
}

TEST(CrewServiceSchema, ServerMembersHaveTheirTags)
{
    // These tags match the request tags only up to 12. NewJoinRequestEvent takes 13, so the
    // profile request with tag 13 is answered by tag 14, and the invite requests 14 and 15 by 16
    // and 17. A reply can therefore not be found by reusing the request's number.
    ExpectMembers(EnumNameAnyServerContent, {{1, "CreateCrewResponse"},
                                             {2, "DisbandCrewResponse"},
                                             {3, "FindCrewsResponse"},
                                             {4, "GetCrewMembersResponse"},
                                             {5, "GetCrewActivitiesResponse"},
                                             {6, "GetCrewRoomsResponse"},
                                             {7, "JoinCrewResponse"},
                                             {8, "QuitCrewResponse"},
                                             {9, "SendCrewInvitationResponse"},
                                             {10, "SetMemberStatusResponse"},
                                             {11, "UpdateCrewResponse"},
                                             {12, "GetJoinRequestsResponse"},
                                             {13, "NewJoinRequestEvent"},
                                             {14, "GetCrewProfileResponse"},
                                             {15, "CrewUpdatedEvent"},
                                             {16, "GetCrewInvitesResponse"},
                                             {17, "CancelCrewInviteResponse"}});
}

TEST(CrewServiceSchema, EachRequestWaitsForItsReply)
{
    // Pairs are given by name because the numbers diverge. Thirteen of the fifteen requests are
    // listed: activities and rooms have response members in the server union but no pair here. The
    // two events have no request, so nothing waits for them.
    ExpectPairings<CrewServiceReplies>(EnumNameAnyClientContent, EnumNameAnyServerContent,
                                       {{"CreateCrewRequest", "CreateCrewResponse"},
                                        {"DisbandCrewRequest", "DisbandCrewResponse"},
                                        {"FindCrewsRequest", "FindCrewsResponse"},
                                        {"GetCrewMembersRequest", "GetCrewMembersResponse"},
                                        {"JoinCrewRequest", "JoinCrewResponse"},
                                        {"QuitCrewRequest", "QuitCrewResponse"},
                                        {"SendCrewInvitationRequest", "SendCrewInvitationResponse"},
                                        {"SetMemberStatusRequest", "SetMemberStatusResponse"},
                                        {"UpdateCrewRequest", "UpdateCrewResponse"},
                                        {"GetJoinRequestsRequest", "GetJoinRequestsResponse"},
                                        {"GetCrewProfileRequest", "GetCrewProfileResponse"},
                                        {"GetCrewInvitesRequest", "GetCrewInvitesResponse"},
                                        {"CancelCrewInviteRequest", "CancelCrewInviteResponse"}});
}

// Holds no state of its own; it exists to give the suite its parameter type, one RoundTrip per
// request.
class CrewServiceRequestRoundTrip : public testing::TestWithParam<RoundTrip<Tag>>
{
};

TEST_P(CrewServiceRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    // The content type and the service type are the same for each case, so they are fixed here and
    // a case brings only its name, tag, builder and reader.
    ExpectRoundTrip<ClientContent>(ClientServiceType::Crew, GetParam());
}

// RoundTrip is written without its template argument, which the compiler deduces from the Tag
// value in each entry. The function at the end names each test after its request, so a failure
// shows the message and not an index; those names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Requests, CrewServiceRequestRoundTrip,
    testing::Values(
        RoundTrip{
            "CreateCrewRequest", Tag::CreateCrewRequest,
            [](Builder& b)
            {
                // Strings and nested tables have to be complete before the table that refers to
                // them is started, as FlatBuffers does not allow one object to be built inside
                // another. That is why the offsets are gathered first.
                auto v0 = b.CreateString("Name");
                auto v1 = MakeFlag(b);
                auto v2 = b.CreateString("Description");
                // Open is passed as true because false is its default and would not be written, so
                // a lost field would look the same as a correct one. Union() drops the static type
                // from the offset; from here on only the tag tells what the table is.
                return fbs::networking::socket::crew::CreateCreateCrewRequest(b, v0, v1, v2, true).Union();
            },
            [](const void* p)
            {
                // The reader gets an untyped pointer, so this cast must name the same table as the
                // entry's tag. The compiler cannot notice a mismatch.
                const auto* t = static_cast<const fbs::networking::socket::crew::CreateCrewRequest*>(p);
                EXPECT_EQ(Str(t->Name()), "Name");
                ExpectFlag(t->Flag());
                EXPECT_EQ(Str(t->Description()), "Description");
                EXPECT_EQ(t->Open(), true);
            }},
        RoundTrip{"DisbandCrewRequest", Tag::DisbandCrewRequest,
                  [](Builder& b)
                  {
                      // The request has no fields, so an empty table is started and finished
                      // straight away. Its reader can only check that the table arrived: an empty
                      // table is still a present union value, unlike a null one.
                      fbs::networking::socket::crew::DisbandCrewRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{"FindCrewsRequest", Tag::FindCrewsRequest,
                  [](Builder& b)
                  {
                      // The sample text repeats the field's name, so a value that turns up in
                      // another field is easy to recognise in a failure message.
                      auto v0 = b.CreateString("Name");
                      return fbs::networking::socket::crew::CreateFindCrewsRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::crew::FindCrewsRequest*>(p);
                      EXPECT_EQ(Str(t->Name()), "Name");
                  }},
        RoundTrip{"GetCrewMembersRequest", Tag::GetCrewMembersRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("CrewId");
                      // Page 3 is used because page 0 is the default and is left out of the
                      // buffer, which would prove nothing about the field.
                      return fbs::networking::socket::crew::CreateGetCrewMembersRequest(b, v0, 3).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::crew::GetCrewMembersRequest*>(p);
                      EXPECT_EQ(Str(t->CrewId()), "CrewId");
                      EXPECT_EQ(t->Page(), 3);
                  }},
        RoundTrip{"JoinCrewRequest", Tag::JoinCrewRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Id");
                      return fbs::networking::socket::crew::CreateJoinCrewRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::crew::JoinCrewRequest*>(p);
                      EXPECT_EQ(Str(t->Id()), "Id");
                  }},
        RoundTrip{"QuitCrewRequest", Tag::QuitCrewRequest,
                  [](Builder& b)
                  {
                      // Like the disband request, this one carries no data; the tag alone holds
                      // the meaning.
                      fbs::networking::socket::crew::QuitCrewRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{"SendCrewInvitationRequest", Tag::SendCrewInvitationRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("UserId");
                      return fbs::networking::socket::crew::CreateSendCrewInvitationRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::crew::SendCrewInvitationRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                  }},
        RoundTrip{"SetMemberStatusRequest", Tag::SetMemberStatusRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("UserId");
                      return fbs::networking::socket::crew::CreateSetMemberStatusRequest(
                                 b, v0, fbs::crew::CrewRank::Invited)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::crew::SetMemberStatusRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      // The rank is a scalar stored in the table itself, so it needs no offset
                      // prepared beforehand, unlike the user id.
                      EXPECT_EQ(t->Rank(), fbs::crew::CrewRank::Invited);
                  }},
        RoundTrip{
            "UpdateCrewRequest", Tag::UpdateCrewRequest,
            [](Builder& b)
            {
                // An update has the same four fields in the same order as a creation. Both entries
                // are spelled out because the generated types are unrelated, and a change to one
                // table does not carry over to the other.
                auto v0 = b.CreateString("Name");
                auto v1 = MakeFlag(b);
                auto v2 = b.CreateString("Description");
                return fbs::networking::socket::crew::CreateUpdateCrewRequest(b, v0, v1, v2, true).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::crew::UpdateCrewRequest*>(p);
                EXPECT_EQ(Str(t->Name()), "Name");
                ExpectFlag(t->Flag());
                EXPECT_EQ(Str(t->Description()), "Description");
                EXPECT_EQ(t->Open(), true);
            }},
        RoundTrip{"GetJoinRequestsRequest", Tag::GetJoinRequestsRequest,
                  [](Builder& b)
                  { return fbs::networking::socket::crew::CreateGetJoinRequestsRequest(b, 2).Union(); },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::crew::GetJoinRequestsRequest*>(p);
                      // Page is the only field here, and again a value other than zero is needed
                      // for it to be stored at all.
                      EXPECT_EQ(t->Page(), 2);
                  }},
        RoundTrip{"GetCrewProfileRequest", Tag::GetCrewProfileRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("CrewId");
                      return fbs::networking::socket::crew::CreateGetCrewProfileRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::crew::GetCrewProfileRequest*>(p);
                      EXPECT_EQ(Str(t->CrewId()), "CrewId");
                  }},
        RoundTrip{"GetCrewInvitesRequest", Tag::GetCrewInvitesRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("CrewId");
                      // The second id is optional. This case fills it in, and the test on defaults
                      // below covers the request without it.
                      auto v1 = b.CreateString("LastInviteeId");
                      return fbs::networking::socket::crew::CreateGetCrewInvitesRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::crew::GetCrewInvitesRequest*>(p);
                      EXPECT_EQ(Str(t->CrewId()), "CrewId");
                      EXPECT_EQ(Str(t->LastInviteeId()), "LastInviteeId");
                  }},
        RoundTrip{"CancelCrewInviteRequest", Tag::CancelCrewInviteRequest,
                  [](Builder& b)
                  {
                      // The user comes before the crew here. Both arguments are string offsets, so
                      // swapping them would compile; the two different texts are what reveal it.
                      auto v0 = b.CreateString("UserId");
                      auto v1 = b.CreateString("CrewId");
                      return fbs::networking::socket::crew::CreateCancelCrewInviteRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::crew::CancelCrewInviteRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(Str(t->CrewId()), "CrewId");
                  }}),
    [](const testing::TestParamInfo<RoundTrip<Tag>>& info) { return std::string(info.param.Name); });

TEST(CrewServiceSchema, AClosedCrewAndTheFirstPageLeaveTheirDefaultsOut)
{
    auto create = Build<CreateCrewRequest>(
        [](Builder& b)
        {
            // Only the emblem is set; pattern and colours keep the model's own initial values,
            // which is enough to build a flag.
            CrewRules::FlagModel model;
            model.Emblem = "star";
            // The name and the flag may be built inside the argument list, because both are
            // finished before the function starts the request table. Description and Open are left
            // to their default arguments.
            return CreateCreateCrewRequest(b, b.CreateString("Knights"), CrewRules::BuildFlag(b, model));
        });
    // Slots count from 0 in the order name, flag, description, open, so 3 is Open. The default is
    // not written, yet the accessor on the next line still returns false: a reader cannot tell an
    // omitted value from one set to the default.
    EXPECT_FALSE(HasSlot(&create.Root<CreateCrewRequest>(), 3));
    EXPECT_FALSE(create.Root<CreateCrewRequest>().Open());
    auto members = Build<GetCrewMembersRequest>(
        [](Builder& b) { return CreateGetCrewMembersRequestDirect(b, "crew-1", 0); });
    // Slot 0 is the crew id and slot 1 the page. Asking for page 0 thus sends no page at all.
    EXPECT_FALSE(HasSlot(&members.Root<GetCrewMembersRequest>(), 1));
    auto invites = Build<GetCrewInvitesRequest>([](Builder& b)
                                                { return CreateGetCrewInvitesRequestDirect(b, "crew-1"); });
    // An absent string reads as a null pointer, not as empty text, so code that uses this id has
    // to test it first.
    EXPECT_EQ(invites.Root<GetCrewInvitesRequest>().LastInviteeId(), nullptr);
}

TEST(CrewServiceSchema, RequestsWithoutTheirRequiredFieldsFail)
{
    // One builder serves all the attempts. FlatBuffers checks required fields after closing a
    // table, so a failed attempt does not leave the builder stuck inside an open one.
    Builder builder;
    // The flag is what is missing: the request built in the previous test has no description
    // either and succeeds.
    EXPECT_THROW(CreateCreateCrewRequestDirect(builder, "Knights"), Zenvar::InvalidOperationException);
    // "bob" fills the user id, which comes first, and the crew id stays unset. Having one of two
    // required fields is not enough.
    EXPECT_THROW(CreateCancelCrewInviteRequestDirect(builder, "bob"), Zenvar::InvalidOperationException);
    EXPECT_THROW(CreateJoinCrewRequest(builder), Zenvar::InvalidOperationException);
    // Creating this builder already opens the content table, so it has to come after the other
    // attempts; starting a table while another is open is not allowed.
    ClientContentBuilder content(builder);
    EXPECT_THROW(content.Finish(), Zenvar::InvalidOperationException) << "the crew content needs its request";
}

TEST(CrewServiceSchema, AJoinAnswerWithoutCrewLeavesTheCrewAsItWas)
{
    // The crew is optional in this answer, so an empty one builds without an exception. Whoever
    // reads it must treat a null Crew() as a normal result and not follow the pointer.
    auto join = Build<JoinCrewResponse>([](Builder& b) { return CreateJoinCrewResponse(b); });
    EXPECT_EQ(join.Root<JoinCrewResponse>().Crew(), nullptr);
}

TEST(CrewRules, FlagColoursAreUpperCaseHex)
{
    // Each channel gives exactly two digits. 0x0C has to become "0C", since without the leading
    // zero the text would be one digit short and the channels could not be told apart.
    EXPECT_EQ(CrewRules::ColorText({0xAB, 0x0C, 0xFF}), "#AB0CFF");
    CrewRules::FlagModel model;
    model.Pattern = 4;
    model.BaseColor = {255, 0, 0};
    model.PatternColor = {0, 16, 255};
    model.Emblem = "lion";
    model.EmblemColor = {1, 2, 3};
    auto flag = Build<fbs::crew::CrewFlag>([&](Builder& b) { return CrewRules::BuildFlag(b, model); });
    // The reference points into the buffer owned by flag, so it is valid only while flag exists.
    const auto& read = flag.Root<fbs::crew::CrewFlag>();
    // The list holds the base colour first and the pattern colour second, so the order carries
    // meaning. The channels 0, 16 and 255 become 00, 10 and FF. The emblem's colour is not in the
    // list but has its own field.
    ExpectStrings(read.PatternColors(), {"#FF0000", "#0010FF"});
    EXPECT_EQ(Str(read.EmblemColor()), "#010203");
    EXPECT_EQ(Str(read.Emblem()), "lion");
    EXPECT_EQ(read.Pattern(), 4);
}

TEST(CrewRecords, TheSessionMetadataSkipsItsFirstTwoSlots)
{
    auto metadata = Build<fbs::crew::CrewSessionMetadata>(
        [](Builder& b)
        {
            // The inner crew table is complete before the metadata table begins, because arguments
            // are evaluated before the call.
            return fbs::crew::CreateCrewSessionMetadata(
                b, fbs::crew::CreateCrewDirect(b, "crew-1", "Knights"), fbs::crew::CrewRank::Admin);
        });
    const auto& read = metadata.Root<fbs::crew::CrewSessionMetadata>();
    // Slots 0 and 1 stay empty and the crew sits in slot 2. Numbering the fields from 0 would
    // still compile, but would put the crew where readers of this layout do not look.
    EXPECT_FALSE(HasSlot(&read, 0));
    EXPECT_FALSE(HasSlot(&read, 1));
    EXPECT_TRUE(HasSlot(&read, 2));
    EXPECT_EQ(Str(read.Crew()->Name()), "Knights");
    EXPECT_EQ(read.Rank(), fbs::crew::CrewRank::Admin);

    auto profile = Build<fbs::crew::CrewProfile>(
        [](Builder& b)
        {
            // The vector is passed by address and copied into the buffer during the call, so a
            // local inside the builder function lives long enough.
            std::vector<fbs::crew::CrewPermission> permissions{fbs::crew::CrewPermission::Kick,
                                                               fbs::crew::CrewPermission::CreateRoom};
            return fbs::crew::CreateCrewProfileDirect(b, 0, "We joust", &permissions,
                                                      fbs::crew::CrewRank::Member, 0, 3);
        });
    // The size is asserted, not just expected, because Get(1) below may only be called when a
    // second entry exists.
    ASSERT_EQ(profile.Root<fbs::crew::CrewProfile>().Permissions()->size(), 2u);
    // The second entry is checked to show that the list keeps the order in which it was given.
    EXPECT_EQ(profile.Root<fbs::crew::CrewProfile>().Permissions()->Get(1),
              fbs::crew::CrewPermission::CreateRoom);
    EXPECT_EQ(profile.Root<fbs::crew::CrewProfile>().PendingJoinRequestsCount(), 3);
}

namespace notification = fbs::networking::socket::notification;

TEST(NotificationServiceSchema, ServerMembersHaveTheirTags)
{
    // Two members have names ending in V2 and hold tags 8 and 9 like any others. Only the number
    // goes over the wire, so a rename is harmless to the other side, while reordering the list is
    // not.
    ExpectMembers(notification::EnumNameAnyServerContent, {{1, "LocationChangeEvent"},
                                                           {2, "NewMessageEvent"},
                                                           {3, "PushTokenPopupEvent"},
                                                           {4, "ReceivedKarmaEvent"},
                                                           {5, "TradeUpdateEvent"},
                                                           {6, "LevelUpEvent"},
                                                           {7, "StartedPartyEvent"},
                                                           {8, "InventoryChangeEventV2"},
                                                           {9, "SpamDetectedEventV2"},
                                                           {10, "MarketplaceItemSoldEvent"}});
}

TEST(NotificationServiceSchema, RewardsAreAddedOnlyWhenTheEventSaysSo)
{
    const auto content = ServerPayload<notification::ServerContent>(
        ServerServiceType::Notification, notification::AnyServerContent::InventoryChangeEventV2,
        [](Builder& b)
        {
            // The vector holds offsets, not items: each item must already be finished in the same
            // builder before the list is written.
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> rewards{MakeItem(b, "gold")};
            return notification::CreateInventoryChangeEventV2Direct(
                       b, notification::InventoryChangeSource::RewardVideo, &rewards)
                .Union();
        });
    // The accessor returns null when the union carries another tag, so the assertion guards the
    // reads below as well as checking the type.
    const auto* change = content->Content_as_InventoryChangeEventV2();
    ASSERT_NE(change, nullptr);
    EXPECT_FALSE(HasSlot(change, 0));
    // The flag was not passed and reads as false even though the rewards list has an entry. The
    // presence of rewards therefore says nothing about whether the inventory should be updated;
    // the two must be read separately.
    EXPECT_FALSE(change->ShouldUpdateInventory());
    EXPECT_EQ(change->Rewards()->size(), 1u);
    EXPECT_TRUE(CrewRules::ReportsAdReward(change->Source()));
    // The result depends on the source alone. A reward video and the offerwall count as ad
    // rewards, whereas a server reward and a cancelled trade do not, although they too are
    // inventory changes.
    EXPECT_TRUE(CrewRules::ReportsAdReward(notification::InventoryChangeSource::Offerwall));
    EXPECT_FALSE(CrewRules::ReportsAdReward(notification::InventoryChangeSource::ServerReward));
    EXPECT_FALSE(CrewRules::ReportsAdReward(notification::InventoryChangeSource::TradeCancelled));

    auto sold = Build<notification::MarketplaceItemSoldEvent>(
        [](Builder& b) { return notification::CreateMarketplaceItemSoldEvent(b); });
    // A sale can be reported without its item, and the event still builds, so the item has to be
    // tested for null before use.
    EXPECT_EQ(sold.Root<notification::MarketplaceItemSoldEvent>().Item(), nullptr);
}

} // namespace
