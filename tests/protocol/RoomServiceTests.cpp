// The room service's schema as the client uses it: union members and their tags, which reply answers
// which request, every request the client builds read back through the envelope, and the rules
// of the room, voice and tip-jar messages and the room records.

#include "ServiceSchemaTesting.h"

#include "protocol/generated/ServiceReplies.h"
#include "protocol/room/IsoRoomRules.h"
#include "protocol/room/RoomRules.h"

#include <chrono>
#include <limits>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::networking::socket::room;
using Tag = AnyClientContent;
using namespace std::chrono_literals;

// A fixed instant, so the end times below can be compared exactly. For example, a boost of 600 s
// has to end 1,800,000,600 s after the clock's epoch. Being far from the epoch, it also exposes a
// rule that returns the bare duration and forgets to add the time of receipt.
const RoomRules::TimePoint ReceivedAt = RoomRules::TimePoint{} + 1'800'000'000s;

// A union tag is the number that travels in the message, so a member keeps its number for as long
// as both ends must understand each other. Inserting a member in the middle would shift those
// after it, and the peer would read one table as another.
TEST(RoomServiceSchema, ClientMembersHaveTheirTags)
{
    // The list starts at 1 because FlatBuffers reserves tag 0 of a union for NONE, the state with
    // no content.
    ExpectMembers(EnumNameAnyClientContent, {{1, "ConnectRoomRequest"},
                                             {2, "LeaveCurrentRoomEvent"},
                                             {3, "socket_KeepAliveEvent"},
                                             {4, "InviteUsersRequest"},
                                             {5, "AvatarEmoteEvent"},
                                             {6, "CreateRoomRequest"},
                                             {7, "UpdateRoomProfileRequest"},
                                             {8, "GetRoomProfileRequest"},
                                             {9, "SendKarmaRequest"},
                                             {10, "GetBannedUsersRequest"},
                                             {11, "DeleteRoomRequest"},
                                             {12, "SetIdleAnimationRequest"},
                                             {13, "SendReactionRequest"},
                                             {14, "BoostRoomRequest"},
                                             {15, "voice_AcceptSpeakerRequest"},
                                             {16, "voice_AddVoiceTimeRequest"},
                                             {17, "voice_InviteSpeakerRequest"},
                                             {18, "voice_RemoveSpeakerRequest"},
                                             {19, "voice_ChangeMuteStatusRequest"},
                                             {20, "voice_EndVoiceTimeRequest"},
                                             {21, "CancelQuickChatRoomJoinRequest"},
                                             {22, "JoinQuickChatRoomRequest"},
                                             {23, "SendTipRequest"},
                                             {24, "tip_jar_GetRecentTipsRequest"},
                                             {25, "tip_jar_GetTopTippersRequest"},
                                             {26, "tip_jar_ClaimTipJarRequest"},
                                             {27, "tip_jar_GetTipJarRequest"},
                                             {28, "tip_jar_DeleteRecentTipMessageRequest"},
                                             {29, "SendChannelMessageRequest"},
                                             {30, "room3D_LeaveRoomRequest"}});
}

// The server union is numbered independently of the client one: AvatarEmoteEvent is 5 when sent
// and 2 when received. A tag therefore means nothing until the direction is known, and numbers
// must not be carried over from one list to the other.
TEST(RoomServiceSchema, ServerMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyServerContent, {{1, "InviteUsersResponse"},
                                             {2, "AvatarEmoteEvent"},
                                             {3, "UpdateRoomProfileResponse"},
                                             {4, "GetRoomProfileResponse"},
                                             {5, "SendKarmaResponse"},
                                             {6, "CreateRoomResponse"},
                                             {7, "GetBannedUsersResponse"},
                                             {8, "DeleteRoomResponse"},
                                             {9, "ChangeRoomEvent"},
                                             {10, "SetIdleAnimationResponse"},
                                             {11, "IdleAnimationChangedEvent"},
                                             {12, "SendReactionResponse"},
                                             {13, "SentReactionEvent"},
                                             {14, "SpamDetectedEvent"},
                                             {15, "BoostRoomResponse"},
                                             {16, "RoomBoostedEvent"},
                                             {17, "voice_AcceptSpeakerResponse"},
                                             {18, "voice_AddVoiceTimeResponse"},
                                             {19, "voice_InviteSpeakerResponse"},
                                             {20, "voice_RemoveSpeakerResponse"},
                                             {21, "voice_SpeakerInvitationEvent"},
                                             {22, "voice_VoiceTimeUpdatedEvent"},
                                             {23, "voice_ChangeMuteStatusResponse"},
                                             {24, "voice_EndVoiceTimeResponse"},
                                             {25, "TipReactionEvent"},
                                             {26, "CancelQuickChatRoomJoinResponse"},
                                             {27, "JoinQuickChatRoomResponse"},
                                             {28, "UpdateQuickChatRoomProgressEvent"},
                                             {29, "SendTipResponse"},
                                             {30, "tip_jar_GetRecentTipsResponse"},
                                             {31, "tip_jar_GetTopTippersResponse"},
                                             {32, "tip_jar_ClaimTipJarResponse"},
                                             {33, "tip_jar_GetTipJarResponse"},
                                             {34, "tip_jar_DeleteRecentTipMessageResponse"},
                                             {35, "tip_jar_TipJarOwnerUpdateEvent"},
                                             {36, "ChannelMessageEvent"},
                                             {37, "SendChannelMessageResponse"},
                                             {38, "room3D_LeaveRoomResponse"},
                                             {39, "RoomModeratedEvent"}});
}

