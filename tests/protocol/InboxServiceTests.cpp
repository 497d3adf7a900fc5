// The inbox service's schema as the client uses it: union members and their tags, which reply answers
// which request, every request the client builds read back through the envelope, and the rules of
// conversations, messages, trades and gifts.

#include "ServiceSchemaTesting.h"

#include "protocol/generated/ServiceReplies.h"
#include "protocol/inbox/InboxRules.h"

#include <chrono>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::networking::socket::inbox;
using namespace std::chrono_literals;

using Tag = AnyClientContent;

// The number is what travels in the envelope to say which table follows. Inserting a member in the
// middle of the union would shift the ones after it, and this list would then fail.
TEST(InboxServiceSchema, ClientMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyClientContent,
                  {{1, "ConversationUpdateRequest"},   {2, "GetConversationsRequest"},
                   {3, "GetMessagesRequest"},          {4, "SendMessageRequest"},
                   {5, "CreateConversationRequest"},   {6, "DeleteConversationRequest"},
                   {7, "FindConversationRequest"},     {8, "GetConversationRequest"},
                   {9, "LeaveConversationRequest"},    {10, "TypingIndicatorEvent"},
                   {11, "JoinConversationRequest"},    {12, "GetTradeRequest"},
                   {13, "SetTradeOfferRequest"},       {14, "SetTraderStateRequest"},
                   {15, "StartTradeRequest"},          {16, "CancelTradeRequest"},
                   {17, "ClearGiftRequest"},           {18, "GetGiftsRequest"},
                   {19, "RedeemGiftRequest"},          {20, "GetGiftsRequestV2"},
                   {21, "SearchConversationsRequest"}, {22, "GetConversationsRequestV2"},
                   {23, "MarkAllReadRequest"},         {24, "BatchDeleteConversationsRequest"},
                   {25, "SetPushTokenRequestV2"}});
}

// Up to 19 a request and its reply share a number, but after that the two unions drift apart: 20
// is GetGiftsRequestV2 on the client side and GiftsExpiringEvent here, and the search request 21
// is answered by 22. A reply's tag must therefore never be worked out from the request's tag.
TEST(InboxServiceSchema, ServerMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyServerContent, {{1, "ConversationUpdateResponse"},
                                             {2, "GetConversationsResponse"},
                                             {3, "GetMessagesResponse"},
                                             {4, "SendMessageResponse"},
                                             {5, "CreateConversationResponse"},
                                             {6, "DeleteConversationResponse"},
                                             {7, "FindConversationResponse"},
                                             {8, "GetConversationResponse"},
                                             {9, "LeaveConversationResponse"},
                                             {10, "TypingIndicatorEvent"},
                                             {11, "JoinConversationResponse"},
                                             {12, "GetTradeResponse"},
                                             {13, "SetTradeOfferResponse"},
                                             {14, "SetTraderStateResponse"},
                                             {15, "StartTradeResponse"},
                                             {16, "CancelTradeResponse"},
                                             {17, "ClearGiftResponse"},
                                             {18, "GetGiftsResponse"},
                                             {19, "RedeemGiftResponse"},
                                             {20, "GiftsExpiringEvent"},
                                             {21, "NewGiftsEvent"},
                                             {22, "SearchConversationsResponse"},
                                             {23, "MarkAllReadResponse"},
                                             {24, "BatchDeleteConversationsResponse"},
                                             {25, "NewMessageEventV2"},
                                             {26, "TradeUpdateEventV2"},
                                             {27, "SetPushTokenResponseV2"}});
}

// Pairs are compared by name, since the tags do not line up. Both V2 requests listed here are
// answered by a reply without the suffix: GetGiftsRequestV2 by GetGiftsResponse and
// GetConversationsRequestV2 by GetConversationsResponse. TypingIndicatorEvent has no entry, as it
// is an event and does not wait for an answer.
TEST(InboxServiceSchema, EachRequestWaitsForItsReply)
{
    ExpectPairings<InboxServiceReplies>(EnumNameAnyClientContent, EnumNameAnyServerContent,
                                        {{"ConversationUpdateRequest", "ConversationUpdateResponse"},
                                         {"GetMessagesRequest", "GetMessagesResponse"},
                                         {"SendMessageRequest", "SendMessageResponse"},
                                         {"CreateConversationRequest", "CreateConversationResponse"},
                                         {"DeleteConversationRequest", "DeleteConversationResponse"},
                                         {"FindConversationRequest", "FindConversationResponse"},
                                         {"GetConversationRequest", "GetConversationResponse"},
                                         {"LeaveConversationRequest", "LeaveConversationResponse"},
                                         {"JoinConversationRequest", "JoinConversationResponse"},
                                         {"GetTradeRequest", "GetTradeResponse"},
                                         {"SetTradeOfferRequest", "SetTradeOfferResponse"},
                                         {"SetTraderStateRequest", "SetTraderStateResponse"},
                                         {"StartTradeRequest", "StartTradeResponse"},
                                         {"CancelTradeRequest", "CancelTradeResponse"},
                                         {"RedeemGiftRequest", "RedeemGiftResponse"},
                                         {"GetGiftsRequestV2", "GetGiftsResponse"},
                                         {"SearchConversationsRequest", "SearchConversationsResponse"},
                                         {"GetConversationsRequestV2", "GetConversationsResponse"},
                                         {"MarkAllReadRequest", "MarkAllReadResponse"}});
}

// One parameter is one request: a name, its tag, a function that builds the table and a function
// that checks it after reading. A new request is covered by adding an entry to the list below.
class InboxServiceRequestRoundTrip : public testing::TestWithParam<RoundTrip<Tag>>
{
};

// The build function runs first and returns the table as an untyped union offset. After the trip
// through the inbox envelope the check function gets the table as a void pointer.
TEST_P(InboxServiceRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    ExpectRoundTrip<ClientContent>(ClientServiceType::Inbox, GetParam());
}

