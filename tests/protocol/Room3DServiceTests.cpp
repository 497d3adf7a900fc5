// The 3D-room service's schema as the client uses it: union members and their tags (its own and
// those of the room, voice and iso-room tables it carries), which reply answers which request, every
// request the client builds read back through the envelope, and the rules of rotations and lists.

#include "ServiceSchemaTesting.h"

#include "protocol/generated/ServiceReplies.h"
#include "protocol/room/Room3DRules.h"

#include <chrono>
#include <cmath>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::networking::socket::room3D;
using namespace std::chrono_literals;

using Tag = AnyClientContent;

TEST(Room3DServiceSchema, ClientMembersHaveTheirTags)
{
    // The numbers are what is sent, so a member may be added at the end but not inserted or moved:
    // that would shift the tags after it. Tables from another namespace carry their path in the
    // name, as room_iso_AnchorHitRequest does for AnchorHitRequest in room::iso.
    ExpectMembers(EnumNameAnyClientContent, {{1, "GetRoom3DListRequest"},
                                             {2, "ConnectRoom3DRequest"},
                                             {3, "LeaveRoomRequest"},
                                             {4, "FloorHit3DRequest"},
                                             {5, "ConnectWorldRequest"},
                                             {6, "room_iso_AnchorHitRequest"},
                                             {7, "room_VWChatEvent"},
                                             {8, "socket_KeepAliveEvent"},
                                             {9, "room_SetIndicatorEvent"},
                                             {10, "room_SendChannelMessageRequest"},
                                             {11, "room_AvatarEmoteEvent"},
                                             {12, "room_SetIdleAnimationRequest"},
                                             {13, "room_SendReactionRequest"},
                                             {14, "room_SendTipRequest"},
                                             {15, "room_voice_AcceptSpeakerRequest"},
                                             {16, "room_voice_AddVoiceTimeRequest"},
                                             {17, "room_voice_InviteSpeakerRequest"},
                                             {18, "room_voice_RemoveSpeakerRequest"},
                                             {19, "room_voice_ChangeMuteStatusRequest"},
                                             {20, "room_voice_EndVoiceTimeRequest"},
                                             {21, "GetWorldsRequest"},
                                             {22, "GetBackpackRequest"},
                                             {23, "GetRoom3DGameStateRequest"},
                                             {24, "UpdateRoom3DGameStateRequest"}});
}

TEST(Room3DServiceSchema, ServerMembersHaveTheirTags)
{
    // Server tags are numbered separately from client tags, even for a table that travels both
    // ways: room_VWChatEvent is 7 from the client and 12 from the server. A tag has a meaning only
    // together with its direction.
    ExpectMembers(EnumNameAnyServerContent, {{1, "GetRoom3DListResponse"},
                                             {2, "ConnectRoom3DResponse"},
                                             {3, "LeaveRoomResponse"},
                                             {4, "FloorHit3DResponse"},
                                             {5, "FloorHit3DEvent"},
                                             {6, "ConnectWorldResponse"},
                                             {7, "room_iso_AnchorHitResponse"},
                                             {8, "room_iso_AnchorHitEvent"},
                                             {9, "room_iso_AvatarPositionChangedEvent"},
                                             {10, "room_AvatarJoinedEvent"},
                                             {11, "room_AvatarLeftEvent"},
                                             {12, "room_VWChatEvent"},
                                             {13, "room_SetIndicatorEvent"},
                                             {14, "room_SendChannelMessageResponse"},
                                             {15, "room_ChannelMessageEvent"},
                                             {16, "room_AvatarEmoteEvent"},
                                             {17, "room_SetIdleAnimationResponse"},
                                             {18, "room_IdleAnimationChangedEvent"},
                                             {19, "room_SendReactionResponse"},
                                             {20, "room_SentReactionEvent"},
                                             {21, "room_SendTipResponse"},
                                             {22, "room_TipReactionEvent"},
                                             {23, "room_voice_AcceptSpeakerResponse"},
                                             {24, "room_voice_AddVoiceTimeResponse"},
                                             {25, "room_voice_InviteSpeakerResponse"},
                                             {26, "room_voice_RemoveSpeakerResponse"},
                                             {27, "room_voice_SpeakerInvitationEvent"},
                                             {28, "room_voice_VoiceTimeUpdatedEvent"},
                                             {29, "room_voice_ChangeMuteStatusResponse"},
                                             {30, "room_voice_EndVoiceTimeResponse"},
                                             {31, "GetWorldsResponse"},
                                             {32, "BackpackUpdatedEvent"},
                                             {33, "GetBackpackResponse"},
                                             {34, "GetRoom3DGameStateResponse"},
                                             {35, "UpdateRoom3DGameStateResponse"}});
}