// The traits map a C++ table type to its tag at compile time. A table from another namespace gets
// an enumerator prefixed with that namespace, so this ties the prefixed names to the types they
// stand for, which the name lists above cannot do.
TEST(RoomServiceSchema, TablesOfOtherNamespacesAreMembersUnderTheirOwnTags)
{
    // KeepAliveEvent lives one namespace above the room tables, hence the full qualification and
    // the socket_ prefix. Casting both sides to int makes a failure print the two tag numbers.
    EXPECT_EQ(static_cast<int>(AnyClientContentTraits<fbs::networking::socket::KeepAliveEvent>::enum_value),
              static_cast<int>(Tag::socket_KeepAliveEvent));
    EXPECT_EQ(static_cast<int>(AnyClientContentTraits<voice::ChangeMuteStatusRequest>::enum_value),
              static_cast<int>(Tag::voice_ChangeMuteStatusRequest));
    EXPECT_EQ(static_cast<int>(AnyClientContentTraits<tip_jar::GetTipJarRequest>::enum_value),
              static_cast<int>(Tag::tip_jar_GetTipJarRequest));
    // room3D sits beside the room namespace, not inside it, so the using directives do not reach
    // it and the type is spelled out in full.
    EXPECT_EQ(static_cast<int>(
                  AnyClientContentTraits<fbs::networking::socket::room3D::LeaveRoomRequest>::enum_value),
              static_cast<int>(Tag::room3D_LeaveRoomRequest));
    // The same exchange has a different number in each direction: the request is 30 in the client
    // union and its response 38 in the server union.
    EXPECT_EQ(static_cast<int>(
                  AnyServerContentTraits<fbs::networking::socket::room3D::LeaveRoomResponse>::enum_value),
              static_cast<int>(AnyServerContent::room3D_LeaveRoomResponse));
    EXPECT_EQ(static_cast<int>(AnyServerContentTraits<voice::VoiceTimeUpdatedEvent>::enum_value),
              static_cast<int>(AnyServerContent::voice_VoiceTimeUpdatedEvent));
}

// The pairs are written out because a reply cannot be computed from its request's tag:
// UpdateRoomProfileRequest is 7 and its response 3. Matching names in the two unions do not put a
// pair in this table either, as SendKarmaRequest and SendKarmaResponse show.
TEST(RoomServiceSchema, EachRequestWaitsForItsReply)
{
    ExpectPairings<RoomServiceReplies>(
        EnumNameAnyClientContent, EnumNameAnyServerContent,
        {{"CreateRoomRequest", "CreateRoomResponse"},
         {"UpdateRoomProfileRequest", "UpdateRoomProfileResponse"},
         {"GetRoomProfileRequest", "GetRoomProfileResponse"},
         {"GetBannedUsersRequest", "GetBannedUsersResponse"},
         {"DeleteRoomRequest", "DeleteRoomResponse"},
         {"SetIdleAnimationRequest", "SetIdleAnimationResponse"},
         {"SendReactionRequest", "SendReactionResponse"},
         {"BoostRoomRequest", "BoostRoomResponse"},
         {"voice_AcceptSpeakerRequest", "voice_AcceptSpeakerResponse"},
         {"voice_AddVoiceTimeRequest", "voice_AddVoiceTimeResponse"},
         {"voice_InviteSpeakerRequest", "voice_InviteSpeakerResponse"},
         {"voice_RemoveSpeakerRequest", "voice_RemoveSpeakerResponse"},
         {"voice_ChangeMuteStatusRequest", "voice_ChangeMuteStatusResponse"},
         {"voice_EndVoiceTimeRequest", "voice_EndVoiceTimeResponse"},
         {"SendTipRequest", "SendTipResponse"},
         {"tip_jar_GetRecentTipsRequest", "tip_jar_GetRecentTipsResponse"},
         {"tip_jar_GetTopTippersRequest", "tip_jar_GetTopTippersResponse"},
         {"tip_jar_GetTipJarRequest", "tip_jar_GetTipJarResponse"},
         {"SendChannelMessageRequest", "SendChannelMessageResponse"},
         {"tip_jar_ClaimTipJarRequest", "tip_jar_ClaimTipJarResponse"},
         {"tip_jar_DeleteRecentTipMessageRequest", "tip_jar_DeleteRecentTipMessageResponse"}});
    // One-way messages wait for nothing; joining is answered on the iso-room service.
    EXPECT_EQ(RoomServiceReplies::ReplyTo(Tag::AvatarEmoteEvent), std::nullopt);
    EXPECT_EQ(RoomServiceReplies::ReplyTo(Tag::socket_KeepAliveEvent), std::nullopt);
    // The suffix Request does not by itself mean that a reply is awaited on this service, so a
    // caller has to handle nullopt here as it does for events.
    EXPECT_EQ(RoomServiceReplies::ReplyTo(Tag::ConnectRoomRequest), std::nullopt);
}

// The fixture is empty because a case brings everything with it: a name, the union tag, a function
// that builds the table and one that checks it.
class RoomRequestRoundTrip : public testing::TestWithParam<RoundTrip<Tag>>
{
};

