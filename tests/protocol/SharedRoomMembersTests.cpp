// The tables that several room services carry (the room, iso-room and 3D-room services share
// chat, indicators, emotes, tips, reactions, voice requests, keep-alives and leaving): each is built
// once and read back through the envelope of every room service whose client union names it, under
// that service's own tag.

#include "ServiceSchemaTesting.h"

#include <array>
#include <string>
#include <vector>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
namespace socket = fbs::networking::socket;

// The room services, in the order of the tag columns below.
constexpr std::array<ClientServiceType, 3> RoomServices{ClientServiceType::Room, ClientServiceType::IsoRoom,
                                                        ClientServiceType::Room3D};

// A table type paired with one way to write it and one way to read it. Both halves are kept free
// of any service, so the same pair can run on several room services with just the envelope and the
// tag changing.
struct SharedMember
{
    // Becomes the first part of a test's name in AllCarried, so it may hold only letters, digits
    // and underscores, and no two entries may share it. The voice tables carry their namespace as
    // a prefix.
    const char* Name;
    // The member's tag in each room service's client union (0: not carried there).
    std::array<int, 3> Tags;
    // Writes the table into the builder it is given and returns its offset with the type erased,
    // as a union field wants it. An offset counts only within that builder, so nothing built here
    // may be kept for a later call.
    std::function<flatbuffers::Offset<void>(Builder&)> Build;
    // Gets the table back as an untyped pointer and casts it without a check, so it must name the
    // same table type as Build. A mismatch would compile and then read the wrong fields.
    std::function<void(const void*)> Check;
};

// Looks up T's tag in the three client unions at compile time. FlatBuffers gives a type that is
// not in a union the traits value NONE, which is 0, so a table that one service lacks still
// compiles here and is sorted out later by its zero.
template <typename T>
SharedMember Member(const char* name, std::function<flatbuffers::Offset<void>(Builder&)> build,
                    std::function<void(const void*)> check)
{
    // The casts stand in the order of RoomServices, because the tag is later found by the
    // service's index there. Swapping two of them would send a table under another service's tag.
    return {name,
            {static_cast<int>(socket::room::AnyClientContentTraits<T>::enum_value),
             static_cast<int>(socket::room::iso::AnyClientContentTraits<T>::enum_value),
             static_cast<int>(socket::room3D::AnyClientContentTraits<T>::enum_value)},
            std::move(build),
            std::move(check)};
}

