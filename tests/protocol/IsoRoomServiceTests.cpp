// The iso-room service's schema as the client uses it: union members and their tags, which reply
// answers which request, every request the client builds read back through the envelope, the iso
// room records, and the rules of the iso-room messages, indicators and directory.

#include "ServiceSchemaTesting.h"

#include "protocol/generated/ServiceReplies.h"
#include "protocol/room/IsoRoomRules.h"
#include "protocol/room/RoomRules.h"

#include <chrono>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::networking::socket::room::iso;
using namespace std::chrono_literals;

using Tag = AnyClientContent;

// A union tag is the number that stands in the buffer, while the name is only used in code, so
// both ends must agree on the numbers. Adding a table in the middle would shift each tag after it.
// Counting starts at 1 because FlatBuffers keeps 0 for NONE. A prefix such as room_ or party_
// comes from the namespace of a table defined outside the union's own namespace.
TEST(IsoRoomServiceSchema, ClientMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyClientContent, {{1, "room_VWChatEvent"},
                                             {2, "ChangeRoomFurnitureEvent"},
                                             {3, "room_ChangeAvatarEvent"},
                                             {4, "room_SetIndicatorEvent"},
                                             {5, "room_LeaveCurrentRoomEvent"},
                                             {6, "GetRoomTemplatesRequest"},
                                             {7, "GetKarmaListRequest"},
                                             {8, "ResetKarmaTimerEvent"},
                                             {9, "GetRoomDirectoryRequest"},
                                             {10, "DeployRoomStructuresRequest"},
                                             {11, "GetRoomListRequest"},
                                             {12, "PickupFurnitureRequest"},
                                             {13, "ModerateRoomRequest"},
                                             {14, "party_CreatePartyRequest"},
                                             {15, "party_EditPartyRequest"},
                                             {16, "party_EndPartyRequest"},
                                             {17, "party_GetPartiesRequest"},
                                             {18, "party_GetPartyDetailsRequest"},
                                             {19, "party_GetPartyLeaderboardRequest"},
                                             {20, "party_GetPartyRequest"},
                                             {21, "party_GivePartyHeartRequest"},
                                             {22, "party_GetDefaultPartyOptionsRequest"},
                                             {23, "party_ChangeHostRequest"},
                                             {24, "GetRoomTeleportsRequest"},
                                             {25, "FurnitureUseEvent"},
                                             {26, "AnchorHitRequest"},
                                             {27, "FloorHitRequest"},
                                             {28, "ChangeRoomPrivilegeRequest"},
                                             {29, "SearchRoomsRequestV2"},
                                             {30, "GetRoomDirectoryRequestV2"},
                                             {31, "FurnitureUseEventV2"},
                                             {32, "FurnitureUseRequest"},
                                             {33, "GetRoomDirectoryRequestV3"},
                                             {34, "BanRoomFromDirectoryRequest"},
                                             {35, "GetRoomDirectoryCategoriesRequest"},
                                             {36, "GetSpectatorListRequest"},
                                             {37, "GetRoomDirectoryRequestV4"},
                                             {38, "GetRoomRequest"}});
}

// The server union is numbered apart from the client one, so a table that travels both ways has
// two tags. FurnitureUseEvent is 25 when the client sends it and 30 when the server does, and
// room_VWChatEvent is 1 and 5. A tag therefore means nothing until the direction of the message is
// known.
TEST(IsoRoomServiceSchema, ServerMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyServerContent, {{1, "ConnectRoomResponse"},
                                             {2, "room_AvatarChangedEvent"},
                                             {3, "room_AvatarJoinedEvent"},
                                             {4, "room_AvatarLeftEvent"},
                                             {5, "room_VWChatEvent"},
                                             {6, "room_SetIndicatorEvent"},
                                             {7, "RoomChangedEvent"},
                                             {8, "FloorHitEvent"},
                                             {9, "GetRoomTemplatesResponse"},
                                             {10, "GetKarmaListResponse"},
                                             {11, "ShowKarmaButtonEvent"},
                                             {12, "GetRoomDirectoryResponse"},
                                             {13, "DeployRoomStructuresResponse"},
                                             {14, "GetRoomListResponse"},
                                             {15, "PickupFurnitureResponse"},
                                             {16, "ModerateRoomResponse"},
                                             {17, "party_CreatePartyResponse"},
                                             {18, "party_EditPartyResponse"},
                                             {19, "party_EndPartyResponse"},
                                             {20, "party_GavePartyHeartEvent"},
                                             {21, "party_GetPartiesResponse"},
                                             {22, "party_GetPartyDetailsResponse"},
                                             {23, "party_GetPartyLeaderboardResponse"},
                                             {24, "party_GetPartyResponse"},
                                             {25, "party_GivePartyHeartResponse"},
                                             {26, "party_PartyUpdatedEvent"},
                                             {27, "party_GetDefaultPartyOptionsResponse"},
                                             {28, "party_ChangeHostResponse"},
                                             {29, "GetRoomTeleportsResponse"},
                                             {30, "FurnitureUseEvent"},
                                             {31, "AnchorHitEvent"},
                                             {32, "FloorHitResponse"},
                                             {33, "AnchorHitResponse"},
                                             {34, "ChangeRoomPrivilegeResponse"},
                                             {35, "SearchRoomsResponseV2"},
                                             {36, "FurnitureUseResponse"},
                                             {37, "FurnitureUseEventV2"},
                                             {38, "RoomChangedEventV2"},
                                             {39, "GetRoomDirectoryResponseV2"},
                                             {40, "BanRoomFromDirectoryResponse"},
                                             {41, "GetRoomDirectoryCategoriesResponse"},
                                             {42, "SpectatorCountChangedEvent"},
                                             {43, "GetSpectatorListResponse"},
                                             {44, "GetRoomDirectoryResponseV4"},
                                             {45, "GetRoomResponse"}});
}

