/*
 * Turns inbox data received as FlatBuffers tables into decisions for the client, and builds three
 * requests whose content follows a rule. The functions keep no state: each works from its
 * arguments, and ApplyTyping changes only the set its caller passes in. Small file-local helpers
 * absorb absent strings and vectors, so the rules above them rarely test for null themselves.
 * Several results are views or pointers into the message that was read, so that buffer must
 * outlive them. The group rights build on one shared pair of owner and admin checks.
 */
#include "protocol/inbox/InboxRules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Zenvar::Protocol
{

namespace
{
using fbs::inbox::ConversationType;
using fbs::inbox::TraderState;

// A group carrying this exact name is titled as if it had no name; see TitleOf.
constexpr std::string_view MeGroupName = "#Me Group";
// The order matters at the front: TradeEventKeyOf falls back to the first entry for unknown
// content, so "created" must stay first.
constexpr std::array<std::string_view, 7> s_tradeEventKeys{"created",  "updated",   "unlocked", "locked",
                                                           "accepted", "cancelled", "collected"};
constexpr std::array<std::string_view, 3> s_conversationUpdateKeys{"joined", "left", "banned"};

// Reads an absent string as empty, so callers cannot tell the two apart. The view borrows from the
// FlatBuffer.
std::string_view View(const flatbuffers::String* text)
{
    return text == nullptr ? std::string_view{} : text->string_view();
}

// Empty text counts as blank, since all_of holds for an empty range.
bool IsBlank(std::string_view text)
{
    // The cast is needed because isspace is undefined for negative char values, which bytes of
    // UTF-8 text can be.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

bool Contains(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* ids, std::string_view id)
{
    if (ids == nullptr)
    {
        return false;
    }
    return std::any_of(ids->begin(), ids->end(),
                       [&](const flatbuffers::String* entry)
                       { return entry != nullptr && entry->string_view() == id; });
}

// An absent owner matches nobody, not even an empty user id, which is why this does not go through
// View.
bool IsOwner(const fbs::inbox::Conversation& group, std::string_view userId)
{
    return group.OwnerId() != nullptr && group.OwnerId()->string_view() == userId;
}

bool IsAdmin(const fbs::inbox::Conversation& group, std::string_view userId)
{
    return Contains(group.AdminIds(), userId);
}

std::string_view FirstMemberName(const fbs::inbox::Conversation& conversation)
{
    const auto* members = conversation.RecentMembers();
    if (members == nullptr || members->size() == 0 || members->Get(0) == nullptr)
    {
        return {};
    }
    return View(members->Get(0)->Username());
}

std::string MemberNames(const fbs::inbox::Conversation& conversation)
{
    // Null entries are skipped before the separator is added, so Ann, a null entry and Bob give
    // "Ann, Bob".
    std::string names;
    if (const auto* members = conversation.RecentMembers())
    {
        for (const auto* member : *members)
        {
            if (member == nullptr)
            {
                continue;
            }
            if (!names.empty())
            {
                names += ", ";
            }
            names += View(member->Username());
        }
    }
    return names;
}

// Serialises the strings first and returns their offsets, because FlatBuffers cannot create a
// string while a vector is being built. The offsets are valid only in the same builder.
std::vector<flatbuffers::Offset<flatbuffers::String>> Strings(flatbuffers::FlatBufferBuilder& builder,
                                                              std::span<const std::string> values)
{
    std::vector<flatbuffers::Offset<flatbuffers::String>> offsets;
    offsets.reserve(values.size());
    for (const auto& value : values)
    {
        offsets.push_back(builder.CreateString(value));
    }
    return offsets;
}
} // namespace

// Chooses the title by conversation type. Only Text titles carry a string; for Support and
// CrewChat the string stays empty and the kind tells the caller which title to show.
InboxRules::Title InboxRules::TitleOf(const fbs::inbox::Conversation& conversation)
{
    switch (conversation.Type())
    {
    case ConversationType::Support:
        return Title{TitleKind::Support, {}};
    case ConversationType::Crew:
        // A crew conversation without its crew table falls back to the generic crew-chat title,
        // the same one an invite gets.
        if (conversation.Crew() != nullptr)
        {
            return Title{TitleKind::Text, std::string(View(conversation.Crew()->Name()))};
        }
        return Title{TitleKind::CrewChat, {}};
    case ConversationType::CrewInvite:
        return Title{TitleKind::CrewChat, {}};
    case ConversationType::Direct:
        return Title{TitleKind::Text, std::string(FirstMemberName(conversation))};
    case ConversationType::Group:
    // Types not listed above are titled like a group.
    default:
    {
        auto name = View(conversation.Name());
        // A blank or placeholder name gives way to the members' names: "#Me Group" with recent
        // members Ann and Bob becomes "Ann, Bob".
        if (!IsBlank(name) && name != MeGroupName)
        {
            return Title{TitleKind::Text, std::string(name)};
        }
        return Title{TitleKind::Text, MemberNames(conversation)};
    }
    }
}

// Returns the matching table entry rather than the message's own text, so the key outlives the
// message. The comparison is exact, including case.
std::string_view InboxRules::TradeEventKeyOf(const fbs::inbox::Message& message)
{
    auto content = View(message.Content());
    for (auto key : s_tradeEventKeys)
    {
        if (key == content)
        {
            return key;
        }
    }
    return s_tradeEventKeys.front();
}

// Unlike TradeEventKeyOf, unknown content has no fallback key here and yields no value.
std::optional<std::string_view> InboxRules::ConversationUpdateKeyOf(const fbs::inbox::Message& message)
{
    auto content = View(message.Content());
    for (auto key : s_conversationUpdateKeys)
    {
        if (key == content)
        {
            return key;
        }
    }
    return std::nullopt;
}

std::string_view InboxRules::TipTextOf(const fbs::inbox::Message& message)
{
    // Presence decides, not length: a custom message that is present but empty still wins over the
    // content.
    if (message.Tip() != nullptr && message.Tip()->CustomMessage() != nullptr)
    {
        return message.Tip()->CustomMessage()->string_view();
    }
    return View(message.Content());
}

int64_t InboxRules::AmountOf(const fbs::inbox::TradeChange& change)
{
    int64_t amount = change.Item() == nullptr ? 0 : change.Item()->Amount();
    // Only Remove flips the sign: an item amount of 5 reads as -5 for Remove and 5 for any other
    // type. A change without an item counts as 0.
    return change.Type() == fbs::inbox::TradeChangeType::Remove ? -amount : amount;
}

std::optional<InboxRules::TimePoint> InboxRules::ExpiryOf(const fbs::inbox::Gift& gift, TimePoint receivedAt)
{
    if (!gift.HasExpiration())
    {
        return std::nullopt;
    }
    // ExpiresIn is a number of seconds relative to receipt, so 3600 means one hour after
    // receivedAt. The caller must pass the time of receipt, not the current time, or the expiry
    // would slide forward.
    return receivedAt + std::chrono::seconds{gift.ExpiresIn()};
}

// Steps the local trader through NONE, Locked, Accepted and Collected, one state at a time.
// Locking needs nothing from the partner; each later step waits until the partner has reached at
// least the local state.
std::optional<TraderState> InboxRules::NextOfferedState(TraderState local, TraderState partner)
{
    switch (local)
    {
    case TraderState::NONE:
        return TraderState::Locked;
    case TraderState::Locked:
        // A partner who is one step ahead also qualifies: local Locked against partner Accepted
        // still offers Accepted, whereas partner NONE offers nothing.
        if (partner == TraderState::Locked || partner == TraderState::Accepted)
        {
            return TraderState::Accepted;
        }
        return std::nullopt;
    case TraderState::Accepted:
        if (partner == TraderState::Accepted || partner == TraderState::Collected)
        {
            return TraderState::Collected;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

InboxRules::TradeSides InboxRules::SidesOf(const fbs::inbox::Trade& trade, std::string_view partnerId)
{
    // Only trader one is compared. If partnerId matches neither trader, the local user is taken to
    // be trader one, so callers must pass an id from this trade.
    bool partnerIsOne = View(trade.TraderOneId()) == partnerId;
    if (partnerIsOne)
    {
        return TradeSides{trade.TraderTwoState(), trade.TraderOneState(), trade.TraderTwoOffers(),
                          trade.TraderOneOffers()};
    }
    return TradeSides{trade.TraderOneState(), trade.TraderTwoState(), trade.TraderOneOffers(),
                      trade.TraderTwoOffers()};
}

bool InboxRules::CanEditGroup(const fbs::inbox::Conversation& group, std::string_view actorId)
{
    return IsOwner(group, actorId) || IsAdmin(group, actorId);
}

bool InboxRules::CanPromote(const fbs::inbox::Conversation& group, std::string_view actorId,
                            std::string_view memberId)
{
    // Someone who is already an admin, or who owns the group, cannot be promoted. Whether memberId
    // belongs to the group is not checked here.
    return CanEditGroup(group, actorId) && !IsAdmin(group, memberId) && !IsOwner(group, memberId);
}

bool InboxRules::CanDemote(const fbs::inbox::Conversation& group, std::string_view actorId,
                           std::string_view adminId)
{
    // The target must be a listed admin, and nobody demotes themselves, the owner included.
    if (!IsAdmin(group, adminId) || adminId == actorId)
    {
        return false;
    }
    if (IsOwner(group, actorId))
    {
        return true;
    }
    // A plain admin may demote fellow admins but not the owner, who may also be on the admin list.
    return IsAdmin(group, actorId) && !IsOwner(group, adminId);
}

bool InboxRules::CanRemove(const fbs::inbox::Conversation& group, std::string_view actorId,
                           std::string_view memberId)
{
    // Removing oneself is refused before rank is looked at, so this holds for the owner too.
    if (memberId == actorId)
    {
        return false;
    }
    if (IsOwner(group, actorId))
    {
        return true;
    }
    return IsAdmin(group, actorId) && !IsOwner(group, memberId);
}

bool InboxRules::IsLastAdmin(const fbs::inbox::Conversation& group)
{
    // Counts entries of the admin list only; the owner is not considered unless listed there.
    return group.AdminIds() != nullptr && group.AdminIds()->size() == 1;
}

// Raises a counter at most once per unread conversation rather than once per message: a
// conversation that was already unread normally raises nothing. Conversations the user has not
// joined go to MessageRequests, joined ones to Conversations.
InboxRules::UnreadCounter
InboxRules::CounterRaisedBy(const fbs::networking::socket::inbox::NewMessageEventV2& message,
                            std::optional<std::string_view> openConversationId)
{
    const auto* conversation = message.Conversation();
    if (conversation == nullptr)
    {
        return UnreadCounter::None;
    }
    // With no conversation open this test is skipped, so an absent id never matches by accident.
    if (openConversationId && View(conversation->Id()) == *openConversationId)
    {
        return UnreadCounter::None;
    }
    if (!conversation->DidJoin())
    {
        // The condition groups as (new or not previously unread). A new conversation therefore
        // raises MessageRequests even when it is flagged as previously unread.
        return message.IsNewConversation() || !message.PreviouslyUnread() ? UnreadCounter::MessageRequests
                                                                          : UnreadCounter::None;
    }
    return message.PreviouslyUnread() ? UnreadCounter::None : UnreadCounter::Conversations;
}

const fbs::inbox::Gift*
InboxRules::AnnouncedGiftOf(const fbs::networking::socket::inbox::NewGiftsEvent& event)
{
    if (event.Gifts() == nullptr || event.Gifts()->size() == 0)
    {
        return nullptr;
    }
    // The pointer refers into the event's buffer and must not be kept longer than it.
    return event.Gifts()->Get(0);
}

std::vector<std::string> InboxRules::TypingReceivers(std::span<const std::string> memberIds,
                                                     std::string_view localUserId)
{
    std::vector<std::string> receivers;
    for (const auto& id : memberIds)
    {
        if (id != localUserId)
        {
            receivers.push_back(id);
        }
    }
    return receivers;
}

void InboxRules::ApplyTyping(std::set<std::string, std::less<>>& typingNames,
                             const fbs::networking::socket::inbox::TypingIndicatorEvent& event,
                             std::string_view openConversationId)
{
    // An event without a sender name is dropped as well, since the set is keyed by name.
    if (View(event.ConversationId()) != openConversationId || event.SenderName() == nullptr)
    {
        return;
    }
    auto name = event.SenderName()->string_view();
    if (event.Show())
    {
        // Repeated show events for one name leave a single entry, so one hide event clears it.
        typingNames.emplace(name);
    }
    else if (auto found = typingNames.find(name); found != typingNames.end())
    {
        typingNames.erase(found);
    }
}

// Computes only the next request; gifts in the answer itself are the caller's to use, even when
// IsEnd is set.
std::optional<InboxRules::GiftPage>
InboxRules::NextGiftPage(const GiftPage& current,
                         const fbs::networking::socket::inbox::GetGiftsResponse& answer)
{
    const auto* gifts = answer.Gifts();
    bool pageEmpty = gifts == nullptr || gifts->size() == 0;
    if (answer.IsEnd() || pageEmpty)
    {
        // When the unopened gifts run out, paging restarts on the opened ones without a cursor,
        // because the last id belonged to the other list.
        if (current.ShowUnopened)
        {
            return GiftPage{false, std::nullopt};
        }
        return std::nullopt;
    }
    // The list is known to be non-empty here, so size() - 1 cannot wrap around. The last gift's id
    // becomes the next cursor; without one, the current cursor is kept.
    const auto* last = gifts->Get(gifts->size() - 1);
    return GiftPage{current.ShowUnopened, last != nullptr && last->Id() != nullptr
                                              ? std::optional<std::string>(last->Id()->str())
                                              : current.LastGiftId};
}

flatbuffers::Offset<fbs::networking::socket::inbox::SendMessageRequest>
InboxRules::BuildRoomInvite(flatbuffers::FlatBufferBuilder& builder, std::string_view conversationId,
                            std::string_view roomId)
{
    // The strings must be finished before the request table is started, as FlatBuffers does not
    // allow nesting.
    auto conversation = builder.CreateString(conversationId);
    auto content = builder.CreateString("");
    auto room = builder.CreateString(roomId);
    return fbs::networking::socket::inbox::CreateSendMessageRequest(
        builder, conversation, fbs::inbox::MessageType::RoomInvite, content, 0, room);
}

flatbuffers::Offset<fbs::networking::socket::inbox::ConversationUpdateRequest>
InboxRules::BuildConversationUpdate(flatbuffers::FlatBufferBuilder& builder, const ConversationUpdate& update)
{
    auto conversation = builder.CreateString(update.ConversationId);
    auto name = builder.CreateString(update.Name);
    // Strings runs to completion before CreateVector opens the vector. An empty id list yields a
    // present, zero-length vector rather than an absent field.
    auto added = builder.CreateVector(Strings(builder, update.AddedMemberIds));
    auto removed = builder.CreateVector(Strings(builder, update.RemovedMemberIds));
    auto promoted = builder.CreateVector(Strings(builder, update.PromotedAdminIds));
    auto demoted = builder.CreateVector(Strings(builder, update.DemotedMemberIds));
    return fbs::networking::socket::inbox::CreateConversationUpdateRequest(
        builder, conversation, update.Mute, name, added, removed, promoted, demoted);
}

flatbuffers::Offset<fbs::networking::socket::inbox::FindConversationRequest>
InboxRules::BuildFindConversation(flatbuffers::FlatBufferBuilder& builder,
                                  std::span<const std::string> memberIds,
                                  std::optional<std::string_view> crewId)
{
    // A crew id takes precedence: when it is given, memberIds is ignored.
    if (crewId)
    {
        auto none = builder.CreateVector(std::vector<flatbuffers::Offset<flatbuffers::String>>{});
        auto crew = builder.CreateString(*crewId);
        return fbs::networking::socket::inbox::CreateFindConversationRequest(builder, none, crew);
    }
    auto members = builder.CreateVector(Strings(builder, memberIds));
    // The zero offset leaves the crew field out of the request altogether, instead of writing an
    // empty string.
    return fbs::networking::socket::inbox::CreateFindConversationRequest(builder, members, 0);
}

} // namespace Zenvar::Protocol