// The table reaches the check as an untyped pointer, so the compiler cannot notice a mismatch. The
// tag, the Create call and the cast of one case must name the same table, otherwise the fields are
// read through the wrong layout.
TEST_P(RoomRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    ExpectRoundTrip<ClientContent>(ClientServiceType::Room, GetParam());
}

// Each string holds its own field's name, so two swapped string arguments, which have the same
// type and compile without complaint, fail on reading. Other fields use values that stand out from
// their known defaults where one is shown below. The last argument turns the case name into the
// test's name, so names must be unique and contain only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Requests, RoomRequestRoundTrip,
    testing::Values(
        RoundTrip{"ConnectRoomRequest", Tag::ConnectRoomRequest,
                  [](Builder& b)
                  {
                      // Strings are created before the Create call because FlatBuffers cannot
                      // write a string while a table is open. The numbers in the variable names
                      // follow the argument positions; v4 is missing because that place is taken
                      // by the connection type, which is stored inline and needs no offset.
                      auto v0 = b.CreateString("RoomId");
                      auto v1 = b.CreateString("Codename");
                      auto v2 = b.CreateString("OwnerId");
                      auto v3 = b.CreateString("DestinationId");
                      auto v5 = b.CreateString("PreferredLanguageCode");
                      auto v6 = b.CreateString("Deeplink");
                      return fbs::networking::socket::room::CreateConnectRoomRequest(
                                 b, v0, v1, v2, v3,
                                 fbs::networking::socket::room::ConnectRoomType::PlayerOrSpectator, v5, v6)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::ConnectRoomRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(Str(t->Codename()), "Codename");
                      EXPECT_EQ(Str(t->OwnerId()), "OwnerId");
                      EXPECT_EQ(Str(t->DestinationId()), "DestinationId");
                      // An omitted ConnectionType reads as Player, so PlayerOrSpectator proves
                      // that the value was really carried.
                      EXPECT_EQ(t->ConnectionType(),
                                fbs::networking::socket::room::ConnectRoomType::PlayerOrSpectator);
                      EXPECT_EQ(Str(t->PreferredLanguageCode()), "PreferredLanguageCode");
                      EXPECT_EQ(Str(t->Deeplink()), "Deeplink");
                  }},
        RoundTrip{"CreateRoomRequest", Tag::CreateRoomRequest,
                  [](Builder& b)
                  {
                      // Here the numbers follow the table's slots, not the argument positions.
                      // LayoutName is v6 and is slot 6 in the missing-field cases below, and
                      // AllowsSpectating, which comes after v11, is slot 12.
                      auto v1 = b.CreateString("Name");
                      auto v3 = b.CreateString("RoomDescription");
                      auto v6 = b.CreateString("LayoutName");
                      auto v7 = b.CreateString("MusicDispName");
                      auto v8 = b.CreateString("MusicUrl");
                      auto v9 = b.CreateString("CrewId");
                      auto v10 = b.CreateString("ContentLanguage");
                      auto v11 = b.CreateString("Subcategory");
                      // The doubled word is regular: FlatBuffers puts Create in front of the table
                      // name, which is itself CreateRoomRequest. The type passed is not Iso, since
                      // Iso is the default and would read back correctly even if it had been lost.
                      return fbs::networking::socket::room::CreateCreateRoomRequest(
                                 b, fbs::room::RoomType::Zenvar, v1, v3, 6, fbs::room::AccessPolicy::OnlyMe,
                                 v6, v7, v8, v9, v10, v11, false)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::room::CreateRoomRequest*>(p);
                      EXPECT_EQ(t->Type(), fbs::room::RoomType::Zenvar);
                      EXPECT_EQ(Str(t->Name()), "Name");
                      EXPECT_EQ(Str(t->RoomDescription()), "RoomDescription");
                      EXPECT_EQ(t->MaxCount(), 6);
                      EXPECT_EQ(t->AccessPolicy(), fbs::room::AccessPolicy::OnlyMe);
                      EXPECT_EQ(Str(t->LayoutName()), "LayoutName");
                      EXPECT_EQ(Str(t->MusicDispName()), "MusicDispName");
                      EXPECT_EQ(Str(t->MusicUrl()), "MusicUrl");
                      EXPECT_EQ(Str(t->CrewId()), "CrewId");
                      EXPECT_EQ(Str(t->ContentLanguage()), "ContentLanguage");
                      EXPECT_EQ(Str(t->Subcategory()), "Subcategory");
                      // False is the telling value here: an absent flag reads as true, so a lost
                      // field would fail this line.
                      EXPECT_EQ(t->AllowsSpectating(), false);
                  }},
        RoundTrip{"UpdateRoomProfileRequest", Tag::UpdateRoomProfileRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      auto v1 = b.CreateString("Name");
                      auto v2 = b.CreateString("RoomDescription");
                      auto v6 = b.CreateString("MusicDispName");
                      auto v7 = b.CreateString("MusicUrl");
                      auto v8 = b.CreateString("ContentLanguage");
                      auto v9 = b.CreateString("DirectorySubcategory");
                      auto v11 = b.CreateString("ThumbnailFileKey");
                      auto v13 = b.CreateString("ImageFileKey");
                      // The two flags get opposite values, true for IsHome and false for
                      // AllowsSpectating. If the arguments were exchanged, both reads would be
                      // wrong, although the call would still compile.
                      return fbs::networking::socket::room::CreateUpdateRoomProfileRequest(
                                 b, v0, v1, v2, 5, fbs::room::AccessPolicy::OnlyMe, v6, v7, v8, v9, true, v11,
                                 false, v13)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::UpdateRoomProfileRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(Str(t->Name()), "Name");
                      EXPECT_EQ(Str(t->RoomDescription()), "RoomDescription");
                      EXPECT_EQ(t->MaxCount(), 5);
                      EXPECT_EQ(t->AccessPolicy(), fbs::room::AccessPolicy::OnlyMe);
                      EXPECT_EQ(Str(t->MusicDispName()), "MusicDispName");
                      EXPECT_EQ(Str(t->MusicUrl()), "MusicUrl");
                      EXPECT_EQ(Str(t->ContentLanguage()), "ContentLanguage");
                      EXPECT_EQ(Str(t->DirectorySubcategory()), "DirectorySubcategory");
                      EXPECT_EQ(t->IsHome(), true);
                      EXPECT_EQ(Str(t->ThumbnailFileKey()), "ThumbnailFileKey");
                      EXPECT_EQ(t->AllowsSpectating(), false);
                      EXPECT_EQ(Str(t->ImageFileKey()), "ImageFileKey");
                  }},
        RoundTrip{"GetRoomProfileRequest", Tag::GetRoomProfileRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      return fbs::networking::socket::room::CreateGetRoomProfileRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::GetRoomProfileRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                  }},
        RoundTrip{"GetBannedUsersRequest", Tag::GetBannedUsersRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      return fbs::networking::socket::room::CreateGetBannedUsersRequest(b, v0, 3).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::GetBannedUsersRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(t->Page(), 3);
                  }},
        RoundTrip{"DeleteRoomRequest", Tag::DeleteRoomRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      return fbs::networking::socket::room::CreateDeleteRoomRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::room::DeleteRoomRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                  }},
        RoundTrip{"BoostRoomRequest", Tag::BoostRoomRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      // The amount is 14 because an omitted amount reads as 1; a check with 1
                      // could not tell a written field from a missing one.
                      return fbs::networking::socket::room::CreateBoostRoomRequest(
                                 b, v0, fbs::networking::socket::room::BoostRoomRequestCost::RoomBoostToken,
                                 14)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::room::BoostRoomRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(t->CostType(),
                                fbs::networking::socket::room::BoostRoomRequestCost::RoomBoostToken);
                      EXPECT_EQ(t->BoostAmount(), 14);
                  }},
        RoundTrip{
            "tip_jar_GetRecentTipsRequest", Tag::tip_jar_GetRecentTipsRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                return fbs::networking::socket::room::tip_jar::CreateGetRecentTipsRequest(b, v0, 3).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::tip_jar::GetRecentTipsRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(t->Page(), 3);
            }},
        RoundTrip{
            "tip_jar_GetTopTippersRequest", Tag::tip_jar_GetTopTippersRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                // This request carries the same two values as GetRecentTipsRequest, a room id and
                // a page. The field checks alone could not tell the two apart, so the tag is what
                // separates them.
                return fbs::networking::socket::room::tip_jar::CreateGetTopTippersRequest(b, v0, 3).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::tip_jar::GetTopTippersRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(t->Page(), 3);
            }},
        RoundTrip{
            "tip_jar_GetTipJarRequest", Tag::tip_jar_GetTipJarRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("TipJarId");
                auto v1 = b.CreateString("RoomId");
                // The tip jar's id comes before the room's id, unlike the other requests here,
                // which begin with the room. Both are string offsets, so only the values read back
                // reveal a swap.
                return fbs::networking::socket::room::tip_jar::CreateGetTipJarRequest(b, v0, v1).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::tip_jar::GetTipJarRequest*>(p);
                EXPECT_EQ(Str(t->TipJarId()), "TipJarId");
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
            }}),
    [](const testing::TestParamInfo<RoundTrip<Tag>>& info) { return std::string(info.param.Name); });