// The two lists above check tags against names. This test checks the other link, from the C++ type
// to its tag through the generated traits, for tables whose union name carries a namespace prefix.
// Two tables with the same short name in different namespaces would be told apart here.
TEST(IsoRoomServiceSchema, TablesOfOtherNamespacesAreMembersUnderTheirOwnTags)
{
    // Turns the enum value into a plain int, so the expected tags can be written as the same
    // numbers as in the lists above.
    auto tag = [](auto value) { return static_cast<int>(value); };
    EXPECT_EQ(tag(AnyClientContentTraits<fbs::networking::socket::room::VWChatEvent>::enum_value), 1);
    EXPECT_EQ(tag(AnyClientContentTraits<fbs::networking::socket::room::SetIndicatorEvent>::enum_value), 4);
    EXPECT_EQ(tag(AnyClientContentTraits<fbs::networking::socket::room::LeaveCurrentRoomEvent>::enum_value),
              5);
    // The same number as party_GivePartyHeartRequest in the client list, reached here by type
    // instead of by name.
    EXPECT_EQ(tag(AnyClientContentTraits<party::GivePartyHeartRequest>::enum_value), 21);
    EXPECT_EQ(tag(AnyServerContentTraits<fbs::networking::socket::room::AvatarChangedEvent>::enum_value), 2);
    EXPECT_EQ(tag(AnyServerContentTraits<fbs::networking::socket::room::AvatarJoinedEvent>::enum_value), 3);
    EXPECT_EQ(tag(AnyServerContentTraits<party::PartyUpdatedEvent>::enum_value), 26);
}

// A pair cannot be worked out from the tags, since the two unions count separately:
// DeployRoomStructuresRequest is 10 and its reply is 13. The mapping has to be stated per request,
// and a wrong entry would leave a caller waiting for a reply of another type. The version suffix
// is part of the name on both sides, as in SearchRoomsRequestV2 and SearchRoomsResponseV2.
TEST(IsoRoomServiceSchema, EachRequestWaitsForItsReply)
{
    ExpectPairings<IsoRoomServiceReplies>(
        EnumNameAnyClientContent, EnumNameAnyServerContent,
        {{"DeployRoomStructuresRequest", "DeployRoomStructuresResponse"},
         {"GetRoomListRequest", "GetRoomListResponse"},
         {"PickupFurnitureRequest", "PickupFurnitureResponse"},
         {"ModerateRoomRequest", "ModerateRoomResponse"},
         {"GetRoomTeleportsRequest", "GetRoomTeleportsResponse"},
         {"AnchorHitRequest", "AnchorHitResponse"},
         {"FloorHitRequest", "FloorHitResponse"},
         {"ChangeRoomPrivilegeRequest", "ChangeRoomPrivilegeResponse"},
         {"SearchRoomsRequestV2", "SearchRoomsResponseV2"},
         {"FurnitureUseRequest", "FurnitureUseResponse"},
         {"GetRoomDirectoryCategoriesRequest", "GetRoomDirectoryCategoriesResponse"},
         {"GetSpectatorListRequest", "GetSpectatorListResponse"},
         {"GetRoomDirectoryRequestV4", "GetRoomDirectoryResponseV4"}});
}

// The fixture holds no state. It exists to tie the parameter type to a suite name, and each
// parameter brings a test name, the union tag, a function that builds the request and one that
// checks what was read back.
class IsoRoomServiceRequestRoundTrip : public testing::TestWithParam<RoundTrip<Tag>>
{
};

TEST_P(IsoRoomServiceRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    // The service type and the tag travel with the request, so a case passes only if its request
    // can be found again under the iso-room service and the tag given in the parameter.
    ExpectRoundTrip<ClientContent>(ClientServiceType::IsoRoom, GetParam());
}