// Covers the nineteen requests that are paired with a reply above, plus TypingIndicatorEvent. Most
// strings hold the name of their own field, so two fields that were swapped or dropped show up as
// the wrong text. Strings and vectors are created before the table in each entry, because
// flatbuffers does not allow them to be written while a table is open.
INSTANTIATE_TEST_SUITE_P(
    Requests, InboxServiceRequestRoundTrip,
    testing::Values(
        RoundTrip{"ConversationUpdateRequest", Tag::ConversationUpdateRequest,
                  [](Builder& b)
                  {
                      // The variables are numbered by field position. There is no v1 because field
                      // 1 is the mute flag, a scalar that is passed directly in the call below.
                      auto v0 = b.CreateString("ConversationId");
                      auto v2 = b.CreateString("Name");
                      auto v3 = b.CreateVectorOfStrings({"AddedMemberIds-0", "AddedMemberIds-1"});
                      auto v4 = b.CreateVectorOfStrings({"RemovedMemberIds-0", "RemovedMemberIds-1"});
                      auto v5 = b.CreateVectorOfStrings({"PromotedAdminIds-0", "PromotedAdminIds-1"});
                      auto v6 = b.CreateVectorOfStrings({"DemotedMemberIds-0", "DemotedMemberIds-1"});
                      return fbs::networking::socket::inbox::CreateConversationUpdateRequest(b, v0, true, v2,
                                                                                             v3, v4, v5, v6)
                          .Union();
                  },
                  [](const void* p)
                  {
                      // The cast is unchecked: it is right only because the tag of this entry
                      // names the same table that the build function created. Tag, build and check
                      // have to be changed together.
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::ConversationUpdateRequest*>(p);
                      EXPECT_EQ(Str(t->ConversationId()), "ConversationId");
                      // The flag is built as true on purpose. False is its default and is not
                      // stored, so a flag lost on the way would read back the same as one that was
                      // sent.
                      EXPECT_EQ(t->Mute(), true);
                      EXPECT_EQ(Str(t->Name()), "Name");
                      // Two numbered entries per list let the check notice a wrong order or a
                      // missing entry as well as lists that were exchanged. The four member lists
                      // have the same type, so the compiler would accept them in any order.
                      ExpectStrings(t->AddedMemberIds(), {"AddedMemberIds-0", "AddedMemberIds-1"});
                      ExpectStrings(t->RemovedMemberIds(), {"RemovedMemberIds-0", "RemovedMemberIds-1"});
                      ExpectStrings(t->PromotedAdminIds(), {"PromotedAdminIds-0", "PromotedAdminIds-1"});
                      ExpectStrings(t->DemotedMemberIds(), {"DemotedMemberIds-0", "DemotedMemberIds-1"});
                  }},
        RoundTrip{"GetMessagesRequest", Tag::GetMessagesRequest,
                  [](Builder& b)
                  {
                      // Both fields are strings, so mixing up the conversation and the message to
                      // continue from would compile; the differing texts catch it.
                      auto v0 = b.CreateString("ConversationId");
                      auto v1 = b.CreateString("LastMessageId");
                      return fbs::networking::socket::inbox::CreateGetMessagesRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::GetMessagesRequest*>(p);
                      EXPECT_EQ(Str(t->ConversationId()), "ConversationId");
                      EXPECT_EQ(Str(t->LastMessageId()), "LastMessageId");
                  }},
        RoundTrip{"SendMessageRequest", Tag::SendMessageRequest,
                  [](Builder& b)
                  {
                      // Position 1 is the message type, passed as an enum value in the call, which
                      // is why v1 is skipped here.
                      auto v0 = b.CreateString("ConversationId");
                      auto v2 = b.CreateString("MessageContent");
                      auto v3 = b.CreateString("MediaUrl");
                      auto v4 = b.CreateString("RoomId");
                      // All optional parts are filled in here, unlike in a room invite, which
                      // leaves the media link out.
                      return fbs::networking::socket::inbox::CreateSendMessageRequest(
                                 b, v0, fbs::inbox::MessageType::Trade, v2, v3, v4)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::SendMessageRequest*>(p);
                      EXPECT_EQ(Str(t->ConversationId()), "ConversationId");
                      EXPECT_EQ(t->MessageType(), fbs::inbox::MessageType::Trade);
                      EXPECT_EQ(Str(t->MessageContent()), "MessageContent");
                      EXPECT_EQ(Str(t->MediaUrl()), "MediaUrl");
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                  }},
        RoundTrip{"CreateConversationRequest", Tag::CreateConversationRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateVectorOfStrings({"MemberIds-0", "MemberIds-1"});
                      auto v2 = b.CreateString("MessageContent");
                      // The doubled word is no slip: the generated factory puts Create in front of
                      // the table's name, which itself begins with Create.
                      return fbs::networking::socket::inbox::CreateCreateConversationRequest(
                                 b, v0, fbs::inbox::MessageType::Trade, v2)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::CreateConversationRequest*>(p);
                      ExpectStrings(t->MemberIds(), {"MemberIds-0", "MemberIds-1"});
                      EXPECT_EQ(t->MessageType(), fbs::inbox::MessageType::Trade);
                      EXPECT_EQ(Str(t->MessageContent()), "MessageContent");
                  }},
        RoundTrip{"DeleteConversationRequest", Tag::DeleteConversationRequest,
                  [](Builder& b)
                  {
                      // Delete, get, leave and join requests all carry just a conversation id, so
                      // their contents look alike on the wire. What tells them apart is the union
                      // tag, which makes the tag in each of these entries matter more than the
                      // text.
                      auto v0 = b.CreateString("ConversationId");
                      return fbs::networking::socket::inbox::CreateDeleteConversationRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::DeleteConversationRequest*>(p);
                      EXPECT_EQ(Str(t->ConversationId()), "ConversationId");
                  }},
        RoundTrip{"FindConversationRequest", Tag::FindConversationRequest,
                  [](Builder& b)
                  {
                      // Both ways of searching are filled in to cover each field. The client's own
                      // builder uses one of them at a time: members with no crew id, or a crew id
                      // with an empty member list.
                      auto v0 = b.CreateVectorOfStrings({"MemberIds-0", "MemberIds-1"});
                      auto v1 = b.CreateString("CrewId");
                      return fbs::networking::socket::inbox::CreateFindConversationRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::FindConversationRequest*>(p);
                      ExpectStrings(t->MemberIds(), {"MemberIds-0", "MemberIds-1"});
                      EXPECT_EQ(Str(t->CrewId()), "CrewId");
                  }},
        RoundTrip{"GetConversationRequest", Tag::GetConversationRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("ConversationId");
                      return fbs::networking::socket::inbox::CreateGetConversationRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::GetConversationRequest*>(p);
                      EXPECT_EQ(Str(t->ConversationId()), "ConversationId");
                  }},
        RoundTrip{"LeaveConversationRequest", Tag::LeaveConversationRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("ConversationId");
                      return fbs::networking::socket::inbox::CreateLeaveConversationRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::LeaveConversationRequest*>(p);
                      EXPECT_EQ(Str(t->ConversationId()), "ConversationId");
                  }},
        RoundTrip{"TypingIndicatorEvent", Tag::TypingIndicatorEvent,
                  [](Builder& b)
                  {
                      // The sender's name travels with the event, and it is this name, not an id,
                      // that the typing list further down stores.
                      auto v0 = b.CreateString("ConversationId");
                      auto v1 = b.CreateString("SenderName");
                      auto v2 = b.CreateVectorOfStrings({"ReceiverIds-0", "ReceiverIds-1"});
                      return fbs::networking::socket::inbox::CreateTypingIndicatorEvent(b, v0, v1, v2, true)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::TypingIndicatorEvent*>(p);
                      EXPECT_EQ(Str(t->ConversationId()), "ConversationId");
                      EXPECT_EQ(Str(t->SenderName()), "SenderName");
                      ExpectStrings(t->ReceiverIds(), {"ReceiverIds-0", "ReceiverIds-1"});
                      // True asks the receiver to show the sender as typing and false takes the
                      // name away again, as the typing test below plays through.
                      EXPECT_EQ(t->Show(), true);
                  }},
        RoundTrip{"JoinConversationRequest", Tag::JoinConversationRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("ConversationId");
                      return fbs::networking::socket::inbox::CreateJoinConversationRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::JoinConversationRequest*>(p);
                      EXPECT_EQ(Str(t->ConversationId()), "ConversationId");
                  }},
        RoundTrip{"GetTradeRequest", Tag::GetTradeRequest,
                  [](Builder& b)
                  {
                      // A trade is addressed by the partner's id. None of the five trade requests
                      // in this list carries an id for the trade itself.
                      auto v0 = b.CreateString("PartnerId");
                      return fbs::networking::socket::inbox::CreateGetTradeRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::inbox::GetTradeRequest*>(p);
                      EXPECT_EQ(Str(t->PartnerId()), "PartnerId");
                  }},
        RoundTrip{"SetTradeOfferRequest", Tag::SetTradeOfferRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PartnerId");
                      // Both items are complete tables in the same builder by the time the vector
                      // is written, since the vector stores nothing but their offsets.
                      auto v1 = b.CreateVector(std::vector<flatbuffers::Offset<fbs::item::GameItem>>{
                          MakeItem(b, "Offers-0"), MakeItem(b, "Offers-1")});
                      return fbs::networking::socket::inbox::CreateSetTradeOfferRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::SetTradeOfferRequest*>(p);
                      EXPECT_EQ(Str(t->PartnerId()), "PartnerId");
                      // An assertion that stops the check, because Get must not be called with an
                      // index beyond the vector's size. It may be used here because the function
                      // returns nothing.
                      ASSERT_EQ(t->Offers()->size(), 2u);
                      ExpectItem(t->Offers()->Get(0), "Offers-0");
                      ExpectItem(t->Offers()->Get(1), "Offers-1");
                  }},
        RoundTrip{"SetTraderStateRequest", Tag::SetTraderStateRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PartnerId");
                      // Locked is the first step a trader can take, as the test of the offered
                      // states shows; the state is passed directly and needs no variable.
                      return fbs::networking::socket::inbox::CreateSetTraderStateRequest(
                                 b, v0, fbs::inbox::TraderState::Locked)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::SetTraderStateRequest*>(p);
                      EXPECT_EQ(Str(t->PartnerId()), "PartnerId");
                      EXPECT_EQ(t->State(), fbs::inbox::TraderState::Locked);
                  }},
        RoundTrip{"StartTradeRequest", Tag::StartTradeRequest,
                  [](Builder& b)
                  {
                      // Starting a trade sends nothing but the partner. Items and states follow in
                      // requests of their own.
                      auto v0 = b.CreateString("PartnerId");
                      return fbs::networking::socket::inbox::CreateStartTradeRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::StartTradeRequest*>(p);
                      EXPECT_EQ(Str(t->PartnerId()), "PartnerId");
                  }},
        RoundTrip{"CancelTradeRequest", Tag::CancelTradeRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PartnerId");
                      return fbs::networking::socket::inbox::CreateCancelTradeRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::CancelTradeRequest*>(p);
                      EXPECT_EQ(Str(t->PartnerId()), "PartnerId");
                  }},
        RoundTrip{"RedeemGiftRequest", Tag::RedeemGiftRequest,
                  [](Builder& b)
                  {
                      // A gift is redeemed by its own id, one per request.
                      auto v0 = b.CreateString("GiftId");
                      return fbs::networking::socket::inbox::CreateRedeemGiftRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::RedeemGiftRequest*>(p);
                      EXPECT_EQ(Str(t->GiftId()), "GiftId");
                  }},
        RoundTrip{"GetGiftsRequestV2", Tag::GetGiftsRequestV2,
                  [](Builder& b)
                  {
                      // The two fields match the two parts of a GiftPage: the last gift already
                      // seen and which of the two lists is being read. The paging test below shows
                      // how they move on from reply to reply.
                      auto v0 = b.CreateString("LastGiftId");
                      return fbs::networking::socket::inbox::CreateGetGiftsRequestV2(b, v0, true).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::GetGiftsRequestV2*>(p);
                      EXPECT_EQ(Str(t->LastGiftId()), "LastGiftId");
                      EXPECT_EQ(t->ShowUnopened(), true);
                  }},
        RoundTrip{"SearchConversationsRequest", Tag::SearchConversationsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("SearchString");
                      return fbs::networking::socket::inbox::CreateSearchConversationsRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::SearchConversationsRequest*>(p);
                      EXPECT_EQ(Str(t->SearchString()), "SearchString");
                  }},
        RoundTrip{"GetConversationsRequestV2", Tag::GetConversationsRequestV2,
                  [](Builder& b)
                  {
                      // Field 0 is the filter, an enum value passed in the call, so the first
                      // string is v1. It holds the last conversation already received, from which
                      // the next page goes on.
                      auto v1 = b.CreateString("LastConversationId");
                      return fbs::networking::socket::inbox::CreateGetConversationsRequestV2(
                                 b, fbs::networking::socket::inbox::ConversationFilterType::Unjoined, v1)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::inbox::GetConversationsRequestV2*>(p);
                      EXPECT_EQ(t->Type(), fbs::networking::socket::inbox::ConversationFilterType::Unjoined);
                      EXPECT_EQ(Str(t->LastConversationId()), "LastConversationId");
                  }},
        RoundTrip{"MarkAllReadRequest", Tag::MarkAllReadRequest,
                  [](Builder& b)
                  {
                      // The request has no fields, so the table is opened and finished at once. It
                      // still has to be a real table, because the union needs an offset to point
                      // to.
                      fbs::networking::socket::inbox::MarkAllReadRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }}),
    [](const testing::TestParamInfo<RoundTrip<Tag>>& info) { return std::string(info.param.Name); });