// FlatBuffers leaves out a scalar that equals its schema default, and the reader supplies the
// default when the slot is absent. Sender and receiver must therefore agree on the default:
// changing it would silently alter the meaning of messages that omit the field. HasSlot looks at
// what was written, while the accessor shows what a reader gets.
TEST(RoomServiceSchema, DefaultsThatAreNotZeroStayOffTheWire)
{
    auto boost =
        Build<BoostRoomRequest>([](Builder& b) { return CreateBoostRoomRequestDirect(b, "room-1"); });
    // The reference points into the buffer held by boost, so boost has to outlive it.
    const auto& boostRead = boost.Root<BoostRoomRequest>();
    // Slots count from zero in schema order: the room id is 0, the cost type 1 and the amount 2.
    // Nothing is written for the amount, yet the next line reads 1.
    EXPECT_FALSE(HasSlot(&boostRead, 2));
    EXPECT_EQ(boostRead.BoostAmount(), 1u);
    auto tenBoosts = Build<BoostRoomRequest>(
        [](Builder& b)
        { return CreateBoostRoomRequestDirect(b, "room-1", BoostRoomRequestCost::RoomBoostToken, 10); });
    // Ten differs from the default of one, so this time the slot has to be present.
    EXPECT_TRUE(HasSlot(&tenBoosts.Root<BoostRoomRequest>(), 2));
    EXPECT_EQ(tenBoosts.Root<BoostRoomRequest>().BoostAmount(), 10u);

    // The layout is given because the table cannot be ended without it; the null description is
    // optional and is simply left out. Spectating is not passed, so the generated default applies.
    auto create = Build<CreateRoomRequest>(
        [](Builder& b)
        {
            return CreateCreateRoomRequestDirect(b, fbs::room::RoomType::Iso, "Den", nullptr, 20,
                                                 fbs::room::AccessPolicy::Everyone, "loft");
        });
    const auto& created = create.Root<CreateRoomRequest>();
    EXPECT_FALSE(HasSlot(&created, 0)) << "Iso is the default room type";
    // Slot 12 is AllowsSpectating. Its absence together with the true read on the next line shows
    // that the default is true and not the usual zero.
    EXPECT_FALSE(HasSlot(&created, 12));
    EXPECT_TRUE(created.AllowsSpectating());
    auto update = Build<UpdateRoomProfileRequest>(
        [](Builder& b) { return CreateUpdateRoomProfileRequestDirect(b, "room-1", "Den"); });
    EXPECT_FALSE(HasSlot(&update.Root<UpdateRoomProfileRequest>(), 12));
    EXPECT_TRUE(update.Root<UpdateRoomProfileRequest>().AllowsSpectating());
    auto closed = Build<UpdateRoomProfileRequest>(
        [](Builder& b)
        {
            // The last false is AllowsSpectating and the one before the null thumbnail key is
            // IsHome. The values in between have to be spelled out because C++ arguments are
            // positional.
            return CreateUpdateRoomProfileRequestDirect(b, "room-1", "Den", nullptr, 0,
                                                        fbs::room::AccessPolicy::Everyone, nullptr, nullptr,
                                                        nullptr, nullptr, false, nullptr, false);
        });
    // Forbidding spectators has to put a byte on the wire. If false were dropped like an ordinary
    // zero, the reader would fall back to true and the room would stay open to them.
    EXPECT_TRUE(HasSlot(&closed.Root<UpdateRoomProfileRequest>(), 12));
    EXPECT_FALSE(closed.Root<UpdateRoomProfileRequest>().AllowsSpectating());

    // The reverse case: for this flag false is the default, so an explicit false leaves slot 2
    // empty. A reader cannot tell it from a flag that was never set.
    auto mute = Build<voice::ChangeMuteStatusRequest>(
        [](Builder& b) { return voice::CreateChangeMuteStatusRequestDirect(b, "room-1", "me", false); });
    EXPECT_FALSE(HasSlot(&mute.Root<voice::ChangeMuteStatusRequest>(), 2));
}