TEST(Room3DServiceSchema, TablesOfOtherNamespacesAreMembersUnderTheirOwnTags)
{
    // The traits lead from the C++ table type to its tag, so these lines check which type a member
    // is bound to. The name lists above could not show a name attached to the wrong table. The
    // lambda turns the scoped enum into an int for the comparison.
    auto tag = [](auto value) { return static_cast<int>(value); };
    // The 3D-room service carries the room, voice and iso-room tables under its own tags.
    EXPECT_EQ(tag(AnyClientContentTraits<fbs::networking::socket::room::VWChatEvent>::enum_value), 7);
    EXPECT_EQ(tag(AnyClientContentTraits<fbs::networking::socket::KeepAliveEvent>::enum_value), 8);
    EXPECT_EQ(tag(AnyClientContentTraits<fbs::networking::socket::room::SendTipRequest>::enum_value), 14);
    EXPECT_EQ(tag(AnyClientContentTraits<fbs::networking::socket::room::iso::AnchorHitRequest>::enum_value),
              6);
    EXPECT_EQ(
        tag(AnyClientContentTraits<fbs::networking::socket::room::voice::EndVoiceTimeRequest>::enum_value),
        20);
    EXPECT_EQ(tag(AnyServerContentTraits<
                  fbs::networking::socket::room::iso::AvatarPositionChangedEvent>::enum_value),
              9);
    // The same emote table is member 11 of the client union and 16 of the server union, so the two
    // traits must not be exchanged.
    EXPECT_EQ(tag(AnyServerContentTraits<fbs::networking::socket::room::AvatarEmoteEvent>::enum_value), 16);
    EXPECT_EQ(
        tag(AnyServerContentTraits<fbs::networking::socket::room::voice::VoiceTimeUpdatedEvent>::enum_value),
        28);
}

TEST(Room3DServiceSchema, EachRequestWaitsForItsReply)
{
    // Pairs are given by name because request and reply tags differ: FloorHit3DRequest and its
    // response both happen to be 4, but ConnectWorldRequest is 5 and its response 6. A matching
    // name in the server union does not make a pair either, since LeaveRoomResponse exists and
    // leaving still waits for nothing.
    ExpectPairings<Room3DServiceReplies>(
        EnumNameAnyClientContent, EnumNameAnyServerContent,
        {{"FloorHit3DRequest", "FloorHit3DResponse"},
         {"ConnectWorldRequest", "ConnectWorldResponse"},
         {"room_iso_AnchorHitRequest", "room_iso_AnchorHitResponse"},
         {"room_SendChannelMessageRequest", "room_SendChannelMessageResponse"},
         {"room_SetIdleAnimationRequest", "room_SetIdleAnimationResponse"},
         {"room_SendReactionRequest", "room_SendReactionResponse"},
         {"room_SendTipRequest", "room_SendTipResponse"},
         {"room_voice_AcceptSpeakerRequest", "room_voice_AcceptSpeakerResponse"},
         {"room_voice_AddVoiceTimeRequest", "room_voice_AddVoiceTimeResponse"},
         {"room_voice_InviteSpeakerRequest", "room_voice_InviteSpeakerResponse"},
         {"room_voice_RemoveSpeakerRequest", "room_voice_RemoveSpeakerResponse"},
         {"room_voice_ChangeMuteStatusRequest", "room_voice_ChangeMuteStatusResponse"},
         {"room_voice_EndVoiceTimeRequest", "room_voice_EndVoiceTimeResponse"},
         {"GetWorldsRequest", "GetWorldsResponse"}});
}

// Carries no state of its own. Each case brings a name, the expected tag, a builder callback and a
// reader callback.
class Room3DServiceRequestRoundTrip : public testing::TestWithParam<RoundTrip<Tag>>
{
};

TEST_P(Room3DServiceRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    // The request is wrapped in the client envelope and labelled as belonging to the 3D-room
    // service, so the case exercises the union tag as well as the table's own fields.
    ExpectRoundTrip<ClientContent>(ClientServiceType::Room3D, GetParam());
}