// Fills in the id and the name alone; the user's other fields stay at their defaults.
flatbuffers::Offset<fbs::user::User> Member(Builder& b, const char* id, const char* name)
{
    return fbs::user::CreateUserDirect(b, id, name);
}

// Builds a conversation with the fixed id conv-1. The name may be null for a conversation without
// one, and the member pairs are id first, then name.
Buffer Conversation(fbs::inbox::ConversationType type, const char* name,
                    std::vector<std::pair<const char*, const char*>> members, bool withCrew = false)
{
    return Build<fbs::inbox::Conversation>(
        [=](Builder& b)
        {
            // The users are finished one after the other before the conversation table begins, and
            // the offsets are gathered here to form its member list.
            std::vector<flatbuffers::Offset<fbs::user::User>> recent;
            for (const auto& [id, username] : members)
                recent.push_back(Member(b, id, username));
            // Offset 0 stands for no crew and leaves the field out, which is how a crew chat
            // without its crew record is produced.
            auto crew = withCrew ? fbs::crew::CreateCrewDirect(b, "crew-1", "Knights") : 0;
            return fbs::inbox::CreateConversationDirect(b, "conv-1", type, true, false, 0, &recent, 0, false,
                                                        nullptr, name, crew);
        });
}

TEST(InboxServiceSchema, ARoomInviteCarriesAnEmptyPresentText)
{
    // The invite is built by the client's own rule and not by the generated factory, so the test
    // sees the exact fields that are sent for an invite.
    auto invite = Build<SendMessageRequest>([](Builder& b)
                                            { return InboxRules::BuildRoomInvite(b, "conv-1", "room-9"); });
    const auto& read = invite.Root<SendMessageRequest>();
    EXPECT_EQ(read.MessageType(), fbs::inbox::MessageType::RoomInvite);
    // An empty text and a missing one are different on the wire, so presence is checked first and
    // the content after it. The field is required even though an invite has nothing to say.
    ASSERT_NE(read.MessageContent(), nullptr);
    EXPECT_EQ(Str(read.MessageContent()), "");
    // The media link, in contrast, is optional and is left out completely.
    EXPECT_EQ(read.MediaUrl(), nullptr);
    EXPECT_EQ(Str(read.RoomId()), "room-9");
    Builder builder;
    // Null is refused as message text even for the Text type, which is why the invite has to write
    // an empty string.
    EXPECT_THROW(CreateSendMessageRequestDirect(builder, "conv-1", fbs::inbox::MessageType::Text, nullptr),
                 Zenvar::InvalidOperationException);
    // The list of receivers is left out of this call. It is required as well, so the event cannot
    // be built without it.
    EXPECT_THROW(CreateTypingIndicatorEventDirect(builder, "conv-1", "Ann"),
                 Zenvar::InvalidOperationException);
}