// A case for a table that lacks one required field. The build function returns nothing because a
// successful build is itself the failure, so there is no offset worth keeping.
struct MissingField
{
    const char* Name;
    std::function<void(Builder&)> Build;
    // Zero-based position of the field in the table, not the byte offset that the error message
    // reports; the test converts one into the other.
    int Slot;
};

class RoomRequestWithoutRequiredField : public testing::TestWithParam<MissingField>
{
};

// Required fields are checked when the table is finished, not when the arguments are passed, so
// the mistake surfaces as an exception from the Create call.
TEST_P(RoomRequestWithoutRequiredField, FailsWhenTheTableIsEnded)
{
    // Each case has its own builder, so whatever a failed build leaves behind cannot affect the
    // next one.
    Builder builder;
    try
    {
        GetParam().Build(builder);
        // Reached only when nothing was thrown. FAIL returns from the test, so the handler below
        // is not involved.
        FAIL() << "built without a required field";
    }
    catch (const Zenvar::InvalidOperationException& error)
    {
        // The message gives the field's offset in the vtable. A vtable begins with two 16-bit
        // sizes, 4 bytes in all, followed by 2 bytes per slot. Slot 6, the layout, is therefore
        // reported as 4 + 2 * 6 = 16, and slot 0 as 4.
        EXPECT_EQ(std::string(error.what()),
                  "FlatBuffers: field " + std::to_string(4 + 2 * GetParam().Slot) + " must be set");
    }
}

// A null or omitted string becomes a zero offset, which FlatBuffers treats as a field that was not
// set; an empty string would count as present. The other required fields are supplied in each
// case, because with two missing the message could name the wrong one. Expected offsets: 16 for
// the layout, 4 for the tip jar's id and the left room's id, and 6 for the remaining cases.
INSTANTIATE_TEST_SUITE_P(
    Requests, RoomRequestWithoutRequiredField,
    testing::Values(
        MissingField{"CreateRoomWithoutLayout",
                     [](Builder& b) { CreateCreateRoomRequestDirect(b, fbs::room::RoomType::Iso, "Den"); },
                     6},
        MissingField{"UpdateProfileWithoutName",
                     [](Builder& b) { CreateUpdateRoomProfileRequestDirect(b, "room-1", nullptr); }, 1},
        MissingField{"ChatWithoutRoom", [](Builder& b) { CreateVWChatEventDirect(b, "hi", nullptr, "me"); },
                     1},
        MissingField{"TipWithoutItem", [](Builder& b) { CreateSendTipRequestDirect(b, "friend"); }, 1},
        MissingField{"InviteSpeakerWithoutUser",
                     [](Builder& b) { voice::CreateInviteSpeakerRequestDirect(b, "room-1", nullptr); }, 1},
        MissingField{"TipJarWithoutId",
                     [](Builder& b) { tip_jar::CreateGetTipJarRequestDirect(b, nullptr, "room-1"); }, 0},
        MissingField{"LeaveWithoutRoom", [](Builder& b) { CreateLeaveCurrentRoomEventDirect(b, nullptr); },
                     0}),
    [](const testing::TestParamInfo<MissingField>& info) { return std::string(info.param.Name); });

