// Arbitrary bytes as a received server frame of the room, iso-room, 3D-room, inbox, feed, crew,
// notification, shop and events services, or as one of their nested buffers (session metadata
// blobs, the watched room, a furniture descriptor file): verified, then read through the rules the
// client reads them with. The first byte picks what the rest of the input is.

#include "protocol/Envelope.h"
#include "protocol/events/CrewChestRules.h"
#include "protocol/events/EventEnergy.h"
#include "protocol/events/EventKinds.h"
#include "protocol/events/EventStandings.h"
#include "protocol/events/EventThemes.h"
#include "protocol/events/LuckyTokenBoostLadder.h"
#include "protocol/events/StyleJudging.h"
#include "protocol/feed/FeedRules.h"
#include "protocol/inbox/InboxRules.h"
#include "protocol/NestedBuffers.h"
#include "protocol/room/FurnitureRules.h"
#include "protocol/room/IsoRoomRules.h"
#include "protocol/room/RoomRules.h"
#include "protocol/Schema.h"
#include "protocol/shop/CashShopRules.h"
#include "protocol/shop/CouponCodes.h"
#include "protocol/shop/GachaRules.h"
#include "protocol/shop/ItemCollectionRules.h"
#include "protocol/shop/MarketplaceRules.h"
#include "protocol/shop/ShopHudFeatures.h"
#include "protocol/shop/UserGrabRules.h"
#include "protocol/shop/WishListRules.h"