TEST(InboxServiceSchema, AnUpdateThatOnlyAddsMembersStillWritesEveryList)
{
    InboxRules::ConversationUpdate update;
    update.ConversationId = "conv-1";
    update.Name = "Friends";
    // One added member is the only change to the lists; the other three lists stay empty in the
    // model.
    update.AddedMemberIds = {"bob"};
    auto request = Build<ConversationUpdateRequest>(
        [&](Builder& b) { return InboxRules::BuildConversationUpdate(b, update); });
    const auto& read = request.Root<ConversationUpdateRequest>();
    EXPECT_EQ(Str(read.Name()), "Friends");
    // Slot 1 is the mute flag. Being false, it equals the default and is not stored.
    EXPECT_FALSE(HasSlot(&read, 1)) << "an unmuted conversation writes no mute flag";
    ExpectStrings(read.AddedMemberIds(), {"bob"});
    // The unchanged lists must arrive as present and empty vectors. A null pointer here would mean
    // the builder had skipped them, and reading the size would then not be possible, so each one
    // is checked for null first.
    for (const auto* ids : {read.RemovedMemberIds(), read.PromotedAdminIds(), read.DemotedMemberIds()})
    {
        ASSERT_NE(ids, nullptr);
        EXPECT_EQ(ids->size(), 0u);
    }
    // The same update with one field changed, so the flag is the only thing that can make the
    // difference.
    update.Mute = true;
    auto muted = Build<ConversationUpdateRequest>([&](Builder& b)
                                                  { return InboxRules::BuildConversationUpdate(b, update); });
    EXPECT_TRUE(muted.Root<ConversationUpdateRequest>().Mute());
}