// The list is a function static, made on the first call and kept until the program ends.
// AllCarried stores pointers into it, which stay good because the vector is const and does not
// grow.
const std::vector<SharedMember>& SharedMembers()
{
    // An entry belongs here if at least two of the room unions name its table; the test further
    // down counts the tags and fails otherwise.
    static const std::vector<SharedMember> members{
        Member<fbs::networking::socket::KeepAliveEvent>(
            "KeepAliveEvent",
            [](Builder& b) {
                // The Direct form takes C strings and creates them itself. The entries below use
                // the plain form and must create strings and child tables first, since FlatBuffers
                // does not allow another object to be started while a table is open.
                return fbs::networking::socket::CreateKeepAliveEventDirect(b, "room-1", true, "instance-1")
                    .Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::KeepAliveEvent*>(p);
                EXPECT_EQ(Str(t->RoomId()), "room-1");
                EXPECT_TRUE(t->Spectating());
                EXPECT_EQ(Str(t->InstanceId()), "instance-1");
            }),
        Member<fbs::networking::socket::room::VWChatEvent>(
            "VWChatEvent",
            [](Builder& b)
            {
                // The number in a local's name follows the argument's place: v3 and v4 are missing
                // because the flag and the colour are scalars, passed in line and stored inside
                // the table itself.
                auto v0 = b.CreateString("Message");
                auto v1 = b.CreateString("RoomId");
                auto v2 = b.CreateString("UserId");
                auto v5 = b.CreateString("WhisperTargetId");
                return fbs::networking::socket::room::CreateVWChatEvent(
                           b, v0, v1, v2, true, fbs::networking::socket::room::ChatBubbleColor::Yellow, v5)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::VWChatEvent*>(p);
                // The string fields hold their own names as values, so mixed-up fields show at
                // once: if Message and RoomId were swapped on the way, Message() would read
                // "RoomId".
                EXPECT_EQ(Str(t->Message()), "Message");
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->UserId()), "UserId");
                EXPECT_EQ(t->IsSystem(), true);
                EXPECT_EQ(t->Color(), fbs::networking::socket::room::ChatBubbleColor::Yellow);
                EXPECT_EQ(Str(t->WhisperTargetId()), "WhisperTargetId");
            }),
        Member<fbs::networking::socket::room::SetIndicatorEvent>(
            "SetIndicatorEvent",
            [](Builder& b)
            {
                // The indicator is a child table made by a shared helper. ExpectTypingIndicator is
                // its counterpart on the reading side, so the two must agree on the values.
                auto v0 = MakeTypingIndicator(b);
                auto v1 = b.CreateString("EntityId");
                auto v2 = b.CreateString("RoomId");
                return fbs::networking::socket::room::CreateSetIndicatorEvent(b, v0, v1, v2).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::SetIndicatorEvent*>(p);
                ExpectTypingIndicator(t->Indicator());
                EXPECT_EQ(Str(t->EntityId()), "EntityId");
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
            }),
        Member<fbs::networking::socket::room::LeaveCurrentRoomEvent>(
            "LeaveCurrentRoomEvent",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                return fbs::networking::socket::room::CreateLeaveCurrentRoomEvent(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::LeaveCurrentRoomEvent*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
            }),
        Member<fbs::networking::socket::room::AvatarEmoteEvent>(
            "AvatarEmoteEvent",
            [](Builder& b)
            {
                auto v0 = b.CreateString("ClientId");
                auto v1 = b.CreateString("RoomId");
                auto v2 = b.CreateString("TargetAvatarId");
                auto v3 = b.CreateString("EmoteState");
                auto v4 = b.CreateString("EmoteId");
                return fbs::networking::socket::room::CreateAvatarEmoteEvent(b, v0, v1, v2, v3, v4).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::AvatarEmoteEvent*>(p);
                EXPECT_EQ(Str(t->ClientId()), "ClientId");
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->TargetAvatarId()), "TargetAvatarId");
                EXPECT_EQ(Str(t->EmoteState()), "EmoteState");
                EXPECT_EQ(Str(t->EmoteId()), "EmoteId");
            }),
        Member<fbs::networking::socket::room::iso::AnchorHitRequest>(
            "AnchorHitRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                auto v1 = b.CreateString("EntityId");
                // A number other than 0 is sent because FlatBuffers leaves a scalar out when it
                // equals its default, which is 0 unless the schema says otherwise. The check would
                // then pass without the field having travelled.
                return fbs::networking::socket::room::iso::CreateAnchorHitRequest(b, v0, v1, 4).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::iso::AnchorHitRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->EntityId()), "EntityId");
                EXPECT_EQ(t->AnchorIx(), 4);
            }),
        Member<fbs::networking::socket::room::SendChannelMessageRequest>(
            "SendChannelMessageRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                auto v1 = b.CreateString("Msg");
                // The helper creates the strings and then the vector that points to them. The
                // check below names the same two values in the same order.
                auto v3 = b.CreateVectorOfStrings({"OnlyTo-0", "OnlyTo-1"});
                return fbs::networking::socket::room::CreateSendChannelMessageRequest(b, v0, v1, v3).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::SendChannelMessageRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->Msg()), "Msg");
                ExpectStrings(t->OnlyTo(), {"OnlyTo-0", "OnlyTo-1"});
            }),
        Member<fbs::networking::socket::room::SetIdleAnimationRequest>(
            "SetIdleAnimationRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                auto v1 = b.CreateString("Animation");
                return fbs::networking::socket::room::CreateSetIdleAnimationRequest(b, v0, v1).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::SetIdleAnimationRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->Animation()), "Animation");
            }),
        Member<fbs::networking::socket::room::SendReactionRequest>(
            "SendReactionRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                auto v1 = b.CreateString("UserId");
                // The label handed to MakeItem is the one ExpectItem is given below, so the two
                // strings have to stay equal.
                auto v3 = MakeItem(b, "TipItem");
                return fbs::networking::socket::room::CreateSendReactionRequest(
                           b, v0, v1, fbs::networking::socket::room::ReactionType::Heart, v3)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::SendReactionRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->UserId()), "UserId");
                EXPECT_EQ(t->Type(), fbs::networking::socket::room::ReactionType::Heart);
                ExpectItem(t->TipItem(), "TipItem");
            }),
        Member<fbs::networking::socket::room::SendTipRequest>(
            "SendTipRequest",
            [](Builder& b)
            {
                // The children may be created in any order as long as they are finished before
                // CreateSendTipRequest opens the table. The order of the arguments decides which
                // field receives which offset.
                auto v0 = b.CreateString("TargetId");
                auto v1 = MakeItem(b, "Item");
                auto v2 = b.CreateString("RoomId");
                auto v3 = b.CreateString("Message");
                return fbs::networking::socket::room::CreateSendTipRequest(b, v0, v1, v2, v3, true,
                                                                           fbs::inbox::TipType::TipJar)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room::SendTipRequest*>(p);
                EXPECT_EQ(Str(t->TargetId()), "TargetId");
                ExpectItem(t->Item(), "Item");
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->Message()), "Message");
                EXPECT_EQ(t->Anonymous(), true);
                EXPECT_EQ(t->TipType(), fbs::inbox::TipType::TipJar);
            }),
        Member<fbs::networking::socket::room::voice::AcceptSpeakerRequest>(
            "voice_AcceptSpeakerRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                return fbs::networking::socket::room::voice::CreateAcceptSpeakerRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::voice::AcceptSpeakerRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
            }),
        Member<fbs::networking::socket::room::voice::AddVoiceTimeRequest>(
            "voice_AddVoiceTimeRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                return fbs::networking::socket::room::voice::CreateAddVoiceTimeRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::voice::AddVoiceTimeRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
            }),
        Member<fbs::networking::socket::room::voice::InviteSpeakerRequest>(
            "voice_InviteSpeakerRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                auto v1 = b.CreateString("UserId");
                return fbs::networking::socket::room::voice::CreateInviteSpeakerRequest(b, v0, v1).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::voice::InviteSpeakerRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->UserId()), "UserId");
            }),
        Member<fbs::networking::socket::room::voice::RemoveSpeakerRequest>(
            "voice_RemoveSpeakerRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                auto v1 = b.CreateString("UserId");
                return fbs::networking::socket::room::voice::CreateRemoveSpeakerRequest(b, v0, v1).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::voice::RemoveSpeakerRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->UserId()), "UserId");
            }),
        Member<fbs::networking::socket::room::voice::ChangeMuteStatusRequest>(
            "voice_ChangeMuteStatusRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                auto v1 = b.CreateString("UserId");
                return fbs::networking::socket::room::voice::CreateChangeMuteStatusRequest(b, v0, v1, true)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::voice::ChangeMuteStatusRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
                EXPECT_EQ(Str(t->UserId()), "UserId");
                EXPECT_EQ(t->Muted(), true);
            }),
        Member<fbs::networking::socket::room::voice::EndVoiceTimeRequest>(
            "voice_EndVoiceTimeRequest",
            [](Builder& b)
            {
                auto v0 = b.CreateString("RoomId");
                return fbs::networking::socket::room::voice::CreateEndVoiceTimeRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::room::voice::EndVoiceTimeRequest*>(p);
                EXPECT_EQ(Str(t->RoomId()), "RoomId");
            }),
        Member<fbs::networking::socket::room3D::LeaveRoomRequest>(
            "LeaveRoomRequest",
            [](Builder& b)
            {
                // This leave request comes from the 3D-room namespace and names an instance,
                // whereas LeaveCurrentRoomEvent above names a room. They are separate tables, so
                // one cannot stand in for the other.
                auto v0 = b.CreateString("InstanceId");
                return fbs::networking::socket::room3D::CreateLeaveRoomRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::room3D::LeaveRoomRequest*>(p);
                EXPECT_EQ(Str(t->InstanceId()), "InstanceId");
            })};
    return members;
}