// Most string values repeat the name of their field, so two strings written to each other's slots
// show up as a mismatch. The last argument names each test after its request. GoogleTest needs
// these names to be unique and made of letters, digits and underscores, so a new case must keep to
// that.
INSTANTIATE_TEST_SUITE_P(
    Requests, IsoRoomServiceRequestRoundTrip,
    testing::Values(
        RoundTrip{"DeployRoomStructuresRequest", Tag::DeployRoomStructuresRequest,
                  [](Builder& b)
                  {
                      // FlatBuffers cannot build a string or vector while a table is open. The
                      // children are therefore made first and only their offsets are handed to the
                      // Create call, an order that the other builders in this list keep too.
                      auto v0 = b.CreateString("RoomId");
                      // The pieces are finished while the std::vector is being filled, before
                      // CreateVector opens the FlatBuffers vector. A braced list is evaluated from
                      // left to right, so the piece with suffix 0 is made first and stands at
                      // index 0.
                      auto v1 =
                          b.CreateVector(std::vector<flatbuffers::Offset<fbs::furniture::FurnitureEntity>>{
                              MakePiece(b, "Structures-0"), MakePiece(b, "Structures-1")});
                      // Union() drops the table type from the offset. That lets each case share
                      // one builder signature, but from here on only the tag says which table the
                      // offset points to.
                      return fbs::networking::socket::room::iso::CreateDeployRoomStructuresRequest(b, v0, v1)
                          .Union();
                  },
                  [](const void* p)
                  {
                      // The cast is unchecked. It is right only because the tag in this parameter
                      // names the same table as the cast, so both must be changed together.
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::iso::DeployRoomStructuresRequest*>(
                              p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      // ASSERT leaves this function when the count is wrong, so the Get calls
                      // below do not read past the end of the vector.
                      ASSERT_EQ(t->Structures()->size(), 2u);
                      ExpectPiece(t->Structures()->Get(0), "Structures-0");
                      ExpectPiece(t->Structures()->Get(1), "Structures-1");
                  }},
        RoundTrip{
            "GetRoomListRequest", Tag::GetRoomListRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("UserId");
                auto v1 = b.CreateString("CrewId");
                auto v2 = b.CreateString("SectionPage");
                // The page is a scalar and goes straight into the call without an offset.
                // FlatBuffers by default leaves out a scalar that equals its schema default, so a
                // value such as 5 says more than a 0 that would read back the same whether or not
                // it was passed on.
                return fbs::networking::socket::room::iso::CreateGetRoomListRequest(b, v0, v1, v2, 5).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::iso::GetRoomListRequest*>(p);
                EXPECT_EQ(Str(t->UserId()), "UserId");
                EXPECT_EQ(Str(t->CrewId()), "CrewId");
                EXPECT_EQ(Str(t->SectionPage()), "SectionPage");
                EXPECT_EQ(t->Page(), 5);
            }},
        RoundTrip{
            "PickupFurnitureRequest", Tag::PickupFurnitureRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                auto v1 = b.CreateString("UserId");
                // Here the user id is given. Leaving it out is also valid and is covered by the
                // test of required fields further down.
                return fbs::networking::socket::room::iso::CreatePickupFurnitureRequest(b, v0, v1).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::iso::PickupFurnitureRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->UserId()), "UserId");
            }},
        RoundTrip{"ModerateRoomRequest", Tag::ModerateRoomRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      auto v1 = b.CreateString("UserId");
                      // The action is passed as an enum and the length as a bare number. Nothing
                      // here fixes the unit of the length; the check only shows that 5 comes back
                      // as 5 beside the Ban action.
                      return fbs::networking::socket::room::iso::CreateModerateRoomRequest(
                                 b, v0, v1, fbs::networking::socket::room::iso::RoomModerationAction::Ban, 5)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::iso::ModerateRoomRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(t->Action(), fbs::networking::socket::room::iso::RoomModerationAction::Ban);
                      EXPECT_EQ(t->ActionLength(), 5);
                  }},
        RoundTrip{"GetRoomTeleportsRequest", Tag::GetRoomTeleportsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      return fbs::networking::socket::room::iso::CreateGetRoomTeleportsRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::iso::GetRoomTeleportsRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                  }},
        RoundTrip{"FloorHitRequest", Tag::FloorHitRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      // The numbers given to MakeVec3 pick the contents of each vector, and
                      // ExpectVec3 is called with the same numbers. Using 3 and 4 makes the two
                      // locations differ, so a change of order would fail the checks.
                      auto v1 = b.CreateVector(std::vector<flatbuffers::Offset<fbs::geometry::Vec3>>{
                          MakeVec3(b, 3), MakeVec3(b, 4)});
                      // The direction is made from the number 1 and compared with the same cast,
                      // so this case depends on the value passing through unchanged and not on
                      // what the enumerator is called.
                      return fbs::networking::socket::room::iso::CreateFloorHitRequest(
                                 b, v0, v1, static_cast<fbs::geometry::IsoDirection>(1))
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::iso::FloorHitRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      ASSERT_EQ(t->Locations()->size(), 2u);
                      ExpectVec3(t->Locations()->Get(0), 3);
                      ExpectVec3(t->Locations()->Get(1), 4);
                      EXPECT_EQ(t->FaceDirection(), static_cast<fbs::geometry::IsoDirection>(1));
                  }},
        RoundTrip{"ChangeRoomPrivilegeRequest", Tag::ChangeRoomPrivilegeRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      auto v1 = b.CreateString("UserId");
                      // Both rights are set to true because a bool field that is left out normally
                      // reads as false. A false here could not show that the flag had been
                      // written.
                      return fbs::networking::socket::room::iso::CreateChangeRoomPrivilegeRequest(b, v0, v1,
                                                                                                  true, true)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::iso::ChangeRoomPrivilegeRequest*>(
                              p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(t->IsDesigner(), true);
                      EXPECT_EQ(t->IsModerator(), true);
                  }},
        RoundTrip{
            "SearchRoomsRequestV2", Tag::SearchRoomsRequestV2,
            [](Builder& b)
            {
                auto v0 = b.CreateString("Text");
                // The variable is called v2 because it is the third argument. The page between the
                // two is a scalar, needs no offset and so has no variable of its own.
                // CreateVectorOfStrings writes the strings first and then the vector of their
                // offsets.
                auto v2 = b.CreateVectorOfStrings({"ContentLanguages-0", "ContentLanguages-1"});
                return fbs::networking::socket::room::iso::CreateSearchRoomsRequestV2(b, v0, 3, v2).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::iso::SearchRoomsRequestV2*>(p);
                EXPECT_EQ(Str(t->Text()), "Text");
                EXPECT_EQ(t->Page(), 3);
                ExpectStrings(t->ContentLanguages(), {"ContentLanguages-0", "ContentLanguages-1"});
            }},
        RoundTrip{"FurnitureUseRequest", Tag::FurnitureUseRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      auto v1 = b.CreateString("FurnitureId");
                      // The action and the flag are inline scalars, so only the two ids had to be
                      // created beforehand.
                      return fbs::networking::socket::room::iso::CreateFurnitureUseRequest(
                                 b, v0, v1, fbs::furniture::FurnitureVWAction::UseTeleport, true)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::iso::FurnitureUseRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(Str(t->FurnitureId()), "FurnitureId");
                      EXPECT_EQ(t->Action(), fbs::furniture::FurnitureVWAction::UseTeleport);
                      EXPECT_EQ(t->Instant(), true);
                  }},
        RoundTrip{"GetRoomDirectoryCategoriesRequest", Tag::GetRoomDirectoryCategoriesRequest,
                  [](Builder& b)
                  {
                      // This request is written without any field. The builder object opens the
                      // table in its constructor and Finish closes it, which gives an empty table.
                      // With no values to compare, the check below can only ask that a table came
                      // back at all; the tag carries the meaning of the request.
                      fbs::networking::socket::room::iso::GetRoomDirectoryCategoriesRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{
            "GetSpectatorListRequest", Tag::GetSpectatorListRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                // The page sits in the table itself, while the room id is reached through an
                // offset, which is why only the id is created first.
                return fbs::networking::socket::room::iso::CreateGetSpectatorListRequest(b, v0, 3).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::iso::GetSpectatorListRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(t->Page(), 3);
            }},
        RoundTrip{"GetRoomDirectoryRequestV4", Tag::GetRoomDirectoryRequestV4,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateVectorOfStrings({"ContentLanguages-0", "ContentLanguages-1"});
                      // The filter is a table of its own and must be finished before the request
                      // table is opened. MakeDirectoryFilter and ExpectDirectoryFilter belong
                      // together, so a change to the values in one has to be made in the other.
                      auto v2 = MakeDirectoryFilter(b);
                      return fbs::networking::socket::room::iso::CreateGetRoomDirectoryRequestV4(b, v0, 3, v2)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::room::iso::GetRoomDirectoryRequestV4*>(
                              p);
                      ExpectStrings(t->ContentLanguages(), {"ContentLanguages-0", "ContentLanguages-1"});
                      EXPECT_EQ(t->Page(), 3);
                      ExpectDirectoryFilter(t->CategoryFilter());
                  }}),
    [](const testing::TestParamInfo<RoundTrip<Tag>>& info) { return std::string(info.param.Name); });

// The client union has no request for joining, so the join reply cannot be in the request pairs
// above. It is kept as a separate constant, and the number is checked as well because the tag is
// what arrives in the buffer.
TEST(IsoRoomServiceSchema, JoiningIsAnsweredHere)
{
    EXPECT_EQ(IsoRoomServiceReplies::ConnectRoomReply, AnyServerContent::ConnectRoomResponse);
    EXPECT_EQ(static_cast<int>(IsoRoomServiceReplies::ConnectRoomReply), 1);
}