TEST(InboxServiceSchema, ACrewChatIsLookedUpWithAnEmptyMemberList)
{
    // A crew chat is found by its crew, so there are no members to name. The member list is
    // written all the same, as an empty vector.
    auto crew = Build<FindConversationRequest>(
        [](Builder& b) { return InboxRules::BuildFindConversation(b, {}, std::string_view("crew-1")); });
    ASSERT_NE(crew.Root<FindConversationRequest>().MemberIds(), nullptr);
    EXPECT_EQ(crew.Root<FindConversationRequest>().MemberIds()->size(), 0u);
    EXPECT_EQ(Str(crew.Root<FindConversationRequest>().CrewId()), "crew-1");
    const std::vector<std::string> members{"ann", "bob"};
    auto direct = Build<FindConversationRequest>(
        [&](Builder& b) { return InboxRules::BuildFindConversation(b, members, std::nullopt); });
    ExpectStrings(direct.Root<FindConversationRequest>().MemberIds(), {"ann", "bob"});
    // Slot 1 is the crew id. In a search by members it is left out altogether and not written as
    // an empty string.
    EXPECT_FALSE(HasSlot(&direct.Root<FindConversationRequest>(), 1));
}

TEST(InboxServiceSchema, RepliesWithoutTheirRecordMeanNone)
{
    // Each of these replies is a valid table whose record is simply missing, for example when no
    // conversation was found. Code that reads them has to expect null as a normal answer.
    auto find = Build<FindConversationResponse>([](Builder& b) { return CreateFindConversationResponse(b); });
    EXPECT_EQ(find.Root<FindConversationResponse>().Conversation(), nullptr);
    auto trade = Build<GetTradeResponse>([](Builder& b) { return CreateGetTradeResponse(b); });
    EXPECT_EQ(trade.Root<GetTradeResponse>().Trade(), nullptr);
    auto update = Build<TradeUpdateEventV2>(
        [](Builder& b)
        {
            // The message is built with its sender alone, and offset 0 is passed for the trade
            // below.
            auto message = CreateNewMessageEventV2(b, Member(b, "bob", "Bob"));
            return CreateTradeUpdateEventV2(b, 0, message);
        });
    // Trade and message are independent parts of the event: here the trade is gone while the
    // message about it is still there, so a reader must check each one separately.
    EXPECT_EQ(update.Root<TradeUpdateEventV2>().Trade(), nullptr);
    EXPECT_NE(update.Root<TradeUpdateEventV2>().MessageEvent(), nullptr);
}

// One row of the title table: the conversation to build, followed by the title that is expected
// for it.
struct TitleCase
{
    // Becomes part of the test's name, so it has to be unique in the table and may hold only
    // letters, digits and underscores.
    const char* Name;
    fbs::inbox::ConversationType Type;
    // Null when the conversation has no name of its own.
    const char* GroupName;
    // Pairs of id and name in the order in which the conversation lists them; that order matters
    // for the title.
    std::vector<std::pair<const char*, const char*>> Members;
    bool WithCrew;
    // Says whether the title is the text itself or stands for a fixed title. In the rows with kind
    // Support or CrewChat the text is empty.
    InboxRules::TitleKind Kind;
    std::string Text;
};

class ConversationTitle : public testing::TestWithParam<TitleCase>
{
};

TEST_P(ConversationTitle, FollowsTheConversationsType)
{
    const auto& c = GetParam();
    // Kept in a variable so that the record is still there while the title is compared.
    const auto conversation = Conversation(c.Type, c.GroupName, c.Members, c.WithCrew);
    const auto title = InboxRules::TitleOf(conversation.Root<fbs::inbox::Conversation>());
    EXPECT_EQ(title.Kind, c.Kind);
    EXPECT_EQ(title.Text, c.Text);
}

using fbs::inbox::ConversationType;
// A group uses its own name unless that is blank or "#Me Group"; then the member names are joined,
// "A" and "B" giving "A, B", or an empty text if there are none. A crew chat takes the crew's name
// and falls back to the CrewChat kind without a crew, while a crew invite uses that kind even with
// one. A direct conversation ignores its name and shows the first member, so "Cy" does not appear.
// The type 42 has no enumerator of its own and is treated as a group.
INSTANTIATE_TEST_SUITE_P(
    Titles, ConversationTitle,
    testing::Values(
        TitleCase{"NamedGroup",
                  ConversationType::Group,
                  "Book club",
                  {{"a", "A"}},
                  false,
                  InboxRules::TitleKind::Text,
                  "Book club"},
        TitleCase{"MeGroupListsItsMembers",
                  ConversationType::Group,
                  "#Me Group",
                  {{"a", "A"}, {"b", "B"}},
                  false,
                  InboxRules::TitleKind::Text,
                  "A, B"},
        TitleCase{"BlankGroupWithoutMembers",
                  ConversationType::Group,
                  "  ",
                  {},
                  false,
                  InboxRules::TitleKind::Text,
                  ""},
        TitleCase{
            "Support", ConversationType::Support, nullptr, {}, false, InboxRules::TitleKind::Support, ""},
        TitleCase{"CrewChatNamedAfterTheCrew",
                  ConversationType::Crew,
                  nullptr,
                  {},
                  true,
                  InboxRules::TitleKind::Text,
                  "Knights"},
        TitleCase{"CrewChatWithoutCrew",
                  ConversationType::Crew,
                  nullptr,
                  {},
                  false,
                  InboxRules::TitleKind::CrewChat,
                  ""},
        TitleCase{"CrewInvite",
                  ConversationType::CrewInvite,
                  nullptr,
                  {},
                  true,
                  InboxRules::TitleKind::CrewChat,
                  ""},
        TitleCase{"Direct",
                  ConversationType::Direct,
                  "ignored",
                  {{"b", "Bob"}, {"c", "Cy"}},
                  false,
                  InboxRules::TitleKind::Text,
                  "Bob"},
        TitleCase{"UnknownTypeReadsAsGroup",
                  static_cast<ConversationType>(42),
                  "Club",
                  {},
                  false,
                  InboxRules::TitleKind::Text,
                  "Club"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.Name); });