// In contrast to the tables above, a join request has no required field, so leaving out the room
// id raises no error and the reader must be prepared for it.
TEST(RoomServiceSchema, AJoinRequestWithNoFieldBuilds)
{
    auto join = Build<ConnectRoomRequest>([](Builder& b) { return CreateConnectRoomRequest(b); });
    // An absent string reads as a null pointer, not as an empty string, so it must be tested
    // before it is used.
    EXPECT_EQ(join.Root<ConnectRoomRequest>().RoomId(), nullptr);
    EXPECT_EQ(join.Root<ConnectRoomRequest>().ConnectionType(), ConnectRoomType::Player);
}

TEST(RoomServiceSchema, AnEventCarriesTheRoomItIsAbout)
{
    // The room id is written before the content table is started.
    flatbuffers::Offset<flatbuffers::String> roomId;
    // The work is split into two callbacks because FlatBuffers does not allow nesting. The first
    // creates the strings and the event table; the second runs with the content table open and may
    // only add finished offsets. roomId is declared outside so that the offset made in the first
    // is available to the second.
    const auto content = ServerPayload<ServerContent>(
        ServerServiceType::Room, AnyServerContent::AvatarEmoteEvent,
        [&](Builder& b)
        {
            roomId = b.CreateString("room-1");
            // The room appears twice, in the event itself and in the surrounding content. The
            // empty fourth argument is the target: it is present in the buffer but names nobody.
            return CreateAvatarEmoteEventDirect(b, "ann", "room-1", "", nullptr, "wave").Union();
        },
        [&](Builder&, ServerContentBuilder& fields) { fields.add_RoomId(roomId); });
    EXPECT_EQ(Str(content->RoomId()), "room-1");
    // An assertion that stops the test, since the typed accessor on the next line gives null when
    // the tag does not match.
    ASSERT_EQ(content->Content_type(), AnyServerContent::AvatarEmoteEvent);
    const auto* emote = content->Content_as_AvatarEmoteEvent();
    ASSERT_NE(emote, nullptr);
    EXPECT_EQ(RoomRules::EmoteAvatarId(*emote), "ann") << "an empty target plays the sender";
    // Asking for a member other than the one carried gives null instead of reinterpreting the
    // table, so handlers can test the result before use.
    EXPECT_EQ(content->Content_as_ChangeRoomEvent(), nullptr);
}

// The target takes precedence over the sender: ann emoting at bob plays on bob.
TEST(RoomRules, EmotesPlayOnTheTargetWhenOneIsNamed)
{
    auto emote = Build<AvatarEmoteEvent>(
        [](Builder& b) { return CreateAvatarEmoteEventDirect(b, "ann", "room-1", "bob", "wave", "wave"); });
    EXPECT_EQ(RoomRules::EmoteAvatarId(emote.Root<AvatarEmoteEvent>()), "bob");
    // Here the target is absent, whereas the event test above sends an empty one. Both have to
    // fall back to the sender, so the rule must cover null as well as zero length.
    auto untargeted =
        Build<AvatarEmoteEvent>([](Builder& b) { return CreateAvatarEmoteEventDirect(b, "ann", "room-1"); });
    EXPECT_EQ(RoomRules::EmoteAvatarId(untargeted.Root<AvatarEmoteEvent>()), "ann");
}

// A reaction of type Tip is suppressed because the server union has a separate TipReactionEvent
// for it; showing both would display one tip twice. The first event omits its type and so takes
// the default, which is shown.
TEST(RoomRules, TipReactionsAreLeftToTheTipEvent)
{
    auto clap =
        Build<SentReactionEvent>([](Builder& b) { return CreateSentReactionEventDirect(b, "ann", "bob"); });
    auto tip = Build<SentReactionEvent>(
        [](Builder& b) { return CreateSentReactionEventDirect(b, "ann", "bob", ReactionType::Tip); });
    EXPECT_TRUE(RoomRules::ShowsReaction(clap.Root<SentReactionEvent>()));
    EXPECT_FALSE(RoomRules::ShowsReaction(tip.Root<SentReactionEvent>()));
}