TEST(IsoRoomServiceSchema, TheJoinAnswerCarriesTheWholeRoom)
{
    // Shared by the two callbacks below. The first one creates the string and the second one
    // stores its offset in the envelope. The second receives a builder whose table is already
    // open, when no string may be created any more, so the offset has to be ready by then.
    flatbuffers::Offset<flatbuffers::String> roomId;
    const auto content = ServerPayload<ServerContent>(
        ServerServiceType::IsoRoom, AnyServerContent::ConnectRoomResponse,
        [&](Builder& b)
        {
            // This sets the offset that the second callback reads, which works only when the
            // content is built before the envelope fields. Otherwise the offset would still be
            // null and the envelope would have no room id.
            roomId = b.CreateString("room-1");
            auto address = fbs::room::CreateRoomAddressDirect(b, "room-1");
            // The 3 after the category is the current count, the same position that the banner
            // test below reads through CurrentCount. The null pointers leave optional fields out
            // of the table altogether.
            auto info = fbs::room::CreateRoomInfoDirect(
                b, "Den", address, 0, fbs::room::AccessPolicy::Everyone, fbs::room::RoomCategory::Hangout, 3,
                20, nullptr, nullptr, nullptr, 0, "en");
            // The Direct functions take a pointer to a std::vector and copy its offsets into the
            // buffer. A null pointer means that the field is not written, which differs from a
            // pointer to an empty vector.
            std::vector<flatbuffers::Offset<fbs::furniture::FurnitureEntity>> furniture{
                MakePiece(b, "piece-1")};
            std::vector<flatbuffers::Offset<fbs::character::Avatar>> remote{
                fbs::character::CreateAvatarDirect(b, "bob", "Bob")};
            // The 0 between the furniture and the remote avatars is a null offset for the local
            // avatar, so that field is absent. The final true is the right to moderate. The right
            // to design is not passed and falls back to its default, which the last check below
            // reads as false.
            auto room = fbs::room::iso::CreateRoomDirect(b, info, "loft", &furniture, 0, &remote, true);
            // The true belongs to the reply and not to the room: it is read back below as
            // IsSpectating.
            return CreateConnectRoomResponse(b, room, true).Union();
        },
        [&](Builder&, ServerContentBuilder& fields) { fields.add_RoomId(roomId); });
    // This id comes from the envelope. The one inside the room's address is a separate string and
    // is checked on its own further down.
    EXPECT_EQ(Str(content->RoomId()), "room-1");
    // The typed accessor returns null when the union holds another tag, so the assertion after it
    // checks the tag as well as the presence of the table.
    const auto* join = content->Content_as_ConnectRoomResponse();
    ASSERT_NE(join, nullptr);
    EXPECT_TRUE(join->IsSpectating());
    const auto* room = join->Room();
    ASSERT_NE(room, nullptr);
    // The id is three tables deep, and each step returns a pointer that would be null for an
    // absent field. Code reading rooms from elsewhere must check the steps that the schema does
    // not require.
    EXPECT_EQ(Str(room->Info()->Address()->Id()), "room-1");
    EXPECT_EQ(Str(room->LayoutName()), "loft");
    EXPECT_EQ(room->LocalAvatar(), nullptr) << "a room without the local avatar still reads";
    ASSERT_EQ(room->RemoteAvatars()->size(), 1u);
    EXPECT_TRUE(room->CanModerate());
    // No value was written for this flag, so the accessor gives the default.
    EXPECT_FALSE(room->CanDesign());
}

// A required field that is missing must fail while the message is being built, on the sender's
// side, and as an exception that callers can catch. The cases differ in what they omit: the first
// three give a room id but not the rest, and the fourth gives a user but no room.
TEST(IsoRoomServiceSchema, RequestsWithoutTheirRequiredFieldsFail)
{
    Builder builder;
    // The locations are missing. A null vector pointer is not the same as an empty list, and it is
    // the absence that is refused here.
    EXPECT_THROW(CreateFloorHitRequestDirect(builder, "room-1"), Zenvar::InvalidOperationException);
    EXPECT_THROW(CreateDeployRoomStructuresRequestDirect(builder, "room-1"),
                 Zenvar::InvalidOperationException);
    EXPECT_THROW(CreateAnchorHitRequestDirect(builder, "room-1"), Zenvar::InvalidOperationException);
    // Here the room id is null although the user id is present, so giving the later arguments does
    // not make up for a missing first one.
    EXPECT_THROW(CreateModerateRoomRequestDirect(builder, nullptr, "bob"), Zenvar::InvalidOperationException);
    // The contrast to the four calls above: the user id is optional for this request, so building
    // succeeds and the accessor returns null. A reader must treat that null as a meaning of its
    // own and not as a broken message.
    auto pickup = Build<PickupFurnitureRequest>([](Builder& b)
                                                { return CreatePickupFurnitureRequestDirect(b, "room-1"); });
    EXPECT_EQ(pickup.Root<PickupFurnitureRequest>().UserId(), nullptr)
        << "no user id picks up the whole room";
}

// The accessors cannot tell a flag that was not sent from one sent as false. A change event that
// leaves the flags out therefore reads as having neither right, and a sender that wants to keep a
// right has to repeat it. The room info does differ, since its absence shows as null.
TEST(IsoRoomServiceSchema, ARoomChangeWithoutFlagsWithdrawsBothRights)
{
    auto change = Build<RoomChangedEventV2>([](Builder& b) { return CreateRoomChangedEventV2(b); });
    const auto& read = change.Root<RoomChangedEventV2>();
    EXPECT_EQ(read.RoomInfo(), nullptr);
    EXPECT_FALSE(read.CanDesign());
    EXPECT_FALSE(read.CanModerate());
}

// ChangeOf looks at two things: whether the entity has a position and the flag given beside it.
// With the flag set, a position means Move and no position means Remove. With the flag clear the
// result is Create in both cases, so the position matters only when the flag is set.
TEST(IsoRoomRules, FurnitureChangesCreateMoveOrRemove)
{
    auto placed = Build<fbs::furniture::FurnitureEntity>(
        [](Builder& b)
        {
            // The position is a table and so is made before the entity that points to it.
            auto position = MakeVec3(b, 3);
            return fbs::furniture::CreateFurnitureEntityDirect(b, "piece-1", "chair", 0, position);
        });
    // The position argument is left at its default, so the field is absent and not a position of
    // zero. That absence is what marks a removal.
    auto removed = Build<fbs::furniture::FurnitureEntity>(
        [](Builder& b) { return fbs::furniture::CreateFurnitureEntityDirect(b, "piece-1", "chair"); });
    // Root gives a reference into the buffer and not a copy, so placed and removed must live as
    // long as these references are used.
    const auto& withPosition = placed.Root<fbs::furniture::FurnitureEntity>();
    const auto& withoutPosition = removed.Root<fbs::furniture::FurnitureEntity>();
    EXPECT_EQ(IsoRoomRules::ChangeOf(withPosition, true), IsoRoomRules::FurnitureChange::Move);
    EXPECT_EQ(IsoRoomRules::ChangeOf(withoutPosition, true), IsoRoomRules::FurnitureChange::Remove);
    EXPECT_EQ(IsoRoomRules::ChangeOf(withPosition, false), IsoRoomRules::FurnitureChange::Create);
    // The corner case of the four: an entity without a position still counts as Create when the
    // flag is clear, and not as Remove.
    EXPECT_EQ(IsoRoomRules::ChangeOf(withoutPosition, false), IsoRoomRules::FurnitureChange::Create);
}