// One shared table on one room service that carries it.
struct Carried
{
    // Owned here because RoundTripOn hands out a bare pointer to its characters. The Carried must
    // therefore live as long as the RoundTrip made from it.
    std::string Name;
    // One index shared by RoomServices, SharedMember::Tags and the names in AllCarried, so it runs
    // from 0 to 2.
    size_t Service;
    // Points into the static list of SharedMembers. It is not owned, and AllCarried does not leave
    // it null.
    const SharedMember* Member;
};

// Turns the list into test cases by trying every table on every service and dropping the pairs
// whose tag is 0. A table carried by Room and Room3D but not by IsoRoom gives two cases, whose
// names end in _Room and _Room3D.
std::vector<Carried> AllCarried()
{
    // Must keep the order of RoomServices. A wrong order would leave the tests passing while their
    // names point at the wrong service.
    static const char* const serviceNames[] = {"Room", "IsoRoom", "Room3D"};
    std::vector<Carried> all;
    for (const auto& member : SharedMembers())
    {
        for (size_t service = 0; service < RoomServices.size(); ++service)
        {
            if (member.Tags[service] != 0)
                all.push_back({std::string(member.Name) + "_" + serviceNames[service], service, &member});
        }
    }
    return all;
}

// The envelope table and the tag enum differ between services and are types, so they come in as
// template arguments, while service and carried hold the values that go with them. All of them
// must describe the same service.
template <typename TContent, typename TTag>
void RoundTripOn(ClientServiceType service, const Carried& carried)
{
    const auto& member = *carried.Member;
    // The tag was cast to int from this same enum in Member, so casting it back restores it. The
    // name is borrowed from carried, which outlives the call.
    ExpectRoundTrip<TContent>(service, RoundTrip<TTag>{carried.Name.c_str(),
                                                       static_cast<TTag>(member.Tags[carried.Service]),
                                                       member.Build, member.Check});
}