// The reader callbacks receive a void pointer and cast it to the table type without a check. The
// tag, the Create call and the cast in one case must therefore all name the same request.
INSTANTIATE_TEST_SUITE_P(
    Requests, Room3DServiceRequestRoundTrip,
    testing::Values(
        RoundTrip{"FloorHit3DRequest", Tag::FloorHit3DRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("InstanceId");
                      // The positions are complete before CreateVector runs, as the builder cannot
                      // start a table inside a vector. The numbers 3 and 4 give the two positions
                      // different contents, so a swapped or repeated element would be noticed.
                      auto v1 = b.CreateVector(std::vector<flatbuffers::Offset<fbs::room3D::Room3DPos>>{
                          MakeRoom3DPos(b, 3), MakeRoom3DPos(b, 4)});
                      return fbs::networking::socket::room3D::CreateFloorHit3DRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room3D::FloorHit3DRequest*>(p);
                      EXPECT_EQ(Str(t->InstanceId()), "InstanceId");
                      // An ASSERT, because the reads at index 0 and 1 below are valid only if both
                      // elements are there.
                      ASSERT_EQ(t->Locations()->size(), 2u);
                      ExpectRoom3DPos(t->Locations()->Get(0), 3);
                      ExpectRoom3DPos(t->Locations()->Get(1), 4);
                  }},
        RoundTrip{"ConnectWorldRequest", Tag::ConnectWorldRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("WorldId");
                      auto v1 = b.CreateString("RoomId");
                      // PlayerOrSpectator is not the default connection type, so the value really
                      // is written and read. With the default, the check would also pass if the
                      // field had been lost.
                      return fbs::networking::socket::room3D::CreateConnectWorldRequest(
                                 b, v0, v1, fbs::networking::socket::room::ConnectRoomType::PlayerOrSpectator)
                          .Union();
                  },
                  [](const void* p)
                  {
                      // The cast compiles for any table type, and a wrong one would read other
                      // fields through this table's vtable. It has to follow the tag given for the
                      // case.
                      const auto* t =
                          static_cast<const fbs::networking::socket::room3D::ConnectWorldRequest*>(p);
                      EXPECT_EQ(Str(t->WorldId()), "WorldId");
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(t->ConnectionType(),
                                fbs::networking::socket::room::ConnectRoomType::PlayerOrSpectator);
                  }},
        RoundTrip{
            "GetWorldsRequest", Tag::GetWorldsRequest,
            [](Builder& b) { return fbs::networking::socket::room3D::CreateGetWorldsRequest(b, 2).Union(); },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room3D::GetWorldsRequest*>(p);
                EXPECT_EQ(t->Page(), 2);
            }}),
    [](const testing::TestParamInfo<RoundTrip<Tag>>& info) { return std::string(info.param.Name); });

TEST(Room3DServiceSchema, LeavingIsOneWay)
{
    // No reply type means that a caller must not wait after sending: for these messages nothing
    // would end the wait. The chat and keep-alive events are in the same position as the leave
    // request.
    EXPECT_EQ(Room3DServiceReplies::ReplyTo(Tag::LeaveRoomRequest), std::nullopt);
    EXPECT_EQ(Room3DServiceReplies::ReplyTo(Tag::room_VWChatEvent), std::nullopt);
    EXPECT_EQ(Room3DServiceReplies::ReplyTo(Tag::socket_KeepAliveEvent), std::nullopt);
}

TEST(Room3DServiceSchema, AFloorTapNeedsItsInstanceAndLocations)
{
    Builder builder;
    // The instance is given and the locations are not, which is enough to fail. The check looks at
    // the table after it has been closed, so the builder is not left inside an open table and can
    // be used again by the attempts below.
    EXPECT_THROW(CreateFloorHit3DRequestDirect(builder, "inst-1"), Zenvar::InvalidOperationException);
    // The reverse case: a valid list of one position, but a null instance id. A null C string
    // writes no field, so it counts as missing and not as empty text.
    EXPECT_THROW(
        {
            std::vector<flatbuffers::Offset<fbs::room3D::Room3DPos>> locations{MakeRoom3DPos(builder, 1)};
            CreateFloorHit3DRequestDirect(builder, nullptr, &locations);
        },
        Zenvar::InvalidOperationException);
    // A list with no positions is accepted, because the field is present with length 0. The
    // builder guards against a missing list only, so code that needs at least one position must
    // check the size itself.
    auto empty = Build<FloorHit3DRequest>(
        [](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::room3D::Room3DPos>> none;
            return CreateFloorHit3DRequestDirect(b, "inst-1", &none);
        });
    EXPECT_EQ(empty.Root<FloorHit3DRequest>().Locations()->size(), 0u);
    // Leaving has a required field too, so the request cannot be sent without arguments even
    // though no answer is expected.
    EXPECT_THROW(fbs::networking::socket::room3D::CreateLeaveRoomRequest(builder),
                 Zenvar::InvalidOperationException);
}