// Messages carry a number of seconds, not an end time, so the end depends on when the message
// arrived. The caller passes that instant in, which also keeps the rule independent of the current
// time.
TEST(RoomRules, BoostsEndSecondsAfterReceipt)
{
    auto boosted =
        Build<RoomBoostedEvent>([](Builder& b) { return CreateRoomBoostedEventDirect(b, "ann", 600, 10); });
    // The event's 600 serves twice: as the time left, giving the end, and as the whole duration.
    // The room record below keeps these as two separate numbers.
    const auto boost = RoomRules::BoostOf(boosted.Root<RoomBoostedEvent>(), ReceivedAt);
    EXPECT_EQ(boost.UserId, "ann");
    EXPECT_EQ(boost.EndsAt, ReceivedAt + 600s);
    EXPECT_EQ(boost.Duration, 600s);
    EXPECT_EQ(boost.Amount, 10u);

    // Nested objects are built from the inside out: address and boosts first, then the room info,
    // then the room, as an offset can only refer to something already written.
    auto room = Build<fbs::room::iso::Room>(
        [](Builder& b)
        {
            auto address = fbs::room::CreateRoomAddressDirect(b, "room-1");
            // Each record holds a user, the seconds left and the full duration. Bob's 90 left of
            // 60 is deliberately uneven: a rule that mixed up the two fields would give an end of
            // 60 s or a duration of 90 s.
            std::vector<flatbuffers::Offset<fbs::room::iso::RoomBoost>> boosts{
                fbs::room::iso::CreateRoomBoostDirect(b, "ann", 30, 3600),
                fbs::room::iso::CreateRoomBoostDirect(b, "bob", 90, 60)};
            return fbs::room::iso::CreateRoomDirect(
                b,
                fbs::room::CreateRoomInfoDirect(b, "Den", address, 0, fbs::room::AccessPolicy::Everyone,
                                                fbs::room::RoomCategory::Hangout, 0, 0, nullptr, nullptr,
                                                nullptr, 0, "en"),
                "loft", nullptr, 0, nullptr, false, false, &boosts);
        });
    const auto boosts = RoomRules::BoostsOf(room.Root<fbs::room::iso::Room>(), ReceivedAt);
    // Stops the test before the list is indexed if a record was dropped.
    ASSERT_EQ(boosts.size(), 2u);
    EXPECT_EQ(boosts[1].UserId, "bob");
    EXPECT_EQ(boosts[1].EndsAt, ReceivedAt + 90s);
    EXPECT_EQ(boosts[1].Duration, 60s);
    EXPECT_EQ(boosts[0].Amount, 1u) << "each record is one boost";
}

// Zero seconds means that no voice chat is running, which is reported as nullopt and not as an end
// equal to the time of receipt. One second is the smallest value that gives an end time.
TEST(RoomRules, VoiceChatRunsOnlyFromOneSecondUp)
{
    EXPECT_EQ(RoomRules::VoiceChatEnd(0, ReceivedAt), std::nullopt);
    EXPECT_EQ(RoomRules::VoiceChatEnd(1, ReceivedAt), ReceivedAt + 1s);
    EXPECT_EQ(RoomRules::VoiceChatEnd(90, ReceivedAt), ReceivedAt + 90s);

    // A vector that was never written reads as a null pointer, not as an empty vector, so code
    // that walks the speakers has to check for null first.
    auto updated = Build<voice::VoiceTimeUpdatedEvent>(
        [](Builder& b) { return voice::CreateVoiceTimeUpdatedEvent(b, 0, 0); });
    EXPECT_EQ(updated.Root<voice::VoiceTimeUpdatedEvent>().Speakers(), nullptr)
        << "no speaker list: nobody speaks";
}

// A key consists of the text and a flag saying which kind it is. Both are needed, because the text
// alone does not show whether to look it up as a code name or as a room id.
TEST(RoomRules, AddressesGoByCodeNameWhenThereIsOne)
{
    // The code name and the display name differ only in case, den and Den, so the check on the
    // value also catches a rule that picks the display name.
    auto both = Build<fbs::room::RoomAddress>(
        [](Builder& b) {
            return fbs::room::CreateRoomAddressDirect(b, "room-1", fbs::room::RoomType::Iso, "den", "Den",
                                                      "");
        });
    const auto key = RoomRules::AddressKeyOf(both.Root<fbs::room::RoomAddress>());
    EXPECT_TRUE(key.ByCodeName);
    EXPECT_EQ(key.Value, "den");
    EXPECT_EQ(RoomRules::InstanceIdOf(both.Root<fbs::room::RoomAddress>()), std::nullopt)
        << "empty instance id";

    // The code name is null, so the key falls back to the room id, and the instance id is now
    // filled. The two rules are independent: the instance id never becomes part of the key.
    auto byId = Build<fbs::room::RoomAddress>(
        [](Builder& b)
        {
            return fbs::room::CreateRoomAddressDirect(b, "world-1", fbs::room::RoomType::ThreeD, nullptr,
                                                      nullptr, "inst-7");
        });
    EXPECT_FALSE(RoomRules::AddressKeyOf(byId.Root<fbs::room::RoomAddress>()).ByCodeName);
    EXPECT_EQ(RoomRules::AddressKeyOf(byId.Root<fbs::room::RoomAddress>()).Value, "world-1");
    EXPECT_EQ(RoomRules::InstanceIdOf(byId.Root<fbs::room::RoomAddress>()), "inst-7");
}

TEST(RoomRules, ATipAfter2038KeepsItsDate)
{
    // 2040-01-01 00:00 UTC does not fit in 32 bits.
    constexpr int64_t tippedAt = 2208988800;
    // The value exceeds the largest signed 32-bit number, 2,147,483,647. Narrowed to that type on
    // the way, it would typically turn into -2,085,978,496, a date before 1970.
    auto tip = Build<fbs::room::TipJarRecentTip>(
        [](Builder& b)
        { return fbs::room::CreateTipJarRecentTipDirect(b, "tip-1", 0, 0, tippedAt, "thanks"); });
    EXPECT_EQ(RoomRules::TippedAt(tip.Root<fbs::room::TipJarRecentTip>()).time_since_epoch(),
              std::chrono::seconds{tippedAt});
}