#include "platform/engine/Debug.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace
{

using namespace Zenvar::Protocol;
namespace Envelope = Zenvar::Protocol::Envelope;
namespace socket = fbs::networking::socket;
using TimePoint = std::chrono::system_clock::time_point;

// A constant clock makes a result depend on the input alone, so an input that fails once fails
// again when replayed. Rules that need the current time are given this value.
const TimePoint Now{std::chrono::seconds{1'800'000'000}};
// Results of the rules end up here, since a volatile write cannot be dropped by the compiler.
// Optional results are mostly reduced to has_value(), which adds 0 or 1, so the call is still
// made.
volatile size_t g_sink;

// Adds the length and the first byte, so "hat" adds 3 + 104 = 107 and an empty text adds 0. A
// temporary string passed by a caller outlives the call, which keeps the view valid.
void Touch(std::string_view text)
{
    g_sink = g_sink + text.size() + (text.empty() ? 0 : static_cast<uint8_t>(text[0]));
}

// Lets schema strings be passed without a null test. Present ones go to the view overload, so the
// handling of empty text stays in one place.
void Touch(const flatbuffers::String* text)
{
    if (text)
        Touch(text->string_view());
}

// Takes an absent list as an empty one, so callers can pass an optional vector field directly. The
// reader gets a reference and need not test for null. It may be a lambda or a function name,
// provided that name is not overloaded.
template <class T> void ForEach(const flatbuffers::Vector<flatbuffers::Offset<T>>* items, auto read)
{
    if (!items)
        return;
    for (const auto* item : *items)
        if (item)
            read(*item);
}

// Shared by the room, iso-room, 3D-room and feed readers. It takes a reference, so each caller
// tests its optional field first, or lets ForEach do so.
void ReadRoomInfo(const fbs::room::RoomInfo& info)
{
    Touch(info.Name());
    // Both address rules take the table by reference, so they can run only when the field is
    // present.
    if (info.Address())
    {
        Touch(RoomRules::AddressKeyOf(*info.Address()).Value);
        g_sink = g_sink + RoomRules::InstanceIdOf(*info.Address()).has_value();
    }
    // The access policy goes to its rule as it arrived, with no test here first.
    g_sink = g_sink + RoomRules::VoiceChatEnd(info.VoiceChatEndsIn(), Now).has_value() +
             RoomRules::HasOwnDisplayName(info.AccessPolicy());
}

// Used for the furniture of a whole room as well as for single changed pieces.
void ReadPiece(const fbs::furniture::FurnitureEntity& piece)
{
    Touch(FurnitureRules::RenderStateOf(piece).State);
    // StatusOf receives the indicator pointer whether or not it is present, so the rule meets null
    // as well.
    g_sink = g_sink + FurnitureRules::DurationMultiplierOf(piece) +
             FurnitureRules::TeleportDestinationOf(piece).has_value() +
             static_cast<int>(IsoRoomRules::StatusOf(piece.Indicator()));
    // The action rule needs a table, so both the indicator and its union member must be there; an
    // indicator of another kind gives null from the accessor.
    if (piece.Indicator() && piece.Indicator()->Content_as_ActionIndicator())
    {
        // Caught around this one call so that an indicator the rule refuses does not stop the rest
        // of the room from being read. The entry point catches only InvalidMessageException, so an
        // ArgumentException leaving here would end the run as a crash.
        try
        {
            g_sink = g_sink + static_cast<int>(IsoRoomRules::ActionIndicatorTypeOf(
                                  *piece.Indicator()->Content_as_ActionIndicator()));
        }
        catch (const Zenvar::ArgumentException&)
        {
        }
    }
}

// Reached from a join response and from the nested watched room, so both sources pass through the
// same rules.
void ReadIsoRoom(const fbs::room::iso::Room& room)
{
    if (room.Info())
        ReadRoomInfo(*room.Info());
    ForEach(room.Furniture(), ReadPiece);
    // The rule takes the whole room rather than a boost list, so it runs even for a room without
    // info or furniture.
    g_sink = g_sink + RoomRules::BoostsOf(room, Now).size();
    ForEach(room.RemoteAvatars(), [](const fbs::character::Avatar& avatar) { Touch(avatar.UserId()); });
}

// The room id sits beside the union, so it is read whatever the tag says. Only then does the tag
// select a member.
void ReadRoom(const socket::room::ServerContent& content)
{
    using Tag = socket::room::AnyServerContent;
    Touch(content.RoomId());
    switch (content.Content_type())
    {
    case Tag::AvatarEmoteEvent:
        if (const auto* emote = content.Content_as_AvatarEmoteEvent())
            Touch(RoomRules::EmoteAvatarId(*emote));
        break;
    case Tag::SentReactionEvent:
        if (const auto* reaction = content.Content_as_SentReactionEvent())
            g_sink = g_sink + RoomRules::ShowsReaction(*reaction);
        break;
    case Tag::RoomBoostedEvent:
        if (const auto* boosted = content.Content_as_RoomBoostedEvent())
            Touch(RoomRules::BoostOf(*boosted, Now).UserId);
        break;
    case Tag::GetRoomProfileResponse:
        // The accessor result is tested before Profile() is called on it; the && stops at the
        // first null.
        if (const auto* profile = content.Content_as_GetRoomProfileResponse(); profile && profile->Profile())
        {
            if (profile->Profile()->Info())
                ReadRoomInfo(*profile->Profile()->Info());
            ForEach(profile->Profile()->Privileges(),
                    [](const fbs::room::RoomPrivilege& privilege)
                    {
                        if (privilege.User())
                            Touch(privilege.User()->Username());
                    });
        }
        break;
    case Tag::voice_VoiceTimeUpdatedEvent:
        if (const auto* voice = content.Content_as_voice_VoiceTimeUpdatedEvent())
        {
            // The speaker list and the end time are separate fields, so the end time is still
            // computed when the list is missing.
            ForEach(voice->Speakers(),
                    [](const socket::room::voice::VoiceSpeaker& speaker) { Touch(speaker.UserId()); });
            g_sink = g_sink + RoomRules::VoiceChatEnd(voice->VoiceChatEndsIn(), Now).has_value();
        }
        break;
    case Tag::tip_jar_GetRecentTipsResponse:
        if (const auto* tips = content.Content_as_tip_jar_GetRecentTipsResponse())
            ForEach(tips->RecentTips(),
                    [](const fbs::room::TipJarRecentTip& tip)
                    {
                        g_sink = g_sink + RoomRules::TippedAt(tip).time_since_epoch().count();
                        Touch(tip.Message());
                    });
        break;
    default:
        g_sink = g_sink + (content.Content() != nullptr);
        break;
    }
}

// Follows the same pattern as ReadRoom, but most members go through IsoRoomRules before anything
// is touched.
void ReadIso(const socket::room::iso::ServerContent& content)
{
    using Tag = socket::room::iso::AnyServerContent;
    Touch(content.RoomId());
    switch (content.Content_type())
    {
    case Tag::ConnectRoomResponse:
        if (const auto* join = content.Content_as_ConnectRoomResponse(); join && join->Room())
            ReadIsoRoom(*join->Room());
        break;
    case Tag::RoomChangedEventV2:
        if (const auto* change = content.Content_as_RoomChangedEventV2())
        {
            ForEach(change->ChangedFurniture(),
                    [](const fbs::furniture::FurnitureEntity& piece)
                    {
                        // The second argument is fixed at true, so from here ChangeOf runs only
                        // with that setting. The piece is then read in full, whatever kind of
                        // change was found.
                        g_sink = g_sink + static_cast<int>(IsoRoomRules::ChangeOf(piece, true));
                        ReadPiece(piece);
                    });
            if (change->RoomInfo())
                ReadRoomInfo(*change->RoomInfo());
        }
        break;
    case Tag::FurnitureUseEventV2:
        if (const auto* use = content.Content_as_FurnitureUseEventV2())
        {
            // The plan is kept in a local because its state and its teleport are both read from
            // it. Teleport may be empty and is tested before use.
            const auto plan = IsoRoomRules::PlanOf(*use);
            Touch(plan.State);
            if (plan.Teleport)
                Touch(plan.Teleport->DestinationRoomId());
        }
        break;
    case Tag::AnchorHitResponse:
        // The id and the number are constants, so the response is the only part that varies
        // between inputs.
        if (const auto* anchor = content.Content_as_AnchorHitResponse())
            g_sink = g_sink + IsoRoomRules::AcceptsAnchorHit(*anchor, "sofa-1", 1);
        break;
    case Tag::SearchRoomsResponseV2:
        // The rule picks the list to show, and ForEach accepts a null result. The search text is
        // the same for each input.
        if (const auto* search = content.Content_as_SearchRoomsResponseV2())
            ForEach(IsoRoomRules::ListedRooms(*search, ""), ReadRoomInfo);
        break;
    case Tag::GetRoomDirectoryResponseV4:
        if (const auto* directory = content.Content_as_GetRoomDirectoryResponseV4())
        {
            ForEach(directory->Rooms(), ReadRoomInfo);
            ForEach(directory->PublicRooms(),
                    [](const fbs::room::directory::DirectoryRoomBanner& banner)
                    {
                        Touch(IsoRoomRules::BannerTitle(banner));
                        // The title is asked for on each banner, but the room only where the rule
                        // finds one.
                        if (const auto* room = IsoRoomRules::BannerRoom(banner))
                            ReadRoomInfo(*room);
                    });
        }
        break;
    case Tag::room_SetIndicatorEvent:
        if (const auto* indicator = content.Content_as_room_SetIndicatorEvent())
            g_sink = g_sink + IsoRoomRules::ShowsTyping(indicator->Indicator());
        break;
    default:
        g_sink = g_sink + (content.Content() != nullptr);
        break;
    }
}

// The instance id is read before the tag is looked at.
void ReadRoom3D(const socket::room3D::ServerContent& content)
{
    using Tag = socket::room3D::AnyServerContent;
    Touch(content.InstanceId());
    switch (content.Content_type())
    {
    case Tag::ConnectWorldResponse:
        if (const auto* join = content.Content_as_ConnectWorldResponse(); join && join->Room())
        {
            // World and info are independent optional fields: a room may carry either one, both or
            // neither.
            if (join->Room()->World())
                Touch(join->Room()->World()->ManifestUrl());
            if (join->Room()->Info())
                ReadRoomInfo(*join->Room()->Info());
        }
        break;
    case Tag::GetWorldsResponse:
        if (const auto* worlds = content.Content_as_GetWorldsResponse())
            ForEach(worlds->Result(), [](const fbs::room3D::WorldInfo& world) { Touch(world.Name()); });
        break;
    default:
        g_sink = g_sink + (content.Content() != nullptr);
        break;
    }
}

// Called for listed conversations and for the one attached to a new message. The ids "me" and
// "you" are constants, so a change in the result comes from the conversation.
void ReadConversation(const fbs::inbox::Conversation& conversation)
{
    Touch(InboxRules::TitleOf(conversation).Text);
    g_sink =
        g_sink + InboxRules::IsLastAdmin(conversation) + InboxRules::CanRemove(conversation, "me", "you");
    // The trade, tip and update rules all run on the same message without a check of its kind, so
    // each also meets messages that were not meant for it.
    if (const auto* message = conversation.LastMessage())
    {
        Touch(InboxRules::TradeEventKeyOf(*message));
        Touch(InboxRules::TipTextOf(*message));
        g_sink = g_sink + InboxRules::ConversationUpdateKeyOf(*message).has_value();
        ForEach(message->TradeChanges(), [](const fbs::inbox::TradeChange& change)
                { g_sink = g_sink + InboxRules::AmountOf(change); });
    }
}

void ReadInbox(const socket::inbox::ServerContent& content)
{
    using Tag = socket::inbox::AnyServerContent;
    switch (content.Content_type())
    {
    case Tag::GetConversationsResponse:
        if (const auto* list = content.Content_as_GetConversationsResponse())
            ForEach(list->Conversations(), ReadConversation);
        break;
    case Tag::NewMessageEventV2:
        if (const auto* message = content.Content_as_NewMessageEventV2())
        {
            // The counter rule runs before the conversation is tested, so it also sees messages
            // that carry no conversation.
            g_sink = g_sink + static_cast<int>(InboxRules::CounterRaisedBy(*message, std::nullopt));
            if (message->Conversation())
                ReadConversation(*message->Conversation());
        }
        break;
    case Tag::GetGiftsResponse:
        if (const auto* gifts = content.Content_as_GetGiftsResponse())
        {
            // The first argument is value-initialised, so the next page is worked out from this
            // response alone.
            g_sink = g_sink + InboxRules::NextGiftPage({}, *gifts).has_value();
            ForEach(gifts->Gifts(), [](const fbs::inbox::Gift& gift)
                    { g_sink = g_sink + InboxRules::ExpiryOf(gift, Now).has_value(); });
        }
        break;
    case Tag::TradeUpdateEventV2:
        if (const auto* update = content.Content_as_TradeUpdateEventV2(); update && update->Trade())
        {
            // Splits the trade into two sides using a fixed partner id; the next state is then
            // derived from the pair.
            const auto sides = InboxRules::SidesOf(*update->Trade(), "partner");
            g_sink = g_sink + InboxRules::NextOfferedState(sides.Local, sides.Partner).has_value();
        }
        break;
    case Tag::TypingIndicatorEvent:
        if (const auto* typing = content.Content_as_TypingIndicatorEvent())
        {
            // ApplyTyping changes the set in place, so a new one is made for each event and its
            // final size reflects that event only. The transparent comparator std::less<> lets
            // names be looked up without building a std::string.
            std::set<std::string, std::less<>> names;
            InboxRules::ApplyTyping(names, *typing, "conv-1");
            g_sink = g_sink + names.size();
        }
        break;
    default:
        g_sink = g_sink + (content.Content() != nullptr);
        break;
    }
}

// Reads a post from the timeline or from a tag search, including the room it may be attached to.
void ReadPost(const fbs::feed::Post& post)
{
    // The range returned by the rule is kept alive by the loop itself until the last element has
    // been touched.
    for (auto medium : FeedRules::MediaOf(post))
        Touch(medium);
    // The parentheses around the pointer test are needed, as + binds tighter than != and the sum
    // would otherwise be compared with nullptr. FlatBuffers verification does not check enum
    // ranges, so KindOf may get a type number with no named value.
    g_sink = g_sink + FeedRules::ThumbnailOf(post).has_value() + (FeedRules::OutfitPetOf(post) != nullptr) +
             FeedRules::KindOf(post.Type()).has_value();
    if (post.Room())
        ReadRoomInfo(*post.Room());
}

void ReadFeed(const socket::feed::ServerContent& content)
{
    using Tag = socket::feed::AnyServerContent;
    switch (content.Content_type())
    {
    case Tag::GetTimelineResponse:
        if (const auto* timeline = content.Content_as_GetTimelineResponse())
        {
            ForEach(timeline->Posts(), ReadPost);
            // The announcement bar is passed on as a pointer without a test, so BarOf is also
            // asked about a timeline that has none.
            Touch(FeedRules::BarOf(timeline->AnnouncementBar()).CounterKey);
        }
        break;
    case Tag::GetTaggedPostsResponse:
        // The ban is tested before the posts, so the posts of a banned tag are not read at all.
        if (const auto* tagged = content.Content_as_GetTaggedPostsResponse();
            tagged && !FeedRules::IsTagBanned(*tagged))
            ForEach(tagged->RecentPosts(), ReadPost);
        break;
    case Tag::GetAnnouncementListResponse:
        if (const auto* list = content.Content_as_GetAnnouncementListResponse())
            ForEach(list->AnnouncementList(), [](const fbs::feed::announcements::Announcement& announcement)
                    { g_sink = g_sink + FeedRules::TimesOf(announcement, Now).EndsAt.has_value(); });
        break;
    case Tag::UserFollowedEvent:
        if (const auto* followed = content.Content_as_UserFollowedEvent())
            g_sink = g_sink + FeedRules::BannerOf(*followed).has_value();
        break;
    case Tag::SearchUsersResponse:
        // The lambda ignores the user and only counts: three shown users add 3, and a null list
        // adds 0.
        if (const auto* search = content.Content_as_SearchUsersResponse())
            ForEach(FeedRules::ShownUsers(*search),
                    [](const fbs::user::UserStatus&) { g_sink = g_sink + 1; });
        break;
    default:
        g_sink = g_sink + (content.Content() != nullptr);
        break;
    }
}

void ReadCrew(const socket::crew::ServerContent& content)
{
    // A single member is read in detail, so an if replaces the switch. The else branch covers the
    // other tags, and also this tag without a value.
    if (const auto* found = content.Content_as_FindCrewsResponse())
        ForEach(found->CrewProfiles(),
                [](const fbs::crew::CrewProfile& profile)
                {
                    if (profile.Crew())
                        Touch(profile.Crew()->Name());
                    // An absent permission list counts as 0, just like an empty one.
                    g_sink = g_sink + (profile.Permissions() ? profile.Permissions()->size() : 0);
                });
    else
        g_sink = g_sink + (content.Content() != nullptr);
}

// Only the number of rewards is taken from the inventory change; the rewards themselves are not
// opened.
void ReadNotification(const socket::notification::ServerContent& content)
{
    if (const auto* change = content.Content_as_InventoryChangeEventV2())
        g_sink = g_sink + (change->Rewards() ? change->Rewards()->size() : 0);
    else
        g_sink = g_sink + (content.Content() != nullptr);
}

// Serves the plain gacha response and the gacha that a spin result points to.
void ReadGacha(const fbs::shop::Gacha& gacha)
{
    // These three rules take the whole gacha and run on each one; the two below need an optional
    // part and are guarded.
    g_sink = g_sink + static_cast<int>(GachaRules::ButtonsOf(gacha)) + GachaRules::CompletionShare(gacha) +
             GachaRules::WonFlagsOf(gacha).size();
    if (gacha.AdSpin())
        g_sink = g_sink + GachaRules::AdSpinOf(*gacha.AdSpin(), Now).SpinsLeft;
    // Both time arguments are the same fixed instant, so the answer depends only on the dates in
    // the input.
    if (gacha.LimitedTimeKompu())
        g_sink = g_sink + GachaRules::IsLive(*gacha.LimitedTimeKompu(), Now, Now);
}

// Shared by the shop response and the event info. Sections and offers are walked by nested ForEach
// calls, so a missing list at either level just ends that branch.
void ReadCollection(const fbs::shop::ItemCollection& collection)
{
    g_sink =
        g_sink + ItemCollectionRules::HasHint(collection) + ItemCollectionRules::SetsWalletStrip(collection);
    ForEach(collection.Sections(),
            [](const fbs::shop::ItemCollectionSection& section)
            {
                ForEach(section.Offers(),
                        [](const fbs::shop::ItemCollectionSectionOffer& offer)
                        {
                            // The remaining count is worked out for one purchase even when CanBuy
                            // says no, so its arithmetic also sees offers that cannot be bought.
                            g_sink = g_sink + ItemCollectionRules::CanBuy(offer) +
                                     ItemCollectionRules::PurchasesRemainingAfter(offer, 1);
                            // TitleOf asks the callback for an item's name, and the item id serves
                            // as that name here. The id's view points into the message buffer, so
                            // it stays valid after the lambda returns; a missing id gives an empty
                            // view.
                            Touch(ItemCollectionRules::TitleOf(
                                offer, [](const fbs::item::GameItem& item)
                                { return item.Id() ? item.Id()->string_view() : std::string_view{}; }));
                        });
            });
}

// Called for the cash shop, for a purchase response and for the session metadata. The pointer may
// be null: HudHeadsOf gets it as it is, and ForEach then skips the list.
void ReadSales(const CashShopRules::Sales* sales)
{
    g_sink = g_sink + CashShopRules::HudHeadsOf(sales).size();
    ForEach(sales,
            [](const fbs::shop::IAPSaleV2& sale)
            {
                Touch(CashShopRules::HudHeadColorOf(sale));
                g_sink = g_sink + CashShopRules::EndOf(sale, Now).has_value();
            });
}

// Each case tests its response before handing parts of it to the shop rules; tags without a case
// add only whether a value is present.
void ReadShop(const socket::shop::ServerContent& content)
{
    using Tag = socket::shop::AnyServerContent;
    switch (content.Content_type())
    {
    case Tag::GetGachaResponse:
        if (const auto* reply = content.Content_as_GetGachaResponse(); reply && reply->Gacha())
            ReadGacha(*reply->Gacha());
        break;
    case Tag::SpinGachaResponseV2:
        if (const auto* reply = content.Content_as_SpinGachaResponseV2())
        {
            // The spin count of 1 and the absence of a free spin are constants. The gacha in the
            // result is a pointer and is read only if set.
            const auto result = GachaRules::ResultOf(*reply, 1, socket::shop::FreeSpinType::None);
            if (result.Gacha)
                ReadGacha(*result.Gacha);
            // The grouping rule takes a callback that gives a number for an item; the item's
            // amount is used here.
            const auto groups =
                GachaRules::GroupsOf(*reply, [](const fbs::item::GameItem& item) { return item.Amount(); });
            g_sink = g_sink + GachaRules::AllRewards(*reply).size() + groups.Kompu.size();
        }
        break;
    case Tag::GetItemCollectionResponse:
        if (const auto* reply = content.Content_as_GetItemCollectionResponse(); reply && reply->Ic())
            ReadCollection(*reply->Ic());
        break;
    case Tag::GetCashShopResponse:
        // Three nested tables lead to the packs, and && stops at the first missing one before it
        // is dereferenced.
        if (const auto* reply = content.Content_as_GetCashShopResponse();
            reply && reply->CashShop() && reply->CashShop()->Iaps())
        {
            ForEach(reply->CashShop()->Iaps()->Iaps(), [](const fbs::shop::IAP& pack)
                    { g_sink = g_sink + CashShopRules::RewardsOf(pack).size(); });
            ReadSales(reply->CashShop()->Iaps()->IapSalesV2());
        }
        break;
    case Tag::BuyIAPResponse:
        if (const auto* reply = content.Content_as_BuyIAPResponse())
        {
            // The purchase total is worked out before the sales, which may be absent without
            // affecting it.
            g_sink = g_sink + CashShopRules::PurchasedDollars(*reply);
            ReadSales(reply->IapSales());
        }
        break;
    case Tag::RedeemCouponCodeResponse:
        if (const auto* reply = content.Content_as_RedeemCouponCodeResponse())
        {
            // Both coupon rules run on each reply, so the failure line is built for successful
            // replies too.
            g_sink = g_sink + static_cast<int>(CouponCodes::ScreenOutcomeOf(*reply));
            Touch(CouponCodes::FailureLogLine("code", *reply));
        }
        break;
    case Tag::GetWishListResponse:
        if (const auto* reply = content.Content_as_GetWishListResponse())
            ForEach(reply->Items(), [](const fbs::shop::WishListItem& item)
                    { g_sink = g_sink + WishListRules::MinPriceOf(item).has_value(); });
        break;
    case Tag::SetSeenItemsResponse:
        // A plain loop is used because the elements are strings: Touch takes a pointer where
        // ForEach passes a reference, and an overloaded name cannot be deduced for an auto
        // parameter.
        if (const auto* reply = content.Content_as_SetSeenItemsResponse();
            reply && reply->UnseenItemDescriptorIds())
            for (const auto* id : *reply->UnseenItemDescriptorIds())
                Touch(id);
        break;
    case Tag::marketplace_GetMyListingsResponse:
        if (const auto* reply = content.Content_as_marketplace_GetMyListingsResponse())
            ForEach(reply->Listings(),
                    [](const fbs::shop::MyListing& listing)
                    {
                        // The status is a raw enum value from the message and may lie outside the
                        // named ones, so the key lookup is asked only whether it found something.
                        g_sink = g_sink + MarketplaceRules::SoldAtOf(listing).has_value() +
                                 MarketplaceRules::StatusKeyOf(listing.Status()).has_value();
                    });
        break;
    case Tag::marketplace_GetHotItemsResponse:
        // The page index is fixed at 0, so whether a next page exists is decided by the response.
        if (const auto* reply = content.Content_as_marketplace_GetHotItemsResponse())
            g_sink = g_sink + MarketplaceRules::NextHotItemsPage(0, *reply).has_value();
        break;
    case Tag::user_grab_UserGrabUpdatedEvent:
        if (const auto* event = content.Content_as_user_grab_UserGrabUpdatedEvent(); event && event->Grab())
        {
            // The grab is compared with nullptr, which covers the situation where no other grab is
            // held.
            g_sink = g_sink + UserGrabRules::SpinPriceOf(*event->Grab()).Amount +
                     UserGrabRules::Supersedes(*event->Grab(), nullptr);
            // The spin record is optional beside the grab, so it has its own test.
            if (event->SpinRecord())
                g_sink = g_sink + UserGrabRules::SpunAt(*event->SpinRecord(), Now).time_since_epoch().count();
        }
        break;
    default:
        g_sink = g_sink + (content.Content() != nullptr);
        break;
    }
}

// Reached from an update event and from the nested event metadata. The theme and boost rules run
// first because they take the whole event; the wallet, themes and collectibles may each be
// missing.
void ReadEvent(const fbs::events::Event& event)
{
    g_sink = g_sink + EventThemes::CurrentThemeIndex(event, Now, Now).has_value() +
             EventThemes::CurrentBoostOf(event, Now, Now) +
             EventKinds::AnalyticsNameOf(event.Content_type()).has_value();
    if (event.EventWallet() && event.EventWallet()->Energy())
    {
        // Held in a non-const local because CatchUp changes the object before the amount is read.
        auto energy = EventEnergy::Of(*event.EventWallet()->Energy(), Now);
        // Moves the energy forward in a single step of 24 * 400 = 9,600 hours, or 34,560,000
        // seconds, so the catch-up arithmetic has to deal with a very long absence.
        energy.CatchUp(Now + std::chrono::hours(24 * 400));
        g_sink = g_sink + energy.Amount();
    }
    ForEach(event.Themes(),
            [](const fbs::events::Theme& theme)
            {
                // The item id is a constant; the boost differs only with the theme.
                g_sink = g_sink + EventThemes::ItemBoostOf(theme, "hat");
                // The ladder is optional within a theme, and both of its rules take it by
                // reference.
                if (theme.Ltb())
                    g_sink = g_sink + LuckyTokenBoostLadder::NextStepValue(*theme.Ltb()) +
                             LuckyTokenBoostLadder::MaxMultiplier(*theme.Ltb());
            });
    ForEach(event.Collectibles(), [](const fbs::events::Collectible& collectible)
            { g_sink = g_sink + EventKinds::PartyTimeMultiplierOf(collectible); });
}

// Hands each known member to the event rules after testing it; a whole event goes on to ReadEvent.
void ReadEvents(const socket::events::ServerContent& content)
{
    using Tag = socket::events::AnyServerContent;
    switch (content.Content_type())
    {
    case Tag::EventUpdatedEvent:
        if (const auto* updated = content.Content_as_EventUpdatedEvent(); updated && updated->Event())
            ReadEvent(*updated->Event());
        break;
    case Tag::GetEventInfoResponse:
        if (const auto* info = content.Content_as_GetEventInfoResponse(); info && info->EventInfo())
        {
            // Progress may have no value and then counts as 0. The claim and expiry rules are
            // asked regardless of that result.
            if (const auto* cycle = info->EventInfo()->CrewChestCycle())
                g_sink = g_sink + CrewChestRules::ProgressOf(*cycle).value_or(0) +
                         CrewChestRules::TierToClaimOf(*cycle).has_value() +
                         CrewChestRules::IsExpiringSoon(*cycle);
            if (info->EventInfo()->ItemCollection())
                ReadCollection(*info->EventInfo()->ItemCollection());
        }
        break;
    case Tag::GetEventRoomInfoResponse:
        if (const auto* room = content.Content_as_GetEventRoomInfoResponse(); room && room->EventRoomInfo())
        {
            // KindOf may refuse the room info with an exception. Catching it here counts a refusal
            // as a normal outcome; the handler takes the base type, which is wider than the
            // ArgumentException handler in ReadPiece.
            try
            {
                g_sink = g_sink + static_cast<int>(EventKinds::KindOf(*room->EventRoomInfo()));
            }
            catch (const Zenvar::Exception&)
            {
            }
        }
        break;
    case Tag::GetTierRewardsResponseV2:
        if (const auto* tiers = content.Content_as_GetTierRewardsResponseV2())
            g_sink = g_sink + EventStandings::TierProgressOf(*tiers);
        break;
    case Tag::GetCrewEventDetailsResponse:
        if (const auto* details = content.Content_as_GetCrewEventDetailsResponse())
            g_sink = g_sink + EventStandings::MembersOf(*details).size();
        break;
    case Tag::style_JudgeContestantsResponse:
        if (const auto* judged = content.Content_as_style_JudgeContestantsResponse())
        {
            // The result is kept in a local because three of its parts are read: the shares, the
            // optional contestant and the wallet pointer.
            const auto result = StyleJudging::ResultOf(*judged);
            g_sink = g_sink + result.PreviousShares.A + result.ContestantA.has_value() +
                     (result.EventWallet != nullptr);
        }
        break;
    case Tag::PartyTimeStartedEvent:
        if (const auto* started = content.Content_as_PartyTimeStartedEvent())
            g_sink = g_sink + EventKinds::PartyTimeEndOf(*started, Now).time_since_epoch().count();
        break;
    default:
        g_sink = g_sink + (content.Content() != nullptr);
        break;
    }
}

// Verification goes in two steps: the envelope first, then the payload as the content type that
// belongs to the service named in it. A new service needs both a case here and a reader above.
void ReadFrame(std::span<const uint8_t> bytes)
{
    // The vector is built from the span because the envelope reader takes its own buffer. The
    // frame stays in a local, as each payload is read from it.
    const auto frame = Envelope::ReadServerMessage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    using Type = socket::ServerServiceType;
    switch (frame->Type())
    {
    case Type::Room:
        // The payload is a temporary that lives until the end of the full expression, so it
        // outlasts the reader it is dereferenced for. The other cases rely on the same rule.
        ReadRoom(*Envelope::ReadPayload<socket::room::ServerContent>(*frame));
        break;
    case Type::IsoRoom:
        ReadIso(*Envelope::ReadPayload<socket::room::iso::ServerContent>(*frame));
        break;
    case Type::Room3D:
        ReadRoom3D(*Envelope::ReadPayload<socket::room3D::ServerContent>(*frame));
        break;
    case Type::Inbox:
        ReadInbox(*Envelope::ReadPayload<socket::inbox::ServerContent>(*frame));
        break;
    case Type::Feed:
        ReadFeed(*Envelope::ReadPayload<socket::feed::ServerContent>(*frame));
        break;
    case Type::Crew:
        ReadCrew(*Envelope::ReadPayload<socket::crew::ServerContent>(*frame));
        break;
    case Type::Notification:
        ReadNotification(*Envelope::ReadPayload<socket::notification::ServerContent>(*frame));
        break;
    case Type::Shop:
        ReadShop(*Envelope::ReadPayload<socket::shop::ServerContent>(*frame));
        break;
    case Type::Event:
        ReadEvents(*Envelope::ReadPayload<socket::events::ServerContent>(*frame));
        break;
    // Frames of other services end here, with only their envelope read.
    default:
        break;
    }
}

// Takes buffers that normally sit inside a message and reads each as a root of its own, so they
// can be reached without a valid frame around them.
void ReadNested(uint8_t kind, std::span<const uint8_t> bytes)
{
    // The entry point passes kinds from 128 to 255, and the remainder covers all seven cases: 128
    // % 7 = 2 is the shop metadata, 132 % 7 = 6 the descriptor file and 133 % 7 = 0 the crew
    // metadata. Changing the divisor gives saved inputs a different meaning.
    switch (kind % 7)
    {
    case 0:
        g_sink = g_sink + static_cast<int>(ReadInPlace<fbs::crew::CrewSessionMetadata>(bytes).Rank());
        break;
    case 1:
        g_sink = g_sink + ReadInPlace<fbs::inbox::InboxSessionMetadata>(bytes).NumUnopenedGifts();
        break;
    case 2:
    {
        // Switched off before the shop rules run, and not switched on again in this harness, so
        // the setting carries over to later inputs.
        Zenvar::Engine::Debug::SetConsoleOutput(false);
        // Bound by reference because FlatBuffers tables cannot be copied.
        const auto& metadata = ReadInPlace<fbs::shop::ShopSessionMetadata>(bytes);
        g_sink = g_sink + ShopHudFeatures::Read(&metadata).size();
        ReadSales(metadata.IapSalesV2());
        break;
    }
    case 3:
        // The event is optional in the metadata; without it nothing beyond the root is read.
        if (const auto* event = ReadInPlace<fbs::events::EventSessionMetadata>(bytes).Event())
            ReadEvent(*event);
        break;
    case 4:
        g_sink = g_sink + ReadInPlace<fbs::room::RoomSessionMetadata>(bytes).UseLegacyVoiceAPI();
        break;
    case 5:
        ReadIsoRoom(ReadInPlace<fbs::room::iso::Room>(bytes));
        break;
    // Remainder 6 lands here, the only value the cases above leave over.
    default:
        for (const auto* descriptor : ReadDescriptorFile<fbs::furniture::FurnitureDescriptor>(bytes))
        {
            // These rules run on each descriptor in the file. The pointer tests are in parentheses
            // so that they are evaluated before the sum.
            g_sink = g_sink + FurnitureRules::IsWalkable(*descriptor) +
                     FurnitureRules::ProjectileDescriptorIdOf(*descriptor).has_value() +
                     (FurnitureRules::UserGrabModifierOf(*descriptor) != nullptr) +
                     (FurnitureRules::FindState(*descriptor, "default") != nullptr);
        }
        break;
    }
}

} // namespace

// The first byte chooses the route and is not part of the data: below 128 the rest is a frame,
// otherwise a nested buffer. A first byte of 5 leads to ReadFrame, while 130 leads to ReadNested
// with 130 % 7 = 4, the room metadata.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Must come first: with no bytes, data[0] would read past the end and size - 1 would wrap
    // round to the largest size_t.
    if (size == 0)
        return 0;
    // A one-byte input gives an empty span, which still goes through the chosen reader.
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    // Only InvalidMessageException counts as an ordinary rejection. Exceptions of unrelated types
    // from the rules pass through and make libFuzzer report the input.
    try
    {
        if (data[0] < 128)
            ReadFrame(bytes);
        else
            ReadNested(data[0], bytes);
    }
    catch (const InvalidMessageException&)
    {
    }
    return 0;
}