TEST(Room3DServiceSchema, JoiningAWorldWritesOnlyWhatIsNotDefault)
{
    // The world is named but the room is null, and the connection type differs from its default.
    // The three arguments thus cover a set field, an absent one and a stored enum.
    auto join = Build<ConnectWorldRequest>(
        [](Builder& b)
        {
            return CreateConnectWorldRequestDirect(
                b, "world-1", nullptr, fbs::networking::socket::room::ConnectRoomType::PlayerOrSpectator);
        });
    const auto& read = join.Root<ConnectWorldRequest>();
    // Slot 1 is the room id. Being absent, it reads as null, which is different from an empty
    // string.
    EXPECT_FALSE(HasSlot(&read, 1));
    EXPECT_TRUE(HasSlot(&read, 2));
    EXPECT_EQ(read.ConnectionType(), fbs::networking::socket::room::ConnectRoomType::PlayerOrSpectator);
}

TEST(Room3DServiceSchema, AnEventNamesItsInstance)
{
    // Shared by the two callbacks: the first creates the string and the second puts its offset
    // into the envelope. The string cannot be created in the second one, because the envelope's
    // table is already open there. This works only while the content is built first and on the
    // same builder.
    flatbuffers::Offset<flatbuffers::String> instance;
    const auto content = ServerPayload<ServerContent>(
        ServerServiceType::Room3D, AnyServerContent::FloorHit3DEvent,
        [&](Builder& b)
        {
            instance = b.CreateString("inst-1");
            return CreateFloorHit3DEventDirect(b, "ann", MakeRoom3DPos(b, 4)).Union();
        },
        [&](Builder&, ServerContentBuilder& fields) { fields.add_InstanceId(instance); });
    EXPECT_EQ(Str(content->InstanceId()), "inst-1");
    const auto* walk = content->Content_as_FloorHit3DEvent();
    // The accessor returns null if the envelope carries another tag, so the test stops here before
    // the event is read.
    ASSERT_NE(walk, nullptr);
    // The event was built from two values, yet slot 1 is empty and the location is still found
    // below. The position of an argument in the Create call is therefore no guide to slot numbers
    // in this table.
    EXPECT_FALSE(HasSlot(walk, 1));
    ExpectRoom3DPos(walk->Location(), 4);
}

TEST(Room3DServiceSchema, AWorldRoomReadsItsWorldAndInfo)
{
    auto join = Build<ConnectWorldResponse>(
        [](Builder& b)
        {
            auto world = fbs::room3D::CreateWorldDirect(b, "https://cdn/worlds/1/manifest.json");
            // The long run of zeros and nulls is there to reach the last argument, the content
            // language. It is a required field of the room info, and stopping earlier would make
            // the call throw.
            auto info = fbs::room::CreateRoomInfoDirect(
                b, "Plaza", fbs::room::CreateRoomAddressDirect(b, "world-1"), 0,
                fbs::room::AccessPolicy::Everyone, fbs::room::RoomCategory::Hangout, 0, 0, nullptr, nullptr,
                nullptr, 0, "en");
            // World and info are already in the buffer at this point, so the room only stores
            // references to them. The response does the same with the room on the next line.
            auto room = fbs::room3D::CreateRoom3DDirect(b, world, info, 0, nullptr, "plaza-room");
            return CreateConnectWorldResponse(b, room, true);
        });
    // The pointer leads into the buffer behind join, so that variable has to stay alive while the
    // room is read.
    const auto* room = join.Root<ConnectWorldResponse>().Room();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Str(room->World()->ManifestUrl()), "https://cdn/worlds/1/manifest.json");
    EXPECT_EQ(Str(room->AssetId()), "plaza-room");
    EXPECT_TRUE(join.Root<ConnectWorldResponse>().IsSpectating());
}

// A direction and the angles it must turn into. The direction need not have length 1, and the Left
// case uses -3 to show that length does not matter. X is the angle up or down, Y the turn to the
// side, and Z is 0 in each case.
struct Facing
{
    const char* Name;
    Room3DRules::Vector Direction;
    Room3DRules::Vector Angles;
};

class Room3DFacing : public testing::TestWithParam<Facing>
{
};

