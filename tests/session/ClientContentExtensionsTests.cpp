/*
 * Checks how a typed table becomes a client request: which service it goes to, which union tag it
 * gets and how unsupported pairings fail. Build makes an empty table in a pooled builder and hands
 * both to ClientContentExtensions; DecodeAny and Decode then read the finished bytes back, so the
 * tests compare what was written with what the request claims. Unsupported pairings compile and
 * fail at run time, and FailureOf turns the exception into text that can be compared. The builder
 * pool is shared state, so the pool tests compare its count before and after a call.
 */
#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/Schema.h"
#include "protocol/VerifiedBuffer.h"
#include "session/ClientContentExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace
{

using namespace Zenvar;
namespace socket = fbs::networking::socket;
using Service = socket::ClientServiceType;

// A request table with no fields: enough to route, and it bypasses the builders'
// required-field checks, which are not under test here.
template <class T> flatbuffers::Offset<T> EmptyTable(flatbuffers::FlatBufferBuilder& fbb)
{
    // The type lives only in the returned Offset<T>. The bytes of an empty table are the same for
    // each T, so only the tag written beside it can tell the receiver what it is.
    return flatbuffers::Offset<T>(fbb.EndTable(fbb.StartTable()));
}

// Selects the overload at run time: with a service the three-argument form is called, without one
// the two-argument form. Both calls compile for each T used here, which lets the tests ask for
// pairings that are expected to throw.
template <class T> ClientRequest Build(std::optional<Service> envelope)
{
    auto fbb = FlatBufferBuilderPool::Get();
    // The offset must exist before the builder is moved into the call, because nothing can be
    // added through fbb afterwards.
    const auto offset = EmptyTable<T>(*fbb);
    if (envelope)
        return ClientContentExtensions::ToClientRequest(offset, *envelope, std::move(fbb));
    return ClientContentExtensions::ToClientRequest(offset, std::move(fbb));
}

// The envelope read back: its id, its service and its payload's content tag.
struct Decoded
{
    std::string id;
    Service service;
    int tag;
};

// TContent has to be the content union of the service the request was built for, since a tag has a
// meaning only within its own union. The id is copied into a string, so the result does not depend
// on the request staying alive. A missing id becomes an empty string, which cannot match a real
// one.
template <class TContent> Decoded Decode(const ClientRequest& request)
{
    const auto frame = Protocol::Envelope::ReadClientMessage(request.Payload);
    const auto content = Protocol::Envelope::ReadPayload<TContent>(*frame);
    return {std::string(Protocol::Envelope::Id(*frame).value_or("")), frame->Type(),
            static_cast<int>(content->Content_type())};
}

// Picks the union from the request's own ClientServiceType, while Decoded::service comes from the
// envelope bytes. Comparing that service with the expected one therefore checks that the two
// agree. A service without a case throws, which fails the test instead of reading the payload as
// the wrong union.
Decoded DecodeAny(const ClientRequest& request)
{
    switch (request.ClientServiceType)
    {
    case Service::User:
        return Decode<socket::user::ClientContent>(request);
    case Service::Room:
        return Decode<socket::room::ClientContent>(request);
    case Service::IsoRoom:
        return Decode<socket::room::iso::ClientContent>(request);
    case Service::Room3D:
        return Decode<socket::room3D::ClientContent>(request);
    case Service::Event:
        return Decode<socket::events::ClientContent>(request);
    default:
        throw std::logic_error("not decoded here");
    }
}

// Turns the expected exception into its message. Another exception type passes through and fails
// the test, and a build that succeeds yields a text that equals none of the expected messages.
std::string FailureOf(const std::function<void()>& build)
{
    try
    {
        build();
    }
    catch (const NotImplementedException& e)
    {
        return e.what();
    }
    return "(no failure)";
}

TEST(RequestEnvelopes, EnvelopeCarriesItsIdServiceAndTaggedContent)
{
    const auto request = Build<socket::user::GetUserProfileRequest>(std::nullopt);
    const auto decoded = Decode<socket::user::ClientContent>(request);
    EXPECT_EQ(decoded.id, request.Id);
    // The id is 24 lowercase hexadecimal digits; find_first_not_of returns npos when no other
    // character occurs.
    EXPECT_EQ(request.Id.size(), 24u);
    EXPECT_EQ(request.Id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(decoded.service, Service::User);
    EXPECT_EQ(request.ClientServiceType, Service::User);
    EXPECT_EQ(decoded.tag, 1);
    EXPECT_EQ(request.PayloadType, std::type_index(typeid(socket::user::ClientContent)));
}

TEST(RequestEnvelopes, IdenticalTablesDifferOnlyInTheirId)
{
    const auto first = Build<socket::user::GetUserProfileRequest>(std::nullopt);
    const auto second = Build<socket::user::GetUserProfileRequest>(std::nullopt);
    EXPECT_NE(first.Id, second.Id);
    ASSERT_EQ(first.Payload.size(), second.Payload.size());
    // Writes the first id over the second inside a copy of the second payload. Both ids are 24
    // characters long, so the overwrite moves no other byte, and equality afterwards proves that
    // the id was the only difference. The size check comes first because a different length would
    // make the comparison pointless.
    auto masked = second.Payload;
    const auto at = std::search(masked.begin(), masked.end(), second.Id.begin(), second.Id.end());
    ASSERT_NE(at, masked.end());
    std::copy(first.Id.begin(), first.Id.end(), at);
    EXPECT_EQ(masked, first.Payload);
}

// Single-service types whose tags jump past a gap in their union.
TEST(RequestEnvelopes, TagsFollowTheUnionsGaps)
{
    // The tag is 100 although GetUserProfileRequest has tag 1 in the same union, so tags have to
    // come from the schema and cannot be counted up from a member's position.
    EXPECT_EQ(DecodeAny(Build<socket::user::GetMiniProfileRequest>(std::nullopt)).tag, 100);
    const auto crew = DecodeAny(Build<socket::events::GetCrewRecentEventPerformanceRequest>(std::nullopt));
    EXPECT_EQ(crew.service, Service::Event);
    EXPECT_EQ(crew.tag, 100);
}

// Every type that two services carry goes out under the tag of the service asked
// for, and under no third service.
TEST(RequestEnvelopes, TwoServiceTypesUseTheTagOfTheChosenService)
{
    struct Case
    {
        // The unqualified type name, as the error messages print it: room::iso::AnchorHitRequest
        // appears as AnchorHitRequest.
        const char* type;
        std::function<ClientRequest(std::optional<Service>)> build;
        Service first;
        int firstTag;
        Service second;
        int secondTag;
    };
    namespace room = socket::room;
    // One table type can have a different tag in each union. VWChatEvent built for IsoRoom must
    // read back as tag 1, and built for Room3D as tag 7; sending 1 to Room3D would name another
    // member or none. Rows with equal tags, such as SetIdleAnimationRequest with 12 and 12, can be
    // told apart by the service alone, which is why the service is checked as well.
    const Case cases[] = {
        {"VWChatEvent", Build<room::VWChatEvent>, Service::IsoRoom, 1, Service::Room3D, 7},
        {"SetIndicatorEvent", Build<room::SetIndicatorEvent>, Service::IsoRoom, 4, Service::Room3D, 9},
        {"LeaveCurrentRoomEvent", Build<room::LeaveCurrentRoomEvent>, Service::Room, 2, Service::IsoRoom, 5},
        {"AnchorHitRequest", Build<room::iso::AnchorHitRequest>, Service::IsoRoom, 26, Service::Room3D, 6},
        {"KeepAliveEvent", Build<socket::KeepAliveEvent>, Service::Room, 3, Service::Room3D, 8},
        {"AvatarEmoteEvent", Build<room::AvatarEmoteEvent>, Service::Room, 5, Service::Room3D, 11},
        {"SetIdleAnimationRequest", Build<room::SetIdleAnimationRequest>, Service::Room, 12, Service::Room3D,
         12},
        {"SendReactionRequest", Build<room::SendReactionRequest>, Service::Room, 13, Service::Room3D, 13},
        {"AcceptSpeakerRequest", Build<room::voice::AcceptSpeakerRequest>, Service::Room, 15, Service::Room3D,
         15},
        {"AddVoiceTimeRequest", Build<room::voice::AddVoiceTimeRequest>, Service::Room, 16, Service::Room3D,
         16},
        {"InviteSpeakerRequest", Build<room::voice::InviteSpeakerRequest>, Service::Room, 17, Service::Room3D,
         17},
        {"RemoveSpeakerRequest", Build<room::voice::RemoveSpeakerRequest>, Service::Room, 18, Service::Room3D,
         18},
        {"ChangeMuteStatusRequest", Build<room::voice::ChangeMuteStatusRequest>, Service::Room, 19,
         Service::Room3D, 19},
        {"EndVoiceTimeRequest", Build<room::voice::EndVoiceTimeRequest>, Service::Room, 20, Service::Room3D,
         20},
        {"SendTipRequest", Build<room::SendTipRequest>, Service::Room, 23, Service::Room3D, 14},
        {"SendChannelMessageRequest", Build<room::SendChannelMessageRequest>, Service::Room, 29,
         Service::Room3D, 10},
        {"LeaveRoomRequest", Build<socket::room3D::LeaveRoomRequest>, Service::Room, 30, Service::Room3D, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const auto first = DecodeAny(c.build(c.first));
        EXPECT_EQ(first.service, c.first);
        EXPECT_EQ(first.tag, c.firstTag);
        const auto second = DecodeAny(c.build(c.second));
        EXPECT_EQ(second.service, c.second);
        EXPECT_EQ(second.tag, c.secondTag);

        // Each row uses two of the three room services, so two of these four are left to be
        // refused: User and the remaining room service. For VWChatEvent these are User and Room.
        for (const Service other : {Service::User, Service::Room, Service::IsoRoom, Service::Room3D})
        {
            if (other == c.first || other == c.second)
                continue;
            // A type that has services, but not this one, gets a message naming the refused
            // envelope. That differs from the missing method text used when no suitable overload
            // exists at all.
            EXPECT_EQ(FailureOf([&] { c.build(other); }),
                      std::string("envelope '") + socket::EnumNameClientServiceType(other) +
                          "' not supported for request type '" + c.type + "'");
        }
        // With two possible services there is no default to fall back on, so leaving the service
        // out has to fail rather than pick one.
        EXPECT_EQ(FailureOf([&] { c.build(std::nullopt); }),
                  std::string("Missing method `ClientContentExtensions.ToClientRequest(Offset<") + c.type +
                      ">, FlatBufferBuilder)'");
    }
}

// The message spells out the signature that was asked for, so ClientServiceType appears in it
// exactly when an envelope was passed. The failure comes from building the request, before there
// is anything to send.
TEST(RequestEnvelopes, MissingOverloadsFailWhenTheRequestIsBuilt)
{
    // A single-service type asked for with an envelope, even its own service's.
    EXPECT_EQ(FailureOf([] { Build<socket::user::GetUserProfileRequest>(Service::User); }),
              "Missing method `ClientContentExtensions.ToClientRequest(ClientServiceType, "
              "Offset<GetUserProfileRequest>, FlatBufferBuilder)'");
    // A table that no client union carries, with and without an envelope.
    EXPECT_EQ(FailureOf([] { Build<socket::user::GetUserProfileResponse>(std::nullopt); }),
              "Missing method `ClientContentExtensions.ToClientRequest(Offset<GetUserProfileResponse>, "
              "FlatBufferBuilder)'");
    EXPECT_EQ(FailureOf([] { Build<socket::user::GetUserProfileResponse>(Service::Room); }),
              "Missing method `ClientContentExtensions.ToClientRequest(ClientServiceType, "
              "Offset<GetUserProfileResponse>, FlatBufferBuilder)'");
}

TEST(RequestEnvelopes, UnionsHaveTheExpectedShape)
{
    // These totals pin the size of the unions' tables. A schema change that adds or removes a
    // member has to update them here, which makes such a change a deliberate one.
    EXPECT_EQ(SessionTables::ClientContentMemberCount, 297u);
    EXPECT_EQ(SessionTables::ServerContentMemberCount, 360u);
}

TEST(RequestEnvelopes, BothBuildersGoBackToThePool)
{
    // The first request fills the pool with the builders one request needs, giving a steady count
    // to compare with. Without it, builders created by the loop's first pass could raise the count
    // by themselves.
    Build<socket::user::GetUserProfileRequest>(std::nullopt);
    const auto idle = FlatBufferBuilderPool::Count();
    for (int i = 0; i < 20; ++i)
        Build<socket::room::AvatarEmoteEvent>(Service::Room3D);
    EXPECT_EQ(FlatBufferBuilderPool::Count(), idle);
}

// A content table whose required union value is missing cannot be finished: the
// request fails and the caller's builder is dropped rather than pooled.
TEST(RequestEnvelopes, ContentWithoutRequiredValueFailsAndDropsTheBuilder)
{
    auto fbb = FlatBufferBuilderPool::Get();
    // Counted while the builder is already taken out. If the failing call put it back, the count
    // afterwards would be one higher than this.
    const auto idle = FlatBufferBuilderPool::Count();
    EXPECT_THROW(
        ClientContentExtensions::ToClientRequest(std::move(fbb), socket::feed::AnyClientContent::NONE, 0),
        InvalidOperationException);
    EXPECT_EQ(FlatBufferBuilderPool::Count(), idle);
}

} // namespace