// Makes a message from "bob" with a fixed id. The tip note is used for tips and ignored for every
// other type.
Buffer Message(fbs::inbox::MessageType type, const char* content, const char* tipNote = nullptr)
{
    return Build<fbs::inbox::Message>(
        [=](Builder& b)
        {
            // Starts as offset 0, which means no tip. Messages of other types are therefore
            // written without the field.
            flatbuffers::Offset<fbs::inbox::Tip> tip;
            if (type == fbs::inbox::MessageType::Tip)
                tip = fbs::inbox::CreateTipDirect(b, MakeItem(b, "gold"), false, tipNote);
            return fbs::inbox::CreateMessageDirect(b, "0123456789abcdef01234567", content, "bob", type,
                                                   nullptr, nullptr, nullptr, nullptr, tip);
        });
}

TEST(InboxRules, MessageTextsFollowTheirKeys)
{
    using fbs::inbox::MessageType;
    // A trade message carries a key and not a sentence. A known key is passed on unchanged.
    EXPECT_EQ(
        InboxRules::TradeEventKeyOf(Message(MessageType::Trade, "accepted").Root<fbs::inbox::Message>()),
        "accepted");
    // An unknown key falls back to "created", and so does a missing one in the next check, so a
    // trade message has a key in every case.
    EXPECT_EQ(InboxRules::TradeEventKeyOf(Message(MessageType::Trade, "haggled").Root<fbs::inbox::Message>()),
              "created");
    EXPECT_EQ(InboxRules::TradeEventKeyOf(Message(MessageType::Trade, nullptr).Root<fbs::inbox::Message>()),
              "created");
    EXPECT_EQ(InboxRules::ConversationUpdateKeyOf(
                  Message(MessageType::ConversationUpdated, "left").Root<fbs::inbox::Message>()),
              "left");
    // Here there is no fallback: an unknown update yields nothing, and the caller has to cope with
    // a message that has no text of this kind.
    EXPECT_EQ(InboxRules::ConversationUpdateKeyOf(
                  Message(MessageType::ConversationUpdated, "renamed").Root<fbs::inbox::Message>()),
              std::nullopt);
    // Without a note the message's own content is shown. In the following check the content is the
    // same but a note is present, and the note wins.
    EXPECT_EQ(std::string(
                  InboxRules::TipTextOf(Message(MessageType::Tip, "sent a tip").Root<fbs::inbox::Message>())),
              "sent a tip");
    EXPECT_EQ(std::string(InboxRules::TipTextOf(
                  Message(MessageType::Tip, "sent a tip", "enjoy").Root<fbs::inbox::Message>())),
              "enjoy");
}

TEST(InboxRules, ARemovedItemCountsNegative)
{
    // The stored amount is 5 for both changes, so the sign can come from nothing but the change
    // type.
    auto change = [](fbs::inbox::TradeChangeType type)
    {
        return Build<fbs::inbox::TradeChange>(
            [=](Builder& b)
            {
                return fbs::inbox::CreateTradeChange(
                    b, type, fbs::item::CreateGameItemDirect(b, "hat", fbs::item::GameItemType::Clothing, 5));
            });
    };
    EXPECT_EQ(InboxRules::AmountOf(change(fbs::inbox::TradeChangeType::Add).Root<fbs::inbox::TradeChange>()),
              5);
    EXPECT_EQ(
        InboxRules::AmountOf(change(fbs::inbox::TradeChangeType::Remove).Root<fbs::inbox::TradeChange>()),
        -5);
}