// One furniture use event together with the plan expected from it. Walk, Action and Animation are
// compared one by one with the fields of the same name in the result of PlanOf.
struct UseCase
{
    // Becomes the test's name, so it must be unique in the list and may hold only letters, digits
    // and underscores.
    const char* Name;
    // Writes the event into the builder it is given. Keeping a function instead of a finished
    // buffer lets each test build its own.
    std::function<flatbuffers::Offset<FurnitureUseEventV2>(Builder&)> Build;
    bool Walk;
    IsoRoomRules::FurnitureUseAction Action;
    // Empty when no animation is expected. The view does not own its text, so it must point to
    // something that outlives the test, as the string literals below do.
    std::string_view Animation;
};

class FurnitureUse : public testing::TestWithParam<UseCase>
{
};

TEST_P(FurnitureUse, PlansTheWalkAndTheAction)
{
    // The template is the shared helper that makes a buffer, and its argument is the case's own
    // member of the same name. The buffer is kept in a variable because the plan can hold a
    // pointer into it.
    auto use = Build<FurnitureUseEventV2>(GetParam().Build);
    const auto plan = IsoRoomRules::PlanOf(use.Root<FurnitureUseEventV2>());
    EXPECT_EQ(plan.Walk, GetParam().Walk);
    EXPECT_EQ(plan.Action, GetParam().Action);
    EXPECT_EQ(plan.Animation, GetParam().Animation);
}

// The cases show two independent choices. The walk follows the instant flag: it is planned when
// the flag is clear and dropped when it is set. The action and the animation follow the content: a
// dice roll and a change of appearance play use-furniture, while a teleport, a claim and an event
// without content have no animation.
INSTANTIATE_TEST_SUITE_P(
    Events, FurnitureUse,
    testing::Values(UseCase{"NoContentOnlyWalks",
                            [](Builder& b) { return CreateFurnitureUseEventV2Direct(b, "ann", "dice-1"); },
                            true, IsoRoomRules::FurnitureUseAction::None, ""},
                    UseCase{"InstantPlaysNoWalk",
                            [](Builder& b)
                            {
                                // The event is instant, so the walk goes away, but the roll and
                                // its animation stay.
                                auto dice = CreateFurnitureUseRollDice(b, 5);
                                // The tag and the offset are separate arguments, and after Union()
                                // the compiler cannot check that they belong together. A wrong tag
                                // would make readers treat the table as another type.
                                return CreateFurnitureUseEventV2Direct(
                                    b, "ann", "dice-1", true, AnyFurnitureUseContent::FurnitureUseRollDice,
                                    dice.Union());
                            },
                            false, IsoRoomRules::FurnitureUseAction::RollDice, "use-furniture"},
                    UseCase{"ClaimContentsHasNoTable",
                            [](Builder& b)
                            {
                                // The claim table is written and tagged, yet the plan is the same
                                // as for an event without content: walk, no action and no
                                // animation.
                                auto claim = CreateFurnitureUseClaimContents(b);
                                return CreateFurnitureUseEventV2Direct(
                                    b, "ann", "chest-1", false,
                                    AnyFurnitureUseContent::FurnitureUseClaimContents, claim.Union());
                            },
                            true, IsoRoomRules::FurnitureUseAction::None, ""},
                    UseCase{"ChangeAppearance",
                            [](Builder& b)
                            {
                                // The flag is clear here, so the same plan holds a walk as well as
                                // an action with its animation, in contrast to the instant dice
                                // roll above.
                                auto appearance = CreateFurnitureUseChangeAppearanceDirect(b, "open");
                                return CreateFurnitureUseEventV2Direct(
                                    b, "ann", "door-1", false,
                                    AnyFurnitureUseContent::FurnitureUseChangeAppearance, appearance.Union());
                            },
                            true, IsoRoomRules::FurnitureUseAction::ChangeAppearance, "use-furniture"},
                    UseCase{"Teleport",
                            [](Builder& b)
                            {
                                // The position is made while the arguments are evaluated, before
                                // the teleport table is opened, so the nested call keeps to the
                                // building order.
                                auto teleport =
                                    CreateFurnitureUseTeleportDirect(b, "room-2", MakeVec3(b, 1), "pad-2");
                                // This event has a walk turned off by the flag and no animation
                                // because of its content, so only the action is left to tell it
                                // from an event that does nothing.
                                return CreateFurnitureUseEventV2Direct(
                                    b, "ann", "pad-1", true, AnyFurnitureUseContent::FurnitureUseTeleport,
                                    teleport.Union());
                            },
                            false, IsoRoomRules::FurnitureUseAction::Teleport, ""}),
    [](const testing::TestParamInfo<UseCase>& info) { return std::string(info.param.Name); });

// The cases above compare only the kind of action. This test covers the values that come with it:
// the rolled number is copied into the plan, and a teleport is given as a pointer to its table.
TEST(IsoRoomRules, AUseCarriesItsDetails)
{
    auto dice = Build<FurnitureUseEventV2>(
        [](Builder& b)
        {
            auto roll = CreateFurnitureUseRollDice(b, 6);
            return CreateFurnitureUseEventV2Direct(
                b, "ann", "dice-1", false, AnyFurnitureUseContent::FurnitureUseRollDice, roll.Union());
        });
    EXPECT_EQ(IsoRoomRules::PlanOf(dice.Root<FurnitureUseEventV2>()).Roll, 6);
    auto teleport = Build<FurnitureUseEventV2>(
        [](Builder& b)
        {
            auto target = CreateFurnitureUseTeleportDirect(b, "room-2", MakeVec3(b, 1), "pad-2");
            return CreateFurnitureUseEventV2Direct(
                b, "ann", "pad-1", false, AnyFurnitureUseContent::FurnitureUseTeleport, target.Union());
        });
    // The Teleport pointer leads into the buffer held by teleport and is valid only while that
    // variable lives. Code that keeps a plan for later has to keep the event's buffer too or copy
    // the ids out.
    const auto plan = IsoRoomRules::PlanOf(teleport.Root<FurnitureUseEventV2>());
    ASSERT_NE(plan.Teleport, nullptr);
    EXPECT_EQ(Str(plan.Teleport->DestinationRoomId()), "room-2");
    EXPECT_EQ(Str(plan.Teleport->DestinationTeleporterId()), "pad-2");
}