// The time arrives as a 64-bit count of seconds, which can reach much further than the clock.
// Converting first and checking afterwards would be too late, since the multiplication into clock
// ticks would already have overflowed; the limit has to be applied to the seconds.
TEST(RoomRules, ATipTimeBeyondTheClocksRangeIsClampedNotOverflowed)
{
    using TimePoint = RoomRules::TimePoint;
    struct Case
    {
        int64_t tippedAt;
        TimePoint expected;
    };
    // Besides the extremes of the type there is a value only slightly out of range on each side.
    // With 64-bit nanosecond ticks, the clock ends about 9,223,372,036 s from its epoch, so
    // 10,000,000,000 s already has to be clamped. These expectations depend on ticks that fine; a
    // coarser clock could represent the value.
    for (const auto& c : {Case{std::numeric_limits<int64_t>::max(), TimePoint::max()},
                          Case{10'000'000'000, TimePoint::max()},
                          Case{std::numeric_limits<int64_t>::min(), TimePoint::min()},
                          Case{-10'000'000'000, TimePoint::min()}})
    {
        auto tip = Build<fbs::room::TipJarRecentTip>(
            [&](Builder& b) { return fbs::room::CreateTipJarRecentTipDirect(b, "tip-1", 0, 0, c.tippedAt, ""); });
        // The seconds are printed because all cases share this line and a failure would not
        // otherwise show which one it was.
        EXPECT_EQ(RoomRules::TippedAt(tip.Root<fbs::room::TipJarRecentTip>()), c.expected) << c.tippedAt;
    }
}

// The cut lies between InviteOnly and MinumumLevel. The value 200, made by a cast, falls on the
// upper side, so a high number without a name of its own still gets the common one.
TEST(RoomRules, AccessPoliciesFromNineOnShareTheCommonName)
{
    EXPECT_TRUE(RoomRules::HasOwnDisplayName(fbs::room::AccessPolicy::InviteOnly));
    EXPECT_FALSE(RoomRules::HasOwnDisplayName(fbs::room::AccessPolicy::MinumumLevel));
    EXPECT_FALSE(RoomRules::HasOwnDisplayName(static_cast<fbs::room::AccessPolicy>(200)));
}

// The arguments are the page just received and how many users it held; the result is the page to
// request next. The page number is a byte on the wire, so 255 is the last: adding one would wrap
// to 0 and start the list over, and a client that keeps loading would never finish.
TEST(RoomRules, TheBannedUsersListStopsAtTheLastBytePage)
{
    EXPECT_EQ(RoomRules::NextBannedUsersPage(0, 20), 1);
    EXPECT_EQ(RoomRules::NextBannedUsersPage(3, 0), std::nullopt) << "an empty page ends the list";
    EXPECT_EQ(RoomRules::NextBannedUsersPage(254, 20), 255);
    EXPECT_EQ(RoomRules::NextBannedUsersPage(255, 20), std::nullopt) << "page 0 is never asked for again";
}

TEST(RoomRules, TheDesignersRoomInfoLeavesTheDefaultCategoryOut)
{
    Builder builder;
    // The address has to be finished before the room info is begun, so the caller builds it and
    // hands over the offset.
    auto address = fbs::room::CreateRoomAddressDirect(builder, "room-1", fbs::room::RoomType::Iso, "den");
    auto info =
        RoomRules::BuildDesignerRoomInfo(builder, "Den", address, fbs::room::AccessPolicy::CrewOnly, "de");
    const auto buffer = Finish(builder, info);
    const auto& read = buffer.Root<fbs::room::RoomInfo>();
    // Slot 4 is the category. Nothing is written for it, and the next line still reads Hangout,
    // because that is the schema's default. If the default changed, these rooms would change
    // category without any change to the builder.
    EXPECT_FALSE(HasSlot(&read, 4));
    EXPECT_EQ(read.Category(), fbs::room::RoomCategory::Hangout);
    EXPECT_EQ(Str(read.Name()), "Den");
    EXPECT_EQ(Str(read.Address()->CodeName()), "den");
    EXPECT_EQ(read.AccessPolicy(), fbs::room::AccessPolicy::CrewOnly);
    EXPECT_EQ(Str(read.ContentLanguage()), "de");
    // These slots must stay empty too. Setting a further field in BuildDesignerRoomInfo fails here
    // if it is one of them, and the message tells which slot it was.
    for (int slot : {2, 5, 6, 8, 13, 17, 19})
        EXPECT_FALSE(HasSlot(&read, slot)) << "slot " << slot;
}

// The flag defaults to true, so a sender that wants it off has to write false explicitly; leaving
// it out, as here, keeps it on.
TEST(RoomRecords, AnAbsentLegacyVoiceFlagReadsTrue)
{
    auto metadata = Build<fbs::room::RoomSessionMetadata>(
        [](Builder& b) { return fbs::room::CreateRoomSessionMetadata(b); });
    EXPECT_TRUE(metadata.Root<fbs::room::RoomSessionMetadata>().UseLegacyVoiceAPI());
}

} // namespace