TEST(InboxRules, AGiftExpiresOnlyWithItsFlag)
{
    // A fixed moment stands in for the time of arrival, which keeps the result independent of the
    // clock.
    const InboxRules::TimePoint receivedAt{std::chrono::seconds{1'800'000'000}};
    // The 3600 seconds are stored in both gifts. Without the flag they are to be ignored, even
    // though they are there.
    auto gift = [](bool expires)
    {
        return Build<fbs::inbox::Gift>(
            [=](Builder& b)
            { return fbs::inbox::CreateGiftDirect(b, "gift-1", 0, "Box", nullptr, nullptr, expires, 3600); });
    };
    EXPECT_EQ(InboxRules::ExpiryOf(gift(false).Root<fbs::inbox::Gift>(), receivedAt), std::nullopt);
    // The record holds a duration counted from the arrival and not a date, so the time of arrival
    // has to be passed in: 1800000000 + 3600 = 1800003600.
    EXPECT_EQ(InboxRules::ExpiryOf(gift(true).Root<fbs::inbox::Gift>(), receivedAt), receivedAt + 3600s);
}

TEST(InboxRules, TradersMoveThroughLockAcceptAndCollect)
{
    using fbs::inbox::TraderState;
    // The first argument is the local trader's state and the second the partner's. The result is
    // the step to offer next, or nothing while the local trader has to wait.
    EXPECT_EQ(InboxRules::NextOfferedState(TraderState::NONE, TraderState::NONE), TraderState::Locked);
    // After locking, the local trader waits until the partner has locked too.
    EXPECT_EQ(InboxRules::NextOfferedState(TraderState::Locked, TraderState::NONE), std::nullopt);
    EXPECT_EQ(InboxRules::NextOfferedState(TraderState::Locked, TraderState::Locked), TraderState::Accepted);
    // A partner who is already ahead does not block the step: Accepted counts as having locked.
    EXPECT_EQ(InboxRules::NextOfferedState(TraderState::Locked, TraderState::Accepted),
              TraderState::Accepted);
    // Collecting is not offered while the partner has not accepted. In the next check the partner
    // has already collected, and the step becomes available.
    EXPECT_EQ(InboxRules::NextOfferedState(TraderState::Accepted, TraderState::Locked), std::nullopt);
    EXPECT_EQ(InboxRules::NextOfferedState(TraderState::Accepted, TraderState::Collected),
              TraderState::Collected);
    // Collected is the last state, so there is nothing left to offer.
    EXPECT_EQ(InboxRules::NextOfferedState(TraderState::Collected, TraderState::Collected), std::nullopt);

    auto trade = Build<fbs::inbox::Trade>(
        [](Builder& b)
        {
            // One item on one side and two on the other, so that exchanged lists would be noticed
            // by their sizes.
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> mine{MakeItem(b, "hat")};
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> theirs{MakeItem(b, "cap"),
                                                                         MakeItem(b, "bag")};
            // The first side belongs to "bob", with two items and Accepted; the second belongs to
            // "ann", with one item and Collected.
            return fbs::inbox::CreateTradeDirect(b, "bob", "ann", &theirs, &mine, TraderState::Accepted,
                                                 TraderState::Collected);
        });
    // The id passed is the partner's. Bob's side becomes Partner and the remaining side becomes
    // Local, so the caller need not know in which order the record stores the two.
    const auto sides = InboxRules::SidesOf(trade.Root<fbs::inbox::Trade>(), "bob");
    EXPECT_EQ(sides.Local, TraderState::Collected);
    EXPECT_EQ(sides.Partner, TraderState::Accepted);
    EXPECT_EQ(sides.PartnerOffers->size(), 2u);
    EXPECT_EQ(sides.LocalOffers->size(), 1u);
}

TEST(InboxRules, GroupRightsFollowOwnerAndAdmins)
{
    auto group = Build<fbs::inbox::Conversation>(
        [](Builder& b)
        {
            // The owner is listed among the admins here, which gives three entries in all.
            std::vector<std::string> admins{"owner", "admin", "second"};
            // The strings are created inside the argument list. That is allowed because all
            // arguments are finished before the function opens the table.
            return fbs::inbox::CreateConversation(
                b, b.CreateString("g-1"), fbs::inbox::ConversationType::Group, true, false, 0, 0, 0, false, 0,
                b.CreateString("Club"), 0, b.CreateString("owner"), b.CreateVectorOfStrings(admins));
        });
    const auto& g = group.Root<fbs::inbox::Conversation>();
    EXPECT_TRUE(InboxRules::CanEditGroup(g, "admin"));
    EXPECT_FALSE(InboxRules::CanEditGroup(g, "member"));
    // Neither "member" nor "other" appears anywhere in this record. These answers rest on the
    // owner and the admin list and do not check whether the person belongs to the group.
    EXPECT_TRUE(InboxRules::CanPromote(g, "admin", "member"));
    // An admin may promote others, but someone already on the admin list cannot be promoted again.
    EXPECT_FALSE(InboxRules::CanPromote(g, "admin", "second")) << "already an admin";
    EXPECT_FALSE(InboxRules::CanPromote(g, "member", "other"));
    EXPECT_TRUE(InboxRules::CanDemote(g, "owner", "admin"));
    // Admins may demote one another; the right is not reserved for the owner.
    EXPECT_TRUE(InboxRules::CanDemote(g, "admin", "second"));
    // The owner cannot be demoted although "owner" stands in the admin list, so the owner has to
    // be told apart from the other admins.
    EXPECT_FALSE(InboxRules::CanDemote(g, "admin", "owner"));
    EXPECT_FALSE(InboxRules::CanDemote(g, "member", "admin"));
    EXPECT_TRUE(InboxRules::CanRemove(g, "owner", "admin"));
    EXPECT_TRUE(InboxRules::CanRemove(g, "admin", "member"));
    // The same protection applies to removal: an admin cannot remove the owner.
    EXPECT_FALSE(InboxRules::CanRemove(g, "admin", "owner"));
    EXPECT_FALSE(InboxRules::CanRemove(g, "member", "other"));
    // With three admins nobody is the last one.
    EXPECT_FALSE(InboxRules::IsLastAdmin(g));
}

// One row of the unread table: the state a new message arrives in and the counter it is expected
// to raise.
struct NewMessageCase
{
    const char* Name;
    bool DidJoin;
    // Whether the conversation already had unread messages. If so it is normally in the count
    // already and must not be counted again.
    bool PreviouslyUnread;
    bool IsNew;
    // Id of the conversation on screen, or null when none is open. The message itself belongs to
    // conv-1.
    const char* Open;
    InboxRules::UnreadCounter Counter;
};

class NewMessageCount : public testing::TestWithParam<NewMessageCase>
{
};

TEST_P(NewMessageCount, RaisesTheRightCounter)
{
    const auto& c = GetParam();
    auto event = Build<NewMessageEventV2>(
        [&](Builder& b)
        {
            // The conversation is built first, with the fixed id conv-1 that the Open column is
            // compared with.
            auto conversation = fbs::inbox::CreateConversationDirect(
                b, "conv-1", fbs::inbox::ConversationType::Direct, c.DidJoin);
            return CreateNewMessageEventV2(b, 0, conversation, c.PreviouslyUnread, c.IsNew);
        });
    // Null is turned into an empty optional by hand, because a string_view must not be made from a
    // null pointer.
    EXPECT_EQ(InboxRules::CounterRaisedBy(event.Root<NewMessageEventV2>(),
                                          c.Open ? std::optional<std::string_view>(c.Open) : std::nullopt),
              c.Counter);
}

// A message for the open conversation raises nothing. In a joined conversation the first unread
// message raises Conversations, and a later one raises nothing even if another conversation is
// open. In one not joined yet the counter is MessageRequests, raised by the first unread message
// or by a conversation that is new; the NewRequest row shows that being new counts even when the
// unread flag is already set.
INSTANTIATE_TEST_SUITE_P(
    Messages, NewMessageCount,
    testing::Values(
        NewMessageCase{"OpenConversation", true, false, false, "conv-1", InboxRules::UnreadCounter::None},
        NewMessageCase{"FirstUnread", true, false, false, nullptr, InboxRules::UnreadCounter::Conversations},
        NewMessageCase{"AlreadyUnread", true, true, false, "conv-2", InboxRules::UnreadCounter::None},
        NewMessageCase{"NewRequest", false, true, true, nullptr, InboxRules::UnreadCounter::MessageRequests},
        NewMessageCase{"RequestFirstUnread", false, false, false, nullptr,
                       InboxRules::UnreadCounter::MessageRequests},
        NewMessageCase{"RequestAlreadyUnread", false, true, false, nullptr, InboxRules::UnreadCounter::None}),
    [](const testing::TestParamInfo<NewMessageCase>& info) { return std::string(info.param.Name); });

TEST(InboxRules, OnlyTheFirstNewGiftIsAnnounced)
{
    auto three = Build<NewGiftsEvent>(
        [](Builder& b)
        {
            // The gifts carry nothing but their ids, which is enough to see which of the three is
            // chosen.
            std::vector<flatbuffers::Offset<fbs::inbox::Gift>> gifts{fbs::inbox::CreateGiftDirect(b, "g-1"),
                                                                     fbs::inbox::CreateGiftDirect(b, "g-2"),
                                                                     fbs::inbox::CreateGiftDirect(b, "g-3")};
            return CreateNewGiftsEventDirect(b, &gifts);
        });
    // Stops the test on null, since the next line reads through the pointer.
    ASSERT_NE(InboxRules::AnnouncedGiftOf(three.Root<NewGiftsEvent>()), nullptr);
    EXPECT_EQ(Str(InboxRules::AnnouncedGiftOf(three.Root<NewGiftsEvent>())->Id()), "g-1");
    // The event has no gift list at all, not just an empty one. The rule has to test the list
    // before it takes the first entry.
    auto none = Build<NewGiftsEvent>([](Builder& b) { return CreateNewGiftsEvent(b); });
    EXPECT_EQ(InboxRules::AnnouncedGiftOf(none.Root<NewGiftsEvent>()), nullptr);
}

TEST(InboxRules, TypingIsShownOnlyForTheOpenConversation)
{
    // The local user is taken out of the receivers and the order of the others is kept, so nobody
    // is told about their own typing.
    EXPECT_EQ(InboxRules::TypingReceivers(std::vector<std::string>{"ann", "me", "bob"}, "me"),
              (std::vector<std::string>{"ann", "bob"}));
    // Holds the names now shown as typing. Being a set, it would keep a name once even if the same
    // event arrived twice.
    std::set<std::string, std::less<>> typing;
    auto event = [](const char* conversation, const char* name, bool show)
    {
        return Build<TypingIndicatorEvent>(
            [=](Builder& b)
            {
                std::vector<std::string> receivers{"me"};
                return CreateTypingIndicatorEvent(b, b.CreateString(conversation), b.CreateString(name),
                                                  b.CreateVectorOfStrings(receivers), show);
            });
    };
    InboxRules::ApplyTyping(typing, event("conv-1", "Ann", true).Root<TypingIndicatorEvent>(), "conv-1");
    // Bob types in conv-2 while conv-1 is open, so the event is dropped and Ann remains the only
    // name.
    InboxRules::ApplyTyping(typing, event("conv-2", "Bob", true).Root<TypingIndicatorEvent>(), "conv-1");
    EXPECT_EQ(typing, (std::set<std::string, std::less<>>{"Ann"}));
    // An event with show off removes the name that the earlier one added, which leaves the set
    // empty.
    InboxRules::ApplyTyping(typing, event("conv-1", "Ann", false).Root<TypingIndicatorEvent>(), "conv-1");
    EXPECT_TRUE(typing.empty());
}

TEST(InboxRules, GiftsPageThroughUnopenedThenOpened)
{
    // Makes a reply with gifts of the given ids and the flag that says whether the current list
    // ends with it.
    auto page = [](std::vector<const char*> ids, bool isEnd)
    {
        return Build<GetGiftsResponse>(
            [=](Builder& b)
            {
                std::vector<flatbuffers::Offset<fbs::inbox::Gift>> gifts;
                for (const char* id : ids)
                    gifts.push_back(fbs::inbox::CreateGiftDirect(b, id));
                return CreateGetGiftsResponseDirect(b, &gifts, isEnd);
            });
    };
    // A default page is the starting point: unopened gifts, with none seen yet.
    InboxRules::GiftPage first;
    // The list has not ended, so the next request stays with the unopened gifts and goes on after
    // the last id received, g-2.
    auto next = InboxRules::NextGiftPage(first, page({"g-1", "g-2"}, false).Root<GetGiftsResponse>());
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->ShowUnopened);
    EXPECT_EQ(next->LastGiftId, "g-2");
    // This reply ends the unopened gifts, so the paging switches to the opened ones. The id g-3 is
    // dropped, because a position in the first list means nothing in the second.
    next = InboxRules::NextGiftPage(*next, page({"g-3"}, true).Root<GetGiftsResponse>());
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->ShowUnopened);
    EXPECT_EQ(next->LastGiftId, std::nullopt) << "the opened gifts start again from the first page";
    // The reply does not claim to be the end, yet it is empty and offers no id to go on from.
    // Stopping here prevents the same page from being requested again and again.
    EXPECT_EQ(InboxRules::NextGiftPage(*next, page({}, false).Root<GetGiftsResponse>()), std::nullopt);
}

TEST(InboxRecords, SessionCountersAreSingleBytes)
{
    // 255 is the largest value a single unsigned byte can hold; reading it back unchanged shows
    // that the counter is neither cut off nor taken as signed.
    auto metadata = Build<fbs::inbox::InboxSessionMetadata>(
        [](Builder& b) { return fbs::inbox::CreateInboxSessionMetadata(b, 255, 3, 0); });
    const auto& read = metadata.Root<fbs::inbox::InboxSessionMetadata>();
    EXPECT_EQ(read.NumUnreadConversations(), 255);
    EXPECT_EQ(read.NumUnreadUnjoinedConversations(), 3);
    // The third counter is 0, its default, so it is not stored and reads as 0 all the same.
    EXPECT_FALSE(HasSlot(&read, 2));
}

} // namespace