// A reply is accepted only when both the entity id and the anchor index equal what was asked. The
// three refusals change one thing each: no id, another id, and index 1 in place of 2.
TEST(IsoRoomRules, AnAnchorAnswerIsAcceptedOnlyForTheAnchorAskedFor)
{
    auto answer = [](const char* entity, uint8_t ix)
    {
        // The arguments are captured by copy and used at once by the helper. The finished buffer
        // is returned by value, so each call gets one of its own.
        return Build<AnchorHitResponse>([=](Builder& b)
                                        { return CreateAnchorHitResponseDirect(b, entity, ix); });
    };
    // The buffer is a temporary, and Root refers into it. This is valid because a temporary lives
    // until the end of the full expression; storing the reference for a later line would leave it
    // dangling.
    EXPECT_TRUE(IsoRoomRules::AcceptsAnchorHit(answer("sofa-1", 2).Root<AnchorHitResponse>(), "sofa-1", 2));
    // The id is absent from this reply, so the comparison has to cope with a null string and must
    // not take it for a match.
    EXPECT_FALSE(IsoRoomRules::AcceptsAnchorHit(answer(nullptr, 2).Root<AnchorHitResponse>(), "sofa-1", 2));
    EXPECT_FALSE(IsoRoomRules::AcceptsAnchorHit(answer("sofa-2", 2).Root<AnchorHitResponse>(), "sofa-1", 2));
    EXPECT_FALSE(IsoRoomRules::AcceptsAnchorHit(answer("sofa-1", 1).Root<AnchorHitResponse>(), "sofa-1", 2));
}

// UseActionOf picks in a fixed order: an action given by the caller wins, then the first action of
// the descriptor, and otherwise there is none. A missing action table and a missing descriptor
// both end in nullopt.
TEST(IsoRoomRules, AFurnitureUseAsksForTheGivenOrTheFirstAction)
{
    auto descriptor = Build<fbs::furniture::FurnitureDescriptor>(
        [](Builder& b)
        {
            // The order of this list decides the result. UseTeleport stands first, so it is the
            // action expected when the caller names none.
            std::vector<fbs::furniture::FurnitureVWAction> actions{
                fbs::furniture::FurnitureVWAction::UseTeleport,
                fbs::furniture::FurnitureVWAction::OpenCloset};
            auto action = fbs::furniture::CreateFurnitureActionDirect(b, &actions);
            return fbs::furniture::CreateFurnitureDescriptorDirect(
                b, "pad", "Pad", fbs::room::iso::RenderLayer::Furniture, fbs::furniture::FurnitureType::Misc,
                false, nullptr, action);
        });
    // Only the id is given, so this descriptor has no action table at all, which is a different
    // case from having no descriptor.
    auto none = Build<fbs::furniture::FurnitureDescriptor>(
        [](Builder& b) { return fbs::furniture::CreateFurnitureDescriptorDirect(b, "plant"); });
    // Taken as a pointer because UseActionOf also accepts null, as the last check shows. It points
    // into the descriptor buffer above.
    const auto* pad = &descriptor.Root<fbs::furniture::FurnitureDescriptor>();
    // SpinWheel is not among the pad's actions and is returned all the same, so a given action is
    // not checked against the descriptor.
    EXPECT_EQ(IsoRoomRules::UseActionOf(fbs::furniture::FurnitureVWAction::SpinWheel, pad),
              fbs::furniture::FurnitureVWAction::SpinWheel);
    EXPECT_EQ(IsoRoomRules::UseActionOf(std::nullopt, pad), fbs::furniture::FurnitureVWAction::UseTeleport);
    EXPECT_EQ(IsoRoomRules::UseActionOf(std::nullopt, &none.Root<fbs::furniture::FurnitureDescriptor>()),
              std::nullopt);
    EXPECT_EQ(IsoRoomRules::UseActionOf(std::nullopt, nullptr), std::nullopt);
}

// The flip measures depth from the other end of a range whose size is the second argument: 2 in a
// range of 10 becomes 8. Doing it twice gives the start value again, as 2.5 becomes 7.5 and then
// 2.5, so one function serves both directions as long as the same size is used.
TEST(IsoRoomRules, ServerDepthRunsTheOtherWay)
{
    EXPECT_FLOAT_EQ(IsoRoomRules::FlipZ(2.0f, 10.0f), 8.0f);
    EXPECT_FLOAT_EQ(IsoRoomRules::FlipZ(IsoRoomRules::FlipZ(2.5f, 10.0f), 10.0f), 2.5f);
}

TEST(IsoRoomRules, TheSearchListsRecentRoomsWhileItsTextIsEmpty)
{
    auto response = Build<SearchRoomsResponseV2>(
        [](Builder& b)
        {
            auto address = fbs::room::CreateRoomAddressDirect(b, "room-1");
            auto room = fbs::room::CreateRoomInfoDirect(
                b, "Den", address, 0, fbs::room::AccessPolicy::Everyone, fbs::room::RoomCategory::Hangout, 0,
                0, nullptr, nullptr, nullptr, 0, "en");
            std::vector<flatbuffers::Offset<fbs::room::RoomInfo>> recent{room};
            // The null stands in the place of the search results, so this reply has recent rooms
            // and no result list.
            return CreateSearchRoomsResponseV2Direct(b, nullptr, &recent);
        });
    const auto& read = response.Root<SearchRoomsResponseV2>();
    // The comparison is between pointers, so it asks for the very same vector in the buffer and
    // not for an equal one.
    EXPECT_EQ(IsoRoomRules::ListedRooms(read, ""), read.Recent());
    // The reply has no results, so null is expected here. With a search text there is no fall back
    // to the recent rooms, even though one of them is called Den; the caller has to handle the
    // null list.
    EXPECT_EQ(IsoRoomRules::ListedRooms(read, "den"), read.Result());
}