// Guards the list itself rather than the wire. A table that dropped out of a union would otherwise
// just yield fewer round-trip cases and no failure.
TEST(SharedRoomMembers, EachIsCarriedByAtLeastTwoRoomServices)
{
    for (const auto& member : SharedMembers())
    {
        int services = 0;
        // Counts the nonzero tags: {7, 0, 9} would give 2 and pass, {0, 0, 9} would give 1 and
        // fail under the table's name.
        for (int tag : member.Tags)
            services += tag != 0 ? 1 : 0;
        EXPECT_GE(services, 2) << member.Name;
    }
}

class SharedRoomMemberRoundTrip : public testing::TestWithParam<Carried>
{
};

TEST_P(SharedRoomMemberRoundTrip, ReadsBackWhatWasBuiltUnderTheServicesOwnTag)
{
    const auto& carried = GetParam();
    // The index is known at run time but the envelope types must be fixed at compile time, so the
    // switch holds one instantiation for each service. RoundTripOn returns void, and returning it
    // ends the case without a break.
    switch (RoomServices[carried.Service])
    {
    case ClientServiceType::Room:
        return RoundTripOn<socket::room::ClientContent, socket::room::AnyClientContent>(
            ClientServiceType::Room, carried);
    case ClientServiceType::IsoRoom:
        return RoundTripOn<socket::room::iso::ClientContent, socket::room::iso::AnyClientContent>(
            ClientServiceType::IsoRoom, carried);
    // Index 2, the 3D room, ends here. A service added to RoomServices needs a case of its own, or
    // its tables would be read through the 3D room's envelope.
    default:
        return RoundTripOn<socket::room3D::ClientContent, socket::room3D::AnyClientContent>(
            ClientServiceType::Room3D, carried);
    }
}

// GoogleTest wants parameter names that are unique in the suite and free of spaces and dashes. A
// table's name joined to a service's name, such as KeepAliveEvent_Room, meets both.
INSTANTIATE_TEST_SUITE_P(Members, SharedRoomMemberRoundTrip, testing::ValuesIn(AllCarried()),
                         [](const testing::TestParamInfo<Carried>& info) { return info.param.Name; });

} // namespace