TEST_P(Room3DFacing, TravelsAsAnglesInDegrees)
{
    const auto angles = Room3DRules::FacingToEulerDegrees(GetParam().Direction);
    // The comparison does not wrap around, so the range matters as well as the direction. A left
    // turn must come out as 270 and not -90, although both face the same way.
    EXPECT_NEAR(angles.X, GetParam().Angles.X, 1e-3);
    EXPECT_NEAR(angles.Y, GetParam().Angles.Y, 1e-3);
    EXPECT_NEAR(angles.Z, GetParam().Angles.Z, 1e-3);
    // A zero direction has no length to divide by. It also cannot survive the trip back, since it
    // becomes the angles (0, 0, 0), which stand for facing forward.
    if (GetParam().Direction.X != 0 || GetParam().Direction.Y != 0 || GetParam().Direction.Z != 0)
    {
        // Reading the angles back faces the same way.
        const auto facing = Room3DRules::EulerDegreesToFacing(angles);
        const auto& d = GetParam().Direction;
        // Angles do not keep length, so the result is compared with the direction scaled to length
        // 1. For Left, (-3, 0, 0) has length 3 and (-1, 0, 0) is expected; for DownAhead the
        // length is about 1.414, giving (0, -0.707, 0.707).
        const float length = std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z);
        EXPECT_NEAR(facing.X, d.X / length, 1e-4);
        EXPECT_NEAR(facing.Y, d.Y / length, 1e-4);
        EXPECT_NEAR(facing.Z, d.Z / length, 1e-4);
    }
}

// The cases fix the signs. Forward is +Z and a positive Y angle turns towards +X, so Right is 90
// and Left 270. A positive X angle looks down: one step down for one ahead is 45, and the same
// step up is 360 - 45 = 315.
INSTANTIATE_TEST_SUITE_P(
    Directions, Room3DFacing,
    testing::Values(Facing{"Forward", {0, 0, 1}, {0, 0, 0}}, Facing{"Back", {0, 0, -1}, {0, 180, 0}},
                    Facing{"Right", {1, 0, 0}, {0, 90, 0}}, Facing{"Left", {-3, 0, 0}, {0, 270, 0}},
                    Facing{"DownAhead", {0, -1, 1}, {45, 0, 0}}, Facing{"UpAhead", {0, 1, 1}, {315, 0, 0}},
                    Facing{"Zero", {0, 0, 0}, {0, 0, 0}}),
    [](const testing::TestParamInfo<Facing>& info) { return std::string(info.param.Name); });

TEST(Room3DRules, AReceivedQuarterTurnFacesTheRightAxis)
{
    // Tests the reading direction against a fixed answer. The round trip above would still pass if
    // both conversions had their left and right exchanged, and this line would not.
    const auto facing = Room3DRules::EulerDegreesToFacing({0, 90, 0});
    EXPECT_NEAR(facing.X, 1, 1e-6);
    EXPECT_NEAR(facing.Y, 0, 1e-6);
    EXPECT_NEAR(facing.Z, 0, 1e-6);
}

TEST(Room3DRules, TheWorldListPagesWhileThereIsMore)
{
    // The first argument is the page just received. With more to come after page 0 the next is 1,
    // and without more there is no next page whatever the number.
    EXPECT_EQ(Room3DRules::NextWorldsPage(0, true), 1);
    // HasMore is not passed, so it is absent from the reply and reads as false. A paging loop
    // therefore stops on such a reply instead of asking for page 4.
    auto last = Build<GetWorldsResponse>([](Builder& b) { return CreateGetWorldsResponse(b); });
    EXPECT_EQ(Room3DRules::NextWorldsPage(3, last.Root<GetWorldsResponse>().HasMore()), std::nullopt)
        << "an answer without HasMore ends the list";
}

TEST(Room3DRules, TheRoomAssetFallsBackToTheBundlesFirstRoom)
{
    // The order of the list matters, because its first entry is the fallback.
    const std::vector<std::string> rooms{"lobby", "arena"};
    // An exact match wins over the first entry. "arena" is second in the list and is still chosen.
    EXPECT_EQ(Room3DRules::RoomAssetOf("arena", rooms), "arena");
    EXPECT_EQ(Room3DRules::RoomAssetOf("missing", rooms), "lobby");
    // With an empty list there is no first room to fall back on, so the requested name is returned
    // unchanged. The caller gets a name that the list does not contain and cannot take the result
    // as proof that the asset exists.
    EXPECT_EQ(Room3DRules::RoomAssetOf("missing", {}), "missing");
}

} // namespace