TEST(IsoRoomRules, TheDirectoryFilterIsWrittenOnlyForAPick)
{
    Builder builder;
    // With neither a category nor a feature picked, the function returns a null offset and not an
    // empty filter. Adding a null offset to a table leaves the field out, so the result can be
    // passed on without a check.
    EXPECT_TRUE(IsoRoomRules::BuildDirectoryFilter(builder, std::nullopt, std::nullopt).IsNull());
    auto directory = Build<GetRoomDirectoryRequestV4>(
        [](Builder& b)
        {
            std::vector<std::string> languages{"en"};
            // Only the feature is picked. The filter is finished here, before the request that
            // will point to it is opened.
            auto filter = IsoRoomRules::BuildDirectoryFilter(
                b, std::nullopt, fbs::room::directory::DirectoryRoomFeature::Voice);
            return CreateGetRoomDirectoryRequestV4(b, b.CreateVectorOfStrings(languages), 0, filter);
        });
    const auto* filter = directory.Root<GetRoomDirectoryRequestV4>().CategoryFilter();
    ASSERT_NE(filter, nullptr);
    // Slots count from 0 in the order of the fields, and slot 0 is the category. Category() would
    // return Chat whether it was written or left out, so only the slot can show the difference. A
    // reader of the message sees Chat in both cases.
    EXPECT_FALSE(HasSlot(filter, 0)) << "the category that was not picked stays at Chat, the default";
    EXPECT_EQ(filter->Category(), fbs::room::directory::DirectoryRoomCategory::Chat);
    EXPECT_EQ(filter->Feature(), fbs::room::directory::DirectoryRoomFeature::Voice);
    auto unfiltered =
        Build<GetRoomDirectoryRequestV4>([](Builder& b) { return CreateGetRoomDirectoryRequestV4(b); });
    // Slot 2 is the third field, the category filter, which matches its place in the Create call
    // above. It must be missing when no filter was given.
    EXPECT_FALSE(HasSlot(&unfiltered.Root<GetRoomDirectoryRequestV4>(), 2));
}

TEST(IsoRoomRules, BannersShowTheirFirstRoom)
{
    auto banner = Build<fbs::room::directory::DirectoryRoomBanner>(
        [](Builder& b)
        {
            // The two rooms have different ids and different counts, 7 and 1, so the checks at the
            // end can tell which of them was chosen.
            auto first = fbs::room::CreateRoomInfoDirect(
                b, "Den", fbs::room::CreateRoomAddressDirect(b, "room-1"), 0,
                fbs::room::AccessPolicy::Everyone, fbs::room::RoomCategory::Hangout, 7, 0, nullptr, nullptr,
                nullptr, 0, "en");
            auto second = fbs::room::CreateRoomInfoDirect(
                b, "Hall", fbs::room::CreateRoomAddressDirect(b, "room-2"), 0,
                fbs::room::AccessPolicy::Everyone, fbs::room::RoomCategory::Hangout, 1, 0, nullptr, nullptr,
                nullptr, 0, "en");
            std::vector<flatbuffers::Offset<fbs::room::RoomInfo>> rooms{first, second};
            // The null is the title. The rooms keep the order of the vector, which is what makes
            // the first one the room to show.
            return fbs::room::directory::CreateDirectoryRoomBannerDirect(b, nullptr, "banner.png", 0, 0,
                                                                         &rooms);
        });
    const auto& read = banner.Root<fbs::room::directory::DirectoryRoomBanner>();
    // An absent title comes back as an empty text, so callers can show it without a null check.
    // The room is returned as a pointer and is tested for null before it is used.
    EXPECT_EQ(IsoRoomRules::BannerTitle(read), "");
    ASSERT_NE(IsoRoomRules::BannerRoom(read), nullptr);
    EXPECT_EQ(Str(IsoRoomRules::BannerRoom(read)->Address()->Id()), "room-1");
    EXPECT_EQ(IsoRoomRules::BannerRoom(read)->CurrentCount(), 7);
}

// An indicator is a union, and a status can be read only from one kind of content. Other content,
// a null indicator and an event without one all give Unknown. Building goes the same way: Unknown
// produces no indicator, so it takes the same form as no status.
TEST(IsoRoomRules, OnlyAUserStatusIndicatorGivesAStatus)
{
    Builder builder;
    // A null offset is returned, so an event built with it has no indicator field.
    EXPECT_TRUE(
        IsoRoomRules::BuildStatusIndicator(builder, fbs::room::indicator::UserStatusType::Unknown).IsNull());
    auto idle = Build<fbs::room::indicator::Indicator>(
        [](Builder& b)
        { return IsoRoomRules::BuildStatusIndicator(b, fbs::room::indicator::UserStatusType::Idle); });
    EXPECT_EQ(IsoRoomRules::StatusOf(&idle.Root<fbs::room::indicator::Indicator>()),
              fbs::room::indicator::UserStatusType::Idle);
    // An indicator holds one content at a time, so one that carries a status cannot also show
    // typing.
    EXPECT_FALSE(IsoRoomRules::ShowsTyping(&idle.Root<fbs::room::indicator::Indicator>()));
    auto typing = Build<fbs::room::indicator::Indicator>([](Builder& b) { return MakeTypingIndicator(b); });
    EXPECT_TRUE(IsoRoomRules::ShowsTyping(&typing.Root<fbs::room::indicator::Indicator>()));
    auto action = Build<fbs::room::indicator::Indicator>(
        [](Builder& b)
        {
            auto sign =
                fbs::room::indicator::CreateActionIndicatorDirect(b, "indicator-shop", "zenvar://shop");
            // The action content is valid but is not a status, so StatusOf has to look at the tag
            // before it reads the table. Otherwise it would read the fields of an action sign as
            // if they were a status.
            return fbs::room::indicator::CreateIndicator(
                b, fbs::room::indicator::AnyIndicatorContent::ActionIndicator, sign.Union());
        });
    EXPECT_EQ(IsoRoomRules::StatusOf(&action.Root<fbs::room::indicator::Indicator>()),
              fbs::room::indicator::UserStatusType::Unknown);
    EXPECT_EQ(IsoRoomRules::StatusOf(nullptr), fbs::room::indicator::UserStatusType::Unknown);

    // The indicator event without an indicator clears the status.
    auto cleared = Build<fbs::networking::socket::room::SetIndicatorEvent>(
        [](Builder& b)
        { return fbs::networking::socket::room::CreateSetIndicatorEventDirect(b, 0, "ann", "room-1"); });
    // Indicator() returns null for the absent field, so this takes the same path as the null check
    // above, but reaches it from a real event. Callers can hand the accessor's result over
    // directly.
    EXPECT_EQ(
        IsoRoomRules::StatusOf(cleared.Root<fbs::networking::socket::room::SetIndicatorEvent>().Indicator()),
        fbs::room::indicator::UserStatusType::Unknown);
}

// The sign's type is found from the icon text alone. The spelling must match exactly, and an icon
// that is not known raises an exception instead of giving a default, so a caller that shows signs
// from messages has to be ready for it.
TEST(IsoRoomRules, ActionSignsAreKnownByTheirIcon)
{
    auto sign = [](const char* icon)
    {
        // Only the icon is written, which shows that the other fields of the sign are not needed
        // to find its type.
        return Build<fbs::room::indicator::ActionIndicator>(
            [=](Builder& b) { return fbs::room::indicator::CreateActionIndicatorDirect(b, icon); });
    };
    EXPECT_EQ(IsoRoomRules::ActionIndicatorTypeOf(
                  sign("indicator_exclamation").Root<fbs::room::indicator::ActionIndicator>()),
              IsoRoomRules::ActionIndicatorType::Exclamation);
    EXPECT_EQ(IsoRoomRules::ActionIndicatorTypeOf(
                  sign("action_style_challenge").Root<fbs::room::indicator::ActionIndicator>()),
              IsoRoomRules::ActionIndicatorType::StyleChallenge);
    // Written with try and catch because the message is compared as well as the type of the
    // exception.
    try
    {
        IsoRoomRules::ActionIndicatorTypeOf(
            sign("indicator-party").Root<fbs::room::indicator::ActionIndicator>());
        // Reached only when nothing was thrown. FAIL records the failure and returns from the
        // test.
        FAIL() << "an unknown icon was matched";
    }
    catch (const Zenvar::ArgumentException& error)
    {
        // The icon is repeated in the text, so a change to the wording or to the icon above has to
        // be made in both places.
        EXPECT_STREQ(error.what(), "Cannot match indicator-party with ActionIndicatorType!");
    }
}

// A layer's traits are fixed by the layer alone, while the axes along which a piece may move
// depend on the layer and, for wall decor, on the direction it faces.
TEST(IsoRoomRules, RenderLayersDecideWalkingRotatingAndMoving)
{
    using fbs::geometry::IsoDirection;
    using fbs::room::iso::RenderLayer;
    const auto furniture = IsoRoomRules::TraitsOf(RenderLayer::Furniture);
    // Furniture leaves the question of walking to the descriptor of the piece, whereas the floor
    // below can be walked on whatever its descriptor says.
    EXPECT_TRUE(furniture.WalkableByDescriptor && furniture.Rotates && furniture.OnRoomGrid &&
                furniture.CastsShadow);
    const auto floor = IsoRoomRules::TraitsOf(RenderLayer::Floor);
    EXPECT_TRUE(floor.AlwaysWalkable && floor.Rotates && floor.OnRoomGrid);
    EXPECT_FALSE(floor.CastsShadow);
    const auto wall = IsoRoomRules::TraitsOf(RenderLayer::WallDecor);
    EXPECT_TRUE(wall.IsWallLayer);
    // The negated chain holds only when all five flags are false, so wall decor has none of the
    // traits of the layers that stand in the room.
    EXPECT_FALSE(wall.AlwaysWalkable || wall.WalkableByDescriptor || wall.Rotates || wall.OnRoomGrid ||
                 wall.CastsShadow);

    // Joins the allowed axes into one text, always in the order x, y, z, so a floor that moves
    // along x and z gives "xz". A failed check then shows the whole set of axes at once. The first
    // part is made a std::string because two string literals cannot be added.
    auto axes = [](RenderLayer layer, IsoDirection direction)
    {
        const auto moves = IsoRoomRules::MoveAxesOf(layer, direction);
        return std::string(moves.X ? "x" : "") + (moves.Y ? "y" : "") + (moves.Z ? "z" : "");
    };
    EXPECT_EQ(axes(RenderLayer::Furniture, IsoDirection::FrontRight), "xyz");
    EXPECT_EQ(axes(RenderLayer::Floor, IsoDirection::BackLeft), "xz");
    EXPECT_EQ(axes(RenderLayer::Wall, IsoDirection::BackLeft), "xy");
    // The same layer gives "yz" facing FrontLeft and only "y" facing FrontRight, so the direction
    // must be passed correctly; a wrong one changes the axes and not just the picture.
    EXPECT_EQ(axes(RenderLayer::WallDecor, IsoDirection::FrontLeft), "yz");
    EXPECT_EQ(axes(RenderLayer::WallDecor, IsoDirection::FrontRight), "y");
}

// The room is written with only its info, layout name and furniture. What is left out must read
// back as null or false, and the reader has to accept that.
TEST(IsoRoomRecords, TheDesignersCopyReadsBackWithoutAvatarsRightsOrBoosts)
{
    Builder builder;
    std::vector<flatbuffers::Offset<fbs::furniture::FurnitureEntity>> furniture{
        MakePiece(builder, "piece-1")};
    // This test uses the plain Create function, which takes offsets, so the vector and the layout
    // name are made by hand before the room is opened.
    auto furnitureVector = builder.CreateVector(furniture);
    auto address = fbs::room::CreateRoomAddressDirect(builder, "room-1");
    auto info =
        RoomRules::BuildDesignerRoomInfo(builder, "Den", address, fbs::room::AccessPolicy::Everyone, "en");
    auto layout = builder.CreateString("loft");
    // The arguments after the furniture keep their defaults, so no avatars, rights or boosts are
    // written.
    const auto buffer = Finish(builder, fbs::room::iso::CreateRoom(builder, info, layout, furnitureVector));
    const auto& room = buffer.Root<fbs::room::iso::Room>();
    EXPECT_EQ(room.Furniture()->size(), 1u);
    EXPECT_EQ(room.LocalAvatar(), nullptr);
    // A vector that was never written reads as null and not as an empty list, so its size may be
    // asked only after a null check.
    EXPECT_EQ(room.RemoteAvatars(), nullptr);
    EXPECT_FALSE(room.CanModerate());
    EXPECT_FALSE(room.CanDesign());
    EXPECT_EQ(room.RoomBoosts(), nullptr);
    // The info is the one part that cannot be left out. The avatars, rights and boosts missing
    // above were accepted, but a room without info is refused while it is being built.
    EXPECT_THROW(fbs::room::iso::CreateRoom(builder), Zenvar::InvalidOperationException)
        << "a room needs its info";
}

} // namespace
