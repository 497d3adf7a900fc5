// The schema of the room, iso-room, 3D-room, inbox, feed, crew, notification, shop and events
// services and of their records, as the generated binary schema must describe it: slot numbers,
// types, defaults, required marks, enumerations and union member values. The records that the core
// records carry are checked with the core schema.

#include "protocol/Schema.h"
#include "SchemaChecker.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// In these expected texts an enum line gives the base type and the member values, and a table line
// is followed by its slots as number, name and type, with brackets around the element type of a
// vector. A slot number fixes the vtable entry at 4 + 2 * slot. CrewSessionMetadata begins at slot
// 2, so Crew is found at offset 8; renumbering it to 0 would send readers to offset 4.
// CrewPermission has a signed base type and CrewRank an unsigned one. A Rank that was not written
// reads as 0, which is NONE.
constexpr const char* kCrewSchema = R"(
enum fbs.crew.CrewPermission byte: EditInfo 0, Promote 1, Kick 2, Disband 3, CreateRoom 4
enum fbs.crew.CrewRank ubyte: NONE 0, Invited 1, Requested 2, Member 3, Senior 4, Admin 5, Founder 6
table fbs.crew.CrewMember
  0 User fbs.user.User
  1 Rank fbs.crew.CrewRank
table fbs.crew.CrewProfile
  0 Crew fbs.crew.Crew
  1 Description string
  2 Permissions [fbs.crew.CrewPermission]
  3 Rank fbs.crew.CrewRank
  4 CreatedAt long
  5 PendingJoinRequestsCount ushort
table fbs.crew.CrewSessionMetadata
  2 Crew fbs.crew.Crew
  3 Rank fbs.crew.CrewRank
)";

// A union occupies two slots, with its tag just below its value: Event.Content at 5 has its tag at
// 4, and Theme.TypeTheme at 2 has its tag at 1. A member from another namespace gets a prefixed
// name, and its table follows the tag number. The three unions do not share an order: style is 3
// in AnyEvent and AnyEventRoomInfo but 1 in AnyEventTheme, donate is 1 in the first two and 3 in
// the last. A tag taken from one union must not be reused for another. Collectible skips slots 2
// and 7, which belong to no union.
constexpr const char* kEventsSchema = R"(
enum fbs.events.CrewChestCycleState ubyte: Cooldown 0, Active 1, Collect 2
enum fbs.events.CrewChestTierState ubyte: Normal 0, ReadyToClaim 1, Claimed 2
enum fbs.events.LeaderboardType ubyte: User 0, Crew 1, Entry 2
enum fbs.events.TierType ubyte: Participation 0, User 1, Crew 2, Entry 3
union fbs.events.AnyEvent: donate_DonateEvent 1 fbs.events.donate.DonateEvent, prank_PrankEvent 2 fbs.events.prank.PrankEvent, style_StyleEvent 3 fbs.events.style.StyleEvent
union fbs.events.AnyEventRoomInfo: donate_DonateEventRoomInfo 1 fbs.events.donate.DonateEventRoomInfo, prank_PrankEventRoomInfo 2 fbs.events.prank.PrankEventRoomInfo, style_StyleEventRoomInfo 3 fbs.events.style.StyleEventRoomInfo
union fbs.events.AnyEventTheme: style_StyleTheme 1 fbs.events.style.StyleTheme, prank_PrankTheme 2 fbs.events.prank.PrankTheme, donate_DonateTheme 3 fbs.events.donate.DonateTheme
table fbs.events.Collectible
  0 Id string
  1 Name string
  3 Subtitle string
  4 ImageUrl string
  5 OwnedAmount int
  6 ShopAttributes fbs.item.ShopAttributes
  8 PartyTimePct ubyte
  9 PartyTimeDuration ushort
  10 LargeImageUrl string
table fbs.events.CrewChestCycle
  0 Id string
  1 State fbs.events.CrewChestCycleState
  2 EndsIn int
  3 Progress long
  4 Tiers [fbs.events.CrewChestTier]
table fbs.events.CrewChestTier
  0 Rewards [fbs.item.GameItem]
  1 State fbs.events.CrewChestTierState
  2 Requirement long
table fbs.events.Energy
  0 Amount ushort
  1 NextIncrementIn ushort
  2 Max ushort
  3 SecondsPerIncrease ushort
table fbs.events.Event
  0 EventId string
  1 RoomCodename string
  2 Title string
  3 HudImageUrl string
  5 Content union fbs.events.AnyEvent
  6 StartsIn int
  7 EndsIn int
  8 EventWallet fbs.events.EventWallet
  9 PartyTimeSecondsRemaining int
  10 PartyTimeBonus float
  11 Collectibles [fbs.events.Collectible]
  12 LuckyGachaItemIds [string]
  13 Themes [fbs.events.Theme]
  14 ItemCollectionId string
  15 EventItemIds [string]
table fbs.events.EventInfo
  0 Title string
  1 ImageUrl string
  2 Description string
  3 InfoSections [fbs.events.EventInfoSection]
  4 CrewChestCycle fbs.events.CrewChestCycle
  5 CrewChestNextCycleStarted bool
  6 CrewChestAction string
  7 ItemCollection fbs.shop.ItemCollection
  8 LuckyGacha fbs.shop.ShopPageLink
  9 Address fbs.room.RoomAddress
  10 CurrentTickets long
  11 CurrentRank long
  12 CurrentEntryTickets long
  13 CurrentEntryRank long
table fbs.events.EventInfoBox
  0 Text string
  1 ImageUrl string
table fbs.events.EventInfoSection
  0 Title string
  1 Text string
  2 Boxes [fbs.events.EventInfoBox]
  3 Subtitle string
table fbs.events.EventRoomInfo
  0 EventId string
  2 Content union fbs.events.AnyEventRoomInfo
  3 ActionSuccessImageUrl string
  5 Bots [fbs.character.Avatar]
table fbs.events.EventSessionMetadata
  0 Event fbs.events.Event
table fbs.events.EventWallet
  0 LuckyTokens uint
  1 Energy fbs.events.Energy
table fbs.events.ItemBoost
  0 ItemId string
  1 Boost float
table fbs.events.LuckyTokenBoost
  0 Current float
  1 NumIncrements int
  2 IncrementCost int
  3 Increments [float]
  4 MaxIncrements int
table fbs.events.Rank
  0 User fbs.user.User
  1 Crew fbs.crew.Crew
  2 Rank_ long
  3 Tickets long
  4 IconUrl string
  5 EntryOutfit fbs.clothing.ClothingEntityList
table fbs.events.Theme
  0 Title string
  2 TypeTheme union fbs.events.AnyEventTheme
  3 ImageUrl string
  4 Description string
  5 StartsIn int
  6 EndsIn int
  7 FeaturedGachas [fbs.shop.ShopPageLink]
  8 FeaturedItemCollections [fbs.shop.ShopPageLink]
  9 HasParticipationTiers bool
  10 HasUserTiers bool
  11 HasCrewTiers bool
  12 ItemBoosts [fbs.events.ItemBoost]
  13 Ltb fbs.events.LuckyTokenBoost
  14 MaxParticipationTierTickets long
table fbs.events.TierReward
  0 Min uint
  1 Max uint
  2 Rewards [fbs.item.GameItem]
  3 IconUrl string
)";

// DonateEvent and DonateTheme have no slots. Their information is the union tag that selects them,
// 1 in AnyEvent and 3 in AnyEventTheme, so the lines still matter. DonateEventRoomInfo keeps bot
// and order side by side: 0 and 1 for track A, 2 and 3 for track B, 4 and 5 for the bonus. Slot 7
// is skipped, which leaves IndicatorRegularUrl at 8, vtable offset 20. In DonateOrder an unwritten
// ExpiresIn reads as 0, so HasExpiration is needed to tell an order without an expiry from one
// with no time left.
constexpr const char* kEventsDonateSchema = R"(
table fbs.events.donate.DonateEvent
table fbs.events.donate.DonateEventRoomInfo
  0 TrackABot fbs.character.Avatar
  1 TrackANextOrder fbs.events.donate.DonateOrder
  2 TrackBBot fbs.character.Avatar
  3 TrackBNextOrder fbs.events.donate.DonateOrder
  4 BonusBot fbs.character.Avatar
  5 BonusBotNextOrder fbs.events.donate.DonateOrder
  6 ScavengeCooldown ushort
  8 IndicatorRegularUrl string
table fbs.events.donate.DonateOrder
  0 CollectibleId string
  1 Amount ubyte
  2 Tickets uint
  3 LuckyTokens ubyte
  4 Level ubyte
  5 HasExpiration bool
  6 ExpiresIn uint
table fbs.events.donate.DonateTheme
)";

// The prank tables have tag 2 in all three event unions, unlike the donate and style tables, whose
// theme tags differ. PrankEventRoomInfo skips slot 1, so StageTickets sits at slot 2, vtable
// offset 8, and its elements are 16-bit, at most 65535 each. CurrentStreak, CurrentStreakBonus,
// StageIx and NextPrankChance come back under the same names and types in PrankResponse, at other
// slot numbers. A type widened in one place should be widened in the other, or a value that fits
// the reply would no longer fit the record it updates.
constexpr const char* kEventsPrankSchema = R"(
table fbs.events.prank.PrankEvent
  0 CurrentStreak ubyte
  1 CurrentStreakBonus float
  2 StreakBonusActivation ubyte
table fbs.events.prank.PrankEventRoomInfo
  0 PrankCooldown ushort
  2 StageTickets [ushort]
  3 StageIx ubyte
  4 NextPrankChance ubyte
  5 IndicatorRegularUrl string
  6 IndicatorBonusUrl string
  7 IndicatorFinalUrl string
  8 PrankActionImageUrl string
table fbs.events.prank.PrankTheme
)";

// An outfit appears in two shapes here. StyleContestant.Outfit is a ClothingEntityList, a table
// that holds a vector, while StyleTheme.Submission is the vector of ClothingEntity itself. Both
// are stored as offsets but lead to different data, so one cannot stand for the other;
// SubmitOutfitRequest.Outfit uses the vector form too. EntryId is a uint, the same type as
// ChosenEntryId in JudgeContestantsRequest, so an id can be sent back without narrowing. EntryLtb
// reuses fbs.events.LuckyTokenBoost, which means that a slot change in that table reaches themes
// as well as the boost replies. StyleEvent itself carries nothing but its tag.
constexpr const char* kEventsStyleSchema = R"(
table fbs.events.style.StyleContestant
  0 EntryId uint
  1 Outfit fbs.clothing.ClothingEntityList
  2 StartPos fbs.geometry.Vec3
  3 EndPos fbs.geometry.Vec3
table fbs.events.style.StyleEvent
table fbs.events.style.StyleEventRoomInfo
  0 JudgeBot fbs.character.Avatar
  1 EntryBot fbs.character.Avatar
  2 IndicatorJudgeUrl string
  3 IndicatorEntryUrl string
  4 CurrentBaseTickets uint
  5 ComboStreak int
table fbs.events.style.StyleTheme
  0 AvatarBgImageUrl string
  1 HasEntryTiers bool
  2 Submission [fbs.clothing.ClothingEntity]
  3 EntryLtb fbs.events.LuckyTokenBoost
  4 ItemBoostsForJudging bool
)";

// Both records are parts of search replies in the feed service. SearchTagsResponse uses
// SearchTagResult for its Result, Recent and Suggested vectors, so a slot change here alters all
// three. SearchUsersResponse is not built the same way: Result and Recent hold UserStatus, and
// only Suggested holds UserSuggestion, which wraps a UserStatus together with posts. Code that
// handles the three user lists alike has to unwrap the suggestions first. Count is a signed int
// without a listed default, so an unwritten one reads as 0 and cannot be told from a tag with no
// hits.
constexpr const char* kFeedSchema = R"(
table fbs.feed.SearchTagResult
  0 Name string
  1 Count int
  2 ThumbnailUrl string
table fbs.feed.UserSuggestion
  0 User fbs.user.UserStatus
  1 Posts [fbs.feed.Post]
)";

// None is the last member, not the zero one. An AnnouncementBar whose LatestType was never written
// therefore reads as Post, and a writer that means None has to store 3. EndsIn is a NullableInt
// table while StartsIn is a plain int: a null EndsIn can say that there is no end, whereas an
// unwritten StartsIn is just 0. The two tables travel apart, Announcement in the vector of
// GetAnnouncementListResponse and AnnouncementBar in slot 1 of GetTimelineResponse, and both
// depend on the same enum values.
constexpr const char* kFeedAnnouncementsSchema = R"(
enum fbs.feed.announcements.AnnouncementType ubyte: Post 0, Event 1, Contest 2, None 3
table fbs.feed.announcements.Announcement
  0 Type fbs.feed.announcements.AnnouncementType
  1 ContentId string
  2 Title string
  3 ThumbnailUrl string
  4 StartsIn int
  5 EndsIn fbs.misc.NullableInt
  6 IsUnread bool
table fbs.feed.announcements.AnnouncementBar
  0 LatestType fbs.feed.announcements.AnnouncementType
  1 LatestTitle string
  2 UnreadCount int
)";

// FurnitureModifiers.Outfit is deprecated but its line stays, since the slot remains taken:
// UserGrabId is at slot 7, offset 18, and closing the gap would move it to 16. FurnitureDescriptor
// skips 1, 6 and 12, of which 12 is the tag of the Modifier union at 13.
// FurnitureDescriptorModifierNone is a real member with tag 1 and an empty table, not the same as
// tag 0, which means that no union value is set. FurnitureEntity marks Id and DescriptorId as
// required, so the verifier rejects a piece without either. States are key and value pairs, as
// FlatBuffers has no map type.
constexpr const char* kFurnitureSchema = R"(
enum fbs.furniture.CollisionAction byte: Teleport 0, PickupItem 1
enum fbs.furniture.FurnitureDesignAction byte: ChangeState 0, SetTeleportDestination 1, SetSpeed 2, SetCadence 3, SetRebootDelay 4, WriteText 5
enum fbs.furniture.FurnitureType ubyte: Misc 0, Seating 1, Table 2, Exterior 3, Decor 4, Wall 5, WallDecor 6, Block 7, Floor 8, GoldBar 9, Door 10, CrewBanner 11, Portrait 12, Projectile 13, UserGrab 14, Tipjar 15
enum fbs.furniture.FurnitureVWAction ubyte: RollDice 0, UseTeleport 1, UseHeldItem 2, ClaimContents 3, ChangeAppearance 4, OpenDirectory 5, OpenCloset 6, OpenProfile 7, OpenCrew 8, SpinWheel 9
enum fbs.furniture.MovePattern ubyte: NONE 0, BackAndForth 1, CycleStates 2, ResetOnCountdown 3, TimerCountdown 4, FireProjectile 5, StraightLine 6
union fbs.furniture.AnyFurnitureDescriptorModifier: FurnitureDescriptorModifierNone 1, FurnitureDescriptorModifierUserGrab 2, FurnitureDescriptorModifierTipJar 3
table fbs.furniture.FurnitureAction
  0 Vw [fbs.furniture.FurnitureVWAction]
  1 Design [fbs.furniture.FurnitureDesignAction]
  2 Collision [fbs.furniture.CollisionAction]
table fbs.furniture.FurnitureAnchor
  0 Position fbs.geometry.Vec3
  1 AvatarState string
  2 IsoDirection fbs.geometry.IsoDirection
table fbs.furniture.FurnitureDescriptor
  0 Id string
  2 Name string
  3 RenderLayer fbs.room.iso.RenderLayer
  4 Type fbs.furniture.FurnitureType
  5 Walkable bool
  7 States [fbs.furniture.KeyFurnitureStatePair]
  8 Action fbs.furniture.FurnitureAction
  9 ShopAttributes fbs.item.ShopAttributes
  10 MovePattern fbs.furniture.MovePattern
  11 ChildDescriptorId string
  13 Modifier union fbs.furniture.AnyFurnitureDescriptorModifier
table fbs.furniture.FurnitureDescriptorModifierNone
table fbs.furniture.FurnitureDescriptorModifierTipJar
table fbs.furniture.FurnitureDescriptorModifierUserGrab
  0 BackgroundColor fbs.misc.Color
table fbs.furniture.FurnitureEntity
  0 Id string required
  1 DescriptorId string required
  2 DescriptorVersion int
  3 Position fbs.geometry.Vec3
  4 RenderState fbs.entity.RenderState
  5 OwnerId string
  6 OwnerName string
  7 JustAdded bool
  8 Indicator fbs.room.indicator.Indicator
  9 Modifiers fbs.furniture.FurnitureModifiers
  10 AccountBound bool
  11 Metadata fbs.item.ItemMetadata
table fbs.furniture.FurnitureModifiers
  0 TeleportRoomId string
  1 TeleportEntityId string
  2 Speed int
  3 Cadence int
  4 RebootDelay int
  5 Text string
  6 Outfit deprecated
  7 UserGrabId string
table fbs.furniture.FurnitureState
  0 FrontRight fbs.furniture.FurnitureStateAngle
  1 FrontLeft fbs.furniture.FurnitureStateAngle
  2 BackRight fbs.furniture.FurnitureStateAngle
  3 BackLeft fbs.furniture.FurnitureStateAngle
  4 CycleDuration int
  5 Inactive bool
table fbs.furniture.FurnitureStateAngle
  0 MaxBounds fbs.geometry.Vec3
  1 Anchors [fbs.furniture.FurnitureAnchor]
  2 ImageFiles [string]
table fbs.furniture.KeyFurnitureStatePair
  0 Key string
  1 Value fbs.furniture.FurnitureState
)";

// Message skips slots 4, 5, 8 and 9 and Conversation skips 6. No union is declared in this
// namespace, so these gaps are not tags, and the later numbers must not be moved down to fill
// them. Zero members decide what unwritten values read as: a conversation is a Group, a message is
// Text, a tip is for a User and a trader's state is NONE. The three counters in
// InboxSessionMetadata are ubyte and hold at most 255, whereas Conversation.UnreadCount is an int,
// so a sum over conversations may not fit the session counter.
constexpr const char* kInboxSchema = R"(
enum fbs.inbox.ConversationType byte: Group 0, Support 1, Crew 2, CrewInvite 3, Direct 4
enum fbs.inbox.MessageType byte: Text 0, Trade 1, Image 2, ConversationUpdated 3, Url 4, Gift 5, Tip 6, RoomInvite 7
enum fbs.inbox.TipType ubyte: User 0, TipJar 1
enum fbs.inbox.TradeChangeType ubyte: Add 0, Remove 1
enum fbs.inbox.TraderState ubyte: NONE 0, Locked 1, Accepted 2, Collected 3
table fbs.inbox.Conversation
  0 Id string
  1 Type fbs.inbox.ConversationType
  2 DidJoin bool
  3 HasActiveTrade bool
  4 UnreadCount int
  5 RecentMembers [fbs.user.User]
  7 LastMessage fbs.inbox.Message
  8 Muted bool
  9 MemberIds [string]
  10 Name string
  11 Crew fbs.crew.Crew
  12 OwnerId string
  13 AdminIds [string]
table fbs.inbox.Gift
  0 Id string
  1 Sender fbs.user.User
  2 Title string
  3 IconUrl string
  4 Subtitle string
  5 HasExpiration bool
  6 ExpiresIn int
  7 Redeemed bool
  8 Rewards [fbs.item.GameItem]
table fbs.inbox.InboxSessionMetadata
  0 NumUnreadConversations ubyte
  1 NumUnreadUnjoinedConversations ubyte
  2 NumUnopenedGifts ubyte
table fbs.inbox.Message
  0 Id string
  1 Content string
  2 SenderId string
  3 Type fbs.inbox.MessageType
  6 Caption string
  7 Url string
  10 WhisperRoomName string
  11 TradeChanges [fbs.inbox.TradeChange]
  12 Tip fbs.inbox.Tip
  13 RoomInfo fbs.room.RoomInfo
table fbs.inbox.Tip
  0 Item fbs.item.GameItem
  1 IsAnonymous bool
  2 CustomMessage string
  3 Type fbs.inbox.TipType
table fbs.inbox.Trade
  0 TraderOneId string
  1 TraderTwoId string
  2 TraderOneOffers [fbs.item.GameItem]
  3 TraderTwoOffers [fbs.item.GameItem]
  4 TraderOneState fbs.inbox.TraderState
  5 TraderTwoState fbs.inbox.TraderState
table fbs.inbox.TradeChange
  0 Type fbs.inbox.TradeChangeType
  1 Item fbs.item.GameItem
)";

// Request and reply tags agree only up to 12. NewJoinRequestEvent takes server tag 13, so
// GetCrewProfileRequest 13 pairs with GetCrewProfileResponse 14, and after CrewUpdatedEvent at 15
// the invite requests 14 and 15 pair with 16 and 17. A reply must therefore be looked up by member
// and not by equal number. ClientContent.Content is required and ServerContent.Content is not, so
// only a client message without content fails verification on that ground. CreateCrewRequest and
// UpdateCrewRequest have the same four slots in the same order, with Name and Flag required in
// both.
constexpr const char* kSocketCrewSchema = R"(
union fbs.networking.socket.crew.AnyClientContent: CreateCrewRequest 1, DisbandCrewRequest 2, FindCrewsRequest 3, GetCrewMembersRequest 4, GetCrewActivitiesRequest 5, GetCrewRoomsRequest 6, JoinCrewRequest 7, QuitCrewRequest 8, SendCrewInvitationRequest 9, SetMemberStatusRequest 10, UpdateCrewRequest 11, GetJoinRequestsRequest 12, GetCrewProfileRequest 13, GetCrewInvitesRequest 14, CancelCrewInviteRequest 15
union fbs.networking.socket.crew.AnyServerContent: CreateCrewResponse 1, DisbandCrewResponse 2, FindCrewsResponse 3, GetCrewMembersResponse 4, GetCrewActivitiesResponse 5, GetCrewRoomsResponse 6, JoinCrewResponse 7, QuitCrewResponse 8, SendCrewInvitationResponse 9, SetMemberStatusResponse 10, UpdateCrewResponse 11, GetJoinRequestsResponse 12, NewJoinRequestEvent 13, GetCrewProfileResponse 14, CrewUpdatedEvent 15, GetCrewInvitesResponse 16, CancelCrewInviteResponse 17
table fbs.networking.socket.crew.CancelCrewInviteRequest
  0 UserId string required
  1 CrewId string required
table fbs.networking.socket.crew.CancelCrewInviteResponse
table fbs.networking.socket.crew.ClientContent
  1 Content union fbs.networking.socket.crew.AnyClientContent required
table fbs.networking.socket.crew.CreateCrewRequest
  0 Name string required
  1 Flag fbs.crew.CrewFlag required
  2 Description string
  3 Open bool
table fbs.networking.socket.crew.CreateCrewResponse
  0 Crew fbs.crew.Crew
  1 Wallet fbs.user.Wallet
table fbs.networking.socket.crew.CrewUpdatedEvent
  0 Crew fbs.crew.Crew
  1 Rank fbs.crew.CrewRank
table fbs.networking.socket.crew.DisbandCrewRequest
table fbs.networking.socket.crew.DisbandCrewResponse
table fbs.networking.socket.crew.FindCrewsRequest
  0 Name string
table fbs.networking.socket.crew.FindCrewsResponse
  0 CrewProfiles [fbs.crew.CrewProfile]
table fbs.networking.socket.crew.GetCrewActivitiesRequest
table fbs.networking.socket.crew.GetCrewActivitiesResponse
table fbs.networking.socket.crew.GetCrewInvitesRequest
  0 CrewId string required
  1 LastInviteeId string
table fbs.networking.socket.crew.GetCrewInvitesResponse
  0 Invitees [fbs.user.User]
table fbs.networking.socket.crew.GetCrewMembersRequest
  0 CrewId string
  1 Page uint
table fbs.networking.socket.crew.GetCrewMembersResponse
  0 Members [fbs.crew.CrewMember]
table fbs.networking.socket.crew.GetCrewProfileRequest
  0 CrewId string
table fbs.networking.socket.crew.GetCrewProfileResponse
  0 CrewProfile fbs.crew.CrewProfile
table fbs.networking.socket.crew.GetCrewRoomsRequest
table fbs.networking.socket.crew.GetCrewRoomsResponse
table fbs.networking.socket.crew.GetJoinRequestsRequest
  0 Page uint
table fbs.networking.socket.crew.GetJoinRequestsResponse
  0 Users [fbs.user.User]
table fbs.networking.socket.crew.JoinCrewRequest
  0 Id string required
table fbs.networking.socket.crew.JoinCrewResponse
  0 Crew fbs.crew.Crew
table fbs.networking.socket.crew.NewJoinRequestEvent
table fbs.networking.socket.crew.QuitCrewRequest
table fbs.networking.socket.crew.QuitCrewResponse
  0 IsLastAdmin bool
table fbs.networking.socket.crew.SendCrewInvitationRequest
  0 UserId string required
table fbs.networking.socket.crew.SendCrewInvitationResponse
table fbs.networking.socket.crew.ServerContent
  1 Content union fbs.networking.socket.crew.AnyServerContent
table fbs.networking.socket.crew.SetMemberStatusRequest
  0 UserId string required
  1 Rank fbs.crew.CrewRank
table fbs.networking.socket.crew.SetMemberStatusResponse
table fbs.networking.socket.crew.UpdateCrewRequest
  0 Name string required
  1 Flag fbs.crew.CrewFlag required
  2 Description string
  3 Open bool
table fbs.networking.socket.crew.UpdateCrewResponse
)";

// Client tags jump from 15 to 100, while server tags run on from 1 to 27, so the later pairs are
// far apart: GetLeaderboardRequestV2 is 102 and its response 22, GetLocalRanksRequest is 106 and
// its response 27. Even before the jump, PartyTimeStartedEvent at 9 shifts style, prank and donate
// replies by one. Tags stay within the 255 of a one-byte union type. The slotless leaderboard and
// tier reward messages keep their old numbers beside the V2 ones. Both spellings ThemeIx and
// ThemeIdx occur and are part of the expected names. PartyTimeStartedEvent starts at slot 1.
constexpr const char* kSocketEventsSchema = R"(
union fbs.networking.socket.events.AnyClientContent: GetEventInfoRequest 1, GetEventRoomInfoRequest 2, IncrementLuckyTokenBoostRequest 3, GetTierRewardsRequest 4, RefillEnergyRequest 5, ClaimCrewChestCycleTierRequest 6, GetLeaderboardRequest 7, StartPartyTimeRequest 8, style_SubmitOutfitRequest 9 fbs.networking.socket.events.style.SubmitOutfitRequest, style_GetContestantsRequest 10 fbs.networking.socket.events.style.GetContestantsRequest, style_JudgeContestantsRequest 11 fbs.networking.socket.events.style.JudgeContestantsRequest, style_IncrementEntryLuckyTokenBoostRequest 12 fbs.networking.socket.events.style.IncrementEntryLuckyTokenBoostRequest, prank_PrankRequest 13 fbs.networking.socket.events.prank.PrankRequest, donate_DonateRequest 14 fbs.networking.socket.events.donate.DonateRequest, donate_ScavengeRequest 15 fbs.networking.socket.events.donate.ScavengeRequest, GetCrewRecentEventPerformanceRequest 100, GetCrewEventDetailsRequest 101, GetLeaderboardRequestV2 102, GetTierRewardsRequestV2 103, ootd_GetOOTDInfoRequest 104 fbs.networking.socket.events.ootd.GetOOTDInfoRequest, ootd_SubmitOOTDRequest 105 fbs.networking.socket.events.ootd.SubmitOOTDRequest, GetLocalRanksRequest 106
union fbs.networking.socket.events.AnyServerContent: GetEventInfoResponse 1, GetEventRoomInfoResponse 2, IncrementLuckyTokenBoostResponse 3, GetTierRewardsResponse 4, RefillEnergyResponse 5, ClaimCrewChestCycleTierResponse 6, GetLeaderboardResponse 7, StartPartyTimeResponse 8, PartyTimeStartedEvent 9, style_SubmitOutfitResponse 10 fbs.networking.socket.events.style.SubmitOutfitResponse, style_GetContestantsResponse 11 fbs.networking.socket.events.style.GetContestantsResponse, style_JudgeContestantsResponse 12 fbs.networking.socket.events.style.JudgeContestantsResponse, style_IncrementEntryLuckyTokenBoostResponse 13 fbs.networking.socket.events.style.IncrementEntryLuckyTokenBoostResponse, prank_PrankResponse 14 fbs.networking.socket.events.prank.PrankResponse, donate_DonateResponse 15 fbs.networking.socket.events.donate.DonateResponse, donate_ScavengeResponse 16 fbs.networking.socket.events.donate.ScavengeResponse, ReceivedEventRewardsEvent 17, EventUpdatedEvent 18, ShowCountdownPartyTimePopupEvent 19, GetCrewRecentEventPerformanceResponse 20, GetCrewEventDetailsResponse 21, GetLeaderboardResponseV2 22, GetTierRewardsResponseV2 23, EventItemIdsUpdatedEvent 24, ootd_GetOOTDInfoResponse 25 fbs.networking.socket.events.ootd.GetOOTDInfoResponse, ootd_SubmitOOTDResponse 26 fbs.networking.socket.events.ootd.SubmitOOTDResponse, GetLocalRanksResponse 27
table fbs.networking.socket.events.ClaimCrewChestCycleTierRequest
  0 EventId string required
  1 CrewChestCycleId string required
  2 TierIx ubyte
table fbs.networking.socket.events.ClaimCrewChestCycleTierResponse
  0 Rewards [fbs.item.GameItem]
table fbs.networking.socket.events.ClientContent
  1 Content union fbs.networking.socket.events.AnyClientContent required
table fbs.networking.socket.events.CrewEventResult
  0 EventId string
  1 ThemeIx ubyte
  2 EventTitle string
  3 EventEndsIn int
  4 Rank uint
  5 Tickets ulong
  6 IconUrl string
table fbs.networking.socket.events.EventItemIdsUpdatedEvent
  0 EventItemIds [string]
table fbs.networking.socket.events.EventUpdatedEvent
  0 Event fbs.events.Event
table fbs.networking.socket.events.GetCrewEventDetailsRequest
  0 CrewId string required
  1 EventId string required
  2 ThemeIx ubyte
  3 LastMemberId string
table fbs.networking.socket.events.GetCrewEventDetailsResponse
  0 EventTitle string
  1 EventStartsIn int
  2 EventEndsIn int
  3 EventBannerUrl string
  6 ThemeBannerUrl string
  7 Members [fbs.user.User]
  8 Tickets [ulong]
table fbs.networking.socket.events.GetCrewRecentEventPerformanceRequest
  0 CrewId string required
table fbs.networking.socket.events.GetCrewRecentEventPerformanceResponse
  0 Results [fbs.networking.socket.events.CrewEventResult]
table fbs.networking.socket.events.GetEventInfoRequest
  0 EventId string required
table fbs.networking.socket.events.GetEventInfoResponse
  0 EventInfo fbs.events.EventInfo
table fbs.networking.socket.events.GetEventRoomInfoRequest
  0 CodeName string required
table fbs.networking.socket.events.GetEventRoomInfoResponse
  0 EventRoomInfo fbs.events.EventRoomInfo
table fbs.networking.socket.events.GetLeaderboardRequest
table fbs.networking.socket.events.GetLeaderboardRequestV2
  0 EventId string required
  1 ThemeIdx ubyte
  2 Page ushort
  3 Type fbs.events.LeaderboardType
table fbs.networking.socket.events.GetLeaderboardResponse
table fbs.networking.socket.events.GetLeaderboardResponseV2
  0 Ranks [fbs.events.Rank]
  1 LocalRank fbs.events.Rank
  2 LocalTicketsToNextRank ulong
table fbs.networking.socket.events.GetLocalRanksRequest
  0 EventId string required
  1 ThemeIdx ubyte
table fbs.networking.socket.events.GetLocalRanksResponse
  0 User fbs.events.Rank
  1 Crew fbs.events.Rank
  2 Entry fbs.events.Rank
table fbs.networking.socket.events.GetTierRewardsRequest
table fbs.networking.socket.events.GetTierRewardsRequestV2
  0 EventId string required
  1 ThemeIx ubyte
  2 TierType fbs.events.TierType
table fbs.networking.socket.events.GetTierRewardsResponse
table fbs.networking.socket.events.GetTierRewardsResponseV2
  0 Rank ulong
  1 Rewards [fbs.events.TierReward]
  2 TicketsToNext ulong
  3 Tickets ulong
table fbs.networking.socket.events.IncrementLuckyTokenBoostRequest
  0 EventId string required
  1 ThemeIx ubyte
  2 NumIncrements ubyte
table fbs.networking.socket.events.IncrementLuckyTokenBoostResponse
  0 Ltb fbs.events.LuckyTokenBoost
  1 EventWallet fbs.events.EventWallet
table fbs.networking.socket.events.PartyTimeStartedEvent
  1 PartyTimePct float
  2 PartyTimeDuration int
table fbs.networking.socket.events.ReceivedEventRewardsEvent
  0 Title string
  1 ParticipationTickets fbs.misc.NullableInt
  2 Rewards [fbs.item.GameItem]
table fbs.networking.socket.events.RefillEnergyRequest
  0 EventId string required
  1 CollectibleId string required
table fbs.networking.socket.events.RefillEnergyResponse
  0 Energy fbs.events.Energy
table fbs.networking.socket.events.ServerContent
  1 Content union fbs.networking.socket.events.AnyServerContent
table fbs.networking.socket.events.ShowCountdownPartyTimePopupEvent
table fbs.networking.socket.events.StartPartyTimeRequest
  0 EventId string required
  1 CollectibleId string required
table fbs.networking.socket.events.StartPartyTimeResponse
)";

// DonateTrack has no neutral member: a request that leaves Track unwritten reads as TrackA,
// whereas an unwritten HelperType reads as NONE. Only string slots carry the required mark,
// because FlatBuffers allows it for offsets and not for scalars or enums. DonateHelperType lists
// the same members as PrankHelperType but is a type of its own, so a member added to one does not
// appear in the other. EventWallet is slot 6 in DonateResponse and slot 1 in ScavengeResponse; a
// slot check written for one reply cannot be reused for the other by number.
constexpr const char* kSocketEventsDonateSchema = R"(
enum fbs.networking.socket.events.donate.DonateHelperType ubyte: NONE 0, SuccessHelper 1, TicketHelper 2
enum fbs.networking.socket.events.donate.DonateTrack ubyte: TrackA 0, TrackB 1, BonusTrack 2
table fbs.networking.socket.events.donate.DonateRequest
  0 EventId string required
  1 Track fbs.networking.socket.events.donate.DonateTrack
  2 HelperType fbs.networking.socket.events.donate.DonateHelperType
table fbs.networking.socket.events.donate.DonateResponse
  0 ActionRewards [fbs.item.GameItem]
  1 TicketsWon long
  2 Tickets long
  3 RanksAdvanced int
  4 Rank int
  5 NextOrder fbs.events.donate.DonateOrder
  6 EventWallet fbs.events.EventWallet
  7 BonusBot fbs.character.Avatar
  8 BonusBotNextOrder fbs.events.donate.DonateOrder
  9 NextBot fbs.character.Avatar
table fbs.networking.socket.events.donate.ScavengeRequest
  0 EventId string required
  1 UserId string required
table fbs.networking.socket.events.donate.ScavengeResponse
  0 Rewards [fbs.item.GameItem]
  1 EventWallet fbs.events.EventWallet
)";

// These four messages have no slots, so what reaches the other side is the tag alone. The requests
// hold client tags 104 and 105 in the events service and the responses hold server tags 25 and 26.
// The tables need to exist even when empty, since a union member must name a table and the value
// stored beside the tag is an offset to one. Should a slot be added to the schema, its line
// belongs under the table here, starting with the slot number.
constexpr const char* kSocketEventsOotdSchema = R"(
table fbs.networking.socket.events.ootd.GetOOTDInfoRequest
table fbs.networking.socket.events.ootd.GetOOTDInfoResponse
table fbs.networking.socket.events.ootd.SubmitOOTDRequest
table fbs.networking.socket.events.ootd.SubmitOOTDResponse
)";

// The request has client tag 13 in the events service and the response has server tag 14. EventId
// and UserId are both required, so a buffer that lacks one fails verification, though an empty
// string would pass, as the mark concerns presence and not content. Success is a bool with default
// false: by default the builder leaves out a false value, and a failed prank then reads as false
// from an absent slot. Testing for slot presence would thus say nothing about the outcome. Tickets
// are 64-bit here, while Rank and RanksAdvanced are plain signed ints.
constexpr const char* kSocketEventsPrankSchema = R"(
enum fbs.networking.socket.events.prank.PrankHelperType ubyte: NONE 0, SuccessHelper 1, TicketHelper 2
table fbs.networking.socket.events.prank.PrankRequest
  0 EventId string required
  1 UserId string required
  2 HelperType fbs.networking.socket.events.prank.PrankHelperType
table fbs.networking.socket.events.prank.PrankResponse
  0 Success bool
  1 ActionRewards [fbs.item.GameItem]
  2 StageIx ubyte
  3 TicketsWon long
  4 Tickets long
  5 RanksAdvanced int
  6 Rank int
  7 NextPrankChance ubyte
  8 CurrentStreak ubyte
  9 CurrentStreakBonus float
  10 EventWallet fbs.events.EventWallet
)";

// ChosenEntryId carries no required mark because it is a scalar, so a request that omits it reads
// as entry 0 and still verifies. Outfit in SubmitOutfitRequest is a vector and is required, yet an
// empty vector satisfies the mark. The entry boost request and response repeat the slots of
// IncrementLuckyTokenBoostRequest and its response one for one, but they are separate tables under
// separate tags, 12 and 13 against 3 and 3. The contestants sit at slots 0 and 1 in
// GetContestantsResponse and at 10 and 11 in JudgeContestantsResponse, with the same table type.
constexpr const char* kSocketEventsStyleSchema = R"(
table fbs.networking.socket.events.style.GetContestantsRequest
  0 EventId string required
table fbs.networking.socket.events.style.GetContestantsResponse
  0 ContestantA fbs.events.style.StyleContestant
  1 ContestantB fbs.events.style.StyleContestant
table fbs.networking.socket.events.style.IncrementEntryLuckyTokenBoostRequest
  0 EventId string required
  1 ThemeIx ubyte
  2 NumIncrements ubyte
table fbs.networking.socket.events.style.IncrementEntryLuckyTokenBoostResponse
  0 Ltb fbs.events.LuckyTokenBoost
  1 EventWallet fbs.events.EventWallet
table fbs.networking.socket.events.style.JudgeContestantsRequest
  0 EventId string required
  1 ChosenEntryId uint
  2 UseMagicGlasses bool
table fbs.networking.socket.events.style.JudgeContestantsResponse
  0 PreviousUsernameA string
  1 PreviousPctA int
  2 PreviousUsernameB string
  3 PreviousPctB int
  4 TicketsWon long
  5 Tickets long
  6 RanksAdvanced int
  7 Rank int
  8 Combo int
  9 ActionRewards [fbs.item.GameItem]
  10 ContestantA fbs.events.style.StyleContestant
  11 ContestantB fbs.events.style.StyleContestant
  12 ContestantAIsWinner bool
  13 EventWallet fbs.events.EventWallet
  14 CurrentBaseTickets uint
table fbs.networking.socket.events.style.SubmitOutfitRequest
  0 EventId string required
  1 ThemeIx ubyte
  2 Outfit [fbs.clothing.ClothingEntity] required
table fbs.networking.socket.events.style.SubmitOutfitResponse
)";

// The distance between request and reply tags changes along the unions. Tags 1 to 15 are equal,
// then UserFollowedEvent at 16 shifts SearchRooms to 16 against 17, UserRequestedFollowEvent at 27
// makes PromotePost 26 against 28, and NewFeedNotificationEvent at 31 makes CreateUploadLinks 29
// against 32. CreatePostRequestV2 takes client tag 30 without a V2 response on the server side, so
// the distance falls back to two: UpdatePost is 31 against 33. Inserting a member anywhere but at
// the end would change the numbers after it. ClientContent.Content is required here.
constexpr const char* kSocketFeedSchema = R"(
enum fbs.networking.socket.feed.FeedNotificationType byte: PostLike 0, PostMention 1, PostFeatured 2, Comment 3, CommentLike 4, CommentMention 5, Repost 6
enum fbs.networking.socket.feed.FollowOutcomeType byte: Success 0, SuccessWithFriendship 1, FollowLimitReached 2, Blocked 3, FollowRequestSent 4
union fbs.networking.socket.feed.AnyClientContent: GetTimelineRequest 1, GetCommentsRequest 2, GetPostsRequest 3, CreateCommentRequest 4, CreatePostRequest 5, DeletePostRequest 6, DeleteCommentRequest 7, LikePostRequest 8, LikeCommentRequest 9, FollowUserRequest 10, GetFollowsRequest 11, GetActiveRoomsRequest 12, GetBatchFollowRequest 13, GetFriendsRequest 14, GetPostRequest 15, SearchRoomsRequest 16, SearchUsersRequest 17, SearchTagsRequest 18, UploadMediaRequest 19, GetExplorePostsRequest 20, CreateRepostRequest 21, GetTaggedPostsRequest 22, ReportFeedContentRequest 23, RespondToFollowRequestRequest 24, GetFollowRequestsRequest 25, PromotePostRequest 26, GetLikesRequest 27, GetRepostsRequest 28, CreateUploadLinksRequest 29, CreatePostRequestV2 30, UpdatePostRequest 31, GetDesignContestRequest 32, GetContestSubmissionsRequest 33, GetAnnouncementListRequest 34
union fbs.networking.socket.feed.AnyServerContent: GetTimelineResponse 1, GetCommentsResponse 2, GetPostsResponse 3, CreateCommentResponse 4, CreatePostResponse 5, DeletePostResponse 6, DeleteCommentResponse 7, LikePostResponse 8, LikeCommentResponse 9, FollowUserResponse 10, GetFollowsResponse 11, GetActiveRoomsResponse 12, GetBatchFollowResponse 13, GetFriendsResponse 14, GetPostResponse 15, UserFollowedEvent 16, SearchRoomsResponse 17, SearchUsersResponse 18, SearchTagsResponse 19, UploadMediaResponse 20, GetExplorePostsResponse 21, CreateRepostResponse 22, GetTaggedPostsResponse 23, ReportFeedContentResponse 24, RespondToFollowRequestResponse 25, GetFollowRequestsResponse 26, UserRequestedFollowEvent 27, PromotePostResponse 28, GetLikesResponse 29, GetRepostsResponse 30, NewFeedNotificationEvent 31, CreateUploadLinksResponse 32, UpdatePostResponse 33, GetDesignContestResponse 34, GetContestSubmissionsResponse 35, GetAnnouncementListResponse 36
table fbs.networking.socket.feed.ClientContent
  1 Content union fbs.networking.socket.feed.AnyClientContent required
table fbs.networking.socket.feed.CreateCommentRequest
  0 PostId string required
  1 Content string required
table fbs.networking.socket.feed.CreateCommentResponse
  0 Comment fbs.feed.Comment
table fbs.networking.socket.feed.CreatePostRequest
table fbs.networking.socket.feed.CreatePostRequestV2
  0 Type fbs.feed.PostType
  1 Caption string
  2 FileKeys [string]
  3 BgColor int
  4 RoomId string
  5 RoomCodeName string
  6 Clothes fbs.clothing.ClothingEntityList
  7 Pose fbs.user.Pose
  8 ContestId string
  9 VisibleUserIds [string]
  10 Pet fbs.pet.PetEntity
table fbs.networking.socket.feed.CreatePostResponse
  0 Post fbs.feed.Post
table fbs.networking.socket.feed.CreateRepostRequest
table fbs.networking.socket.feed.CreateRepostResponse
table fbs.networking.socket.feed.CreateUploadLinksRequest
  0 Requests [fbs.networking.socket.feed.UploadLinkRequest] required
table fbs.networking.socket.feed.CreateUploadLinksResponse
  0 Links [fbs.networking.socket.feed.UploadLink]
table fbs.networking.socket.feed.DeleteCommentRequest
  0 CommentId string required
  1 PostId string required
table fbs.networking.socket.feed.DeleteCommentResponse
table fbs.networking.socket.feed.DeletePostRequest
  0 PostId string required
table fbs.networking.socket.feed.DeletePostResponse
table fbs.networking.socket.feed.FollowUserRequest
  0 UserId string required
  1 Follow bool
table fbs.networking.socket.feed.FollowUserResponse
  0 Outcome fbs.networking.socket.feed.FollowOutcomeType
table fbs.networking.socket.feed.GetActiveRoomsRequest
table fbs.networking.socket.feed.GetActiveRoomsResponse
table fbs.networking.socket.feed.GetAnnouncementListRequest
table fbs.networking.socket.feed.GetAnnouncementListResponse
  0 AnnouncementList [fbs.feed.announcements.Announcement]
table fbs.networking.socket.feed.GetBatchFollowRequest
table fbs.networking.socket.feed.GetBatchFollowResponse
table fbs.networking.socket.feed.GetCommentsRequest
  0 PostId string required
  1 LastCommentId string
table fbs.networking.socket.feed.GetCommentsResponse
  0 Comments [fbs.feed.Comment]
  1 Members [fbs.user.User]
table fbs.networking.socket.feed.GetContestSubmissionsRequest
table fbs.networking.socket.feed.GetContestSubmissionsResponse
table fbs.networking.socket.feed.GetDesignContestRequest
table fbs.networking.socket.feed.GetDesignContestResponse
table fbs.networking.socket.feed.GetExplorePostsRequest
table fbs.networking.socket.feed.GetExplorePostsResponse
table fbs.networking.socket.feed.GetFollowRequestsRequest
  0 LastUserId string
  1 ToOthers bool
table fbs.networking.socket.feed.GetFollowRequestsResponse
  0 Users [fbs.user.User]
table fbs.networking.socket.feed.GetFollowsRequest
  0 UserId string required
  1 LastUserId string
  2 IsFollowers bool
table fbs.networking.socket.feed.GetFollowsResponse
  0 Follows [fbs.user.UserStatus]
table fbs.networking.socket.feed.GetFriendsRequest
  0 UserId string required
  1 Page ubyte
table fbs.networking.socket.feed.GetFriendsResponse
  0 Friends [fbs.user.UserStatus]
table fbs.networking.socket.feed.GetLikesRequest
  0 PostId string required
  1 CommentId string
  2 LastUserId string
table fbs.networking.socket.feed.GetLikesResponse
  0 Likers [fbs.user.UserStatus]
table fbs.networking.socket.feed.GetPostRequest
  0 PostId string required
table fbs.networking.socket.feed.GetPostResponse
  0 Post fbs.feed.Post
table fbs.networking.socket.feed.GetPostsRequest
  0 UserId string required
  1 LastPostId string
table fbs.networking.socket.feed.GetPostsResponse
  0 Posts [fbs.feed.Post]
table fbs.networking.socket.feed.GetRepostsRequest
table fbs.networking.socket.feed.GetRepostsResponse
table fbs.networking.socket.feed.GetTaggedPostsRequest
  0 Tag string required
  1 Page int
table fbs.networking.socket.feed.GetTaggedPostsResponse
  0 TopPosts [fbs.feed.Post]
  1 RecentPosts [fbs.feed.Post]
  2 TagBannedReason string
table fbs.networking.socket.feed.GetTimelineRequest
  0 LastPostId string
  1 Page int
table fbs.networking.socket.feed.GetTimelineResponse
  0 Posts [fbs.feed.Post]
  1 AnnouncementBar fbs.feed.announcements.AnnouncementBar
table fbs.networking.socket.feed.LikeCommentRequest
  0 PostId string required
  1 CommentId string required
  2 Liked bool
table fbs.networking.socket.feed.LikeCommentResponse
table fbs.networking.socket.feed.LikePostRequest
  0 PostId string required
  1 Liked bool
table fbs.networking.socket.feed.LikePostResponse
table fbs.networking.socket.feed.NewFeedNotificationEvent
  0 Type fbs.networking.socket.feed.FeedNotificationType
  1 Sender fbs.user.User
  2 Post fbs.feed.Post
  3 Comment fbs.feed.Comment
  4 Toast bool
table fbs.networking.socket.feed.PostEdit
  0 Caption string
  1 BgColor int
  2 Pose fbs.user.Pose
table fbs.networking.socket.feed.PromotePostRequest
  0 PostId string required
  1 Promote bool
table fbs.networking.socket.feed.PromotePostResponse
table fbs.networking.socket.feed.ReportFeedContentRequest
table fbs.networking.socket.feed.ReportFeedContentResponse
table fbs.networking.socket.feed.RespondToFollowRequestRequest
  0 UserId string required
  1 Accept bool
table fbs.networking.socket.feed.RespondToFollowRequestResponse
table fbs.networking.socket.feed.SearchRoomsRequest
table fbs.networking.socket.feed.SearchRoomsResponse
table fbs.networking.socket.feed.SearchTagsRequest
  0 Text string
  1 ForRoom bool
  2 Page int
table fbs.networking.socket.feed.SearchTagsResponse
  0 Result [fbs.feed.SearchTagResult]
  1 Recent [fbs.feed.SearchTagResult]
  2 Suggested [fbs.feed.SearchTagResult]
table fbs.networking.socket.feed.SearchUsersRequest
  0 Text string
  1 Page int
table fbs.networking.socket.feed.SearchUsersResponse
  0 Result [fbs.user.UserStatus]
  1 Recent [fbs.user.UserStatus]
  2 Suggested [fbs.feed.UserSuggestion]
table fbs.networking.socket.feed.ServerContent
  1 Content union fbs.networking.socket.feed.AnyServerContent
table fbs.networking.socket.feed.UpdatePostRequest
  0 PostId string required
  1 HideComments bool
  2 Edit fbs.networking.socket.feed.PostEdit
table fbs.networking.socket.feed.UpdatePostResponse
  0 Post fbs.feed.Post
table fbs.networking.socket.feed.UploadLink
  0 Url string
  1 FileKey string
  2 ThumbnailUrl string
table fbs.networking.socket.feed.UploadLinkRequest
  0 MediaSize uint
  1 MediaType string required
  2 ThumbnailSize uint
  3 Context string
table fbs.networking.socket.feed.UploadMediaRequest
table fbs.networking.socket.feed.UploadMediaResponse
table fbs.networking.socket.feed.UserFollowedEvent
  0 Follower fbs.user.User
  1 IsMutualFollow bool
  2 Toast bool
table fbs.networking.socket.feed.UserRequestedFollowEvent
)";

// TypingIndicatorEvent is a member of both unions, with tag 10 in each, so one table serves both
// directions and its required strings bind both senders. Tags agree up to 19. The client then has
// two V2 requests, at 20 and 22, and the server two gift events, at 20 and 21, so MarkAllRead and
// BatchDelete meet again at 23 and 24, while the push token pair is 25 against 27.
// TradeUpdateEventV2 embeds a whole NewMessageEventV2, which skips slot 2 without any union.
// ClientContent.Content has no required mark, unlike in the crew, events and feed services.
constexpr const char* kSocketInboxSchema = R"(
enum fbs.networking.socket.inbox.ConversationFilterType ubyte: AllJoined 0, Unjoined 1, Trades 2, Groups 3
union fbs.networking.socket.inbox.AnyClientContent: ConversationUpdateRequest 1, GetConversationsRequest 2, GetMessagesRequest 3, SendMessageRequest 4, CreateConversationRequest 5, DeleteConversationRequest 6, FindConversationRequest 7, GetConversationRequest 8, LeaveConversationRequest 9, TypingIndicatorEvent 10, JoinConversationRequest 11, GetTradeRequest 12, SetTradeOfferRequest 13, SetTraderStateRequest 14, StartTradeRequest 15, CancelTradeRequest 16, ClearGiftRequest 17, GetGiftsRequest 18, RedeemGiftRequest 19, GetGiftsRequestV2 20, SearchConversationsRequest 21, GetConversationsRequestV2 22, MarkAllReadRequest 23, BatchDeleteConversationsRequest 24, SetPushTokenRequestV2 25
union fbs.networking.socket.inbox.AnyServerContent: ConversationUpdateResponse 1, GetConversationsResponse 2, GetMessagesResponse 3, SendMessageResponse 4, CreateConversationResponse 5, DeleteConversationResponse 6, FindConversationResponse 7, GetConversationResponse 8, LeaveConversationResponse 9, TypingIndicatorEvent 10, JoinConversationResponse 11, GetTradeResponse 12, SetTradeOfferResponse 13, SetTraderStateResponse 14, StartTradeResponse 15, CancelTradeResponse 16, ClearGiftResponse 17, GetGiftsResponse 18, RedeemGiftResponse 19, GiftsExpiringEvent 20, NewGiftsEvent 21, SearchConversationsResponse 22, MarkAllReadResponse 23, BatchDeleteConversationsResponse 24, NewMessageEventV2 25, TradeUpdateEventV2 26, SetPushTokenResponseV2 27
table fbs.networking.socket.inbox.BatchDeleteConversationsRequest
table fbs.networking.socket.inbox.BatchDeleteConversationsResponse
table fbs.networking.socket.inbox.CancelTradeRequest
  0 PartnerId string required
table fbs.networking.socket.inbox.CancelTradeResponse
table fbs.networking.socket.inbox.ClearGiftRequest
table fbs.networking.socket.inbox.ClearGiftResponse
table fbs.networking.socket.inbox.ClientContent
  1 Content union fbs.networking.socket.inbox.AnyClientContent
table fbs.networking.socket.inbox.ConversationUpdateRequest
  0 ConversationId string required
  1 Mute bool
  2 Name string
  3 AddedMemberIds [string]
  4 RemovedMemberIds [string]
  5 PromotedAdminIds [string]
  6 DemotedMemberIds [string]
table fbs.networking.socket.inbox.ConversationUpdateResponse
  0 Conversation fbs.inbox.Conversation
table fbs.networking.socket.inbox.CreateConversationRequest
  0 MemberIds [string] required
  1 MessageType fbs.inbox.MessageType
  2 MessageContent string
table fbs.networking.socket.inbox.CreateConversationResponse
  0 Conversation fbs.inbox.Conversation
table fbs.networking.socket.inbox.DeleteConversationRequest
  0 ConversationId string required
table fbs.networking.socket.inbox.DeleteConversationResponse
table fbs.networking.socket.inbox.FindConversationRequest
  0 MemberIds [string]
  1 CrewId string
table fbs.networking.socket.inbox.FindConversationResponse
  0 Conversation fbs.inbox.Conversation
table fbs.networking.socket.inbox.GetConversationRequest
  0 ConversationId string required
table fbs.networking.socket.inbox.GetConversationResponse
  0 Conversation fbs.inbox.Conversation
table fbs.networking.socket.inbox.GetConversationsRequest
table fbs.networking.socket.inbox.GetConversationsRequestV2
  0 Type fbs.networking.socket.inbox.ConversationFilterType
  1 LastConversationId string
table fbs.networking.socket.inbox.GetConversationsResponse
  0 Conversations [fbs.inbox.Conversation]
  1 UnjoinedCount int
  2 UnreadUnjoinedCount int
table fbs.networking.socket.inbox.GetGiftsRequest
table fbs.networking.socket.inbox.GetGiftsRequestV2
  0 LastGiftId string
  1 ShowUnopened bool
table fbs.networking.socket.inbox.GetGiftsResponse
  0 Gifts [fbs.inbox.Gift]
  1 IsEnd bool
table fbs.networking.socket.inbox.GetMessagesRequest
  0 ConversationId string required
  1 LastMessageId string
table fbs.networking.socket.inbox.GetMessagesResponse
  0 Messages [fbs.inbox.Message]
  1 Members [fbs.user.User]
table fbs.networking.socket.inbox.GetTradeRequest
  0 PartnerId string required
table fbs.networking.socket.inbox.GetTradeResponse
  0 Trade fbs.inbox.Trade
table fbs.networking.socket.inbox.GiftsExpiringEvent
table fbs.networking.socket.inbox.JoinConversationRequest
  0 ConversationId string required
table fbs.networking.socket.inbox.JoinConversationResponse
table fbs.networking.socket.inbox.LeaveConversationRequest
  0 ConversationId string required
table fbs.networking.socket.inbox.LeaveConversationResponse
table fbs.networking.socket.inbox.MarkAllReadRequest
table fbs.networking.socket.inbox.MarkAllReadResponse
table fbs.networking.socket.inbox.NewGiftsEvent
  0 Gifts [fbs.inbox.Gift]
table fbs.networking.socket.inbox.NewMessageEventV2
  0 Sender fbs.user.User
  1 Conversation fbs.inbox.Conversation
  3 PreviouslyUnread bool
  4 IsNewConversation bool
table fbs.networking.socket.inbox.RedeemGiftRequest
  0 GiftId string required
table fbs.networking.socket.inbox.RedeemGiftResponse
  0 Rewards [fbs.item.GameItem]
table fbs.networking.socket.inbox.SearchConversationsRequest
  0 SearchString string
table fbs.networking.socket.inbox.SearchConversationsResponse
  0 SearchResults [fbs.inbox.Conversation]
  1 Trades [fbs.inbox.Conversation]
  2 GroupConversations [fbs.inbox.Conversation]
table fbs.networking.socket.inbox.SendMessageRequest
  0 ConversationId string required
  1 MessageType fbs.inbox.MessageType
  2 MessageContent string required
  3 MediaUrl string
  4 RoomId string
table fbs.networking.socket.inbox.SendMessageResponse
  0 Message fbs.inbox.Message
table fbs.networking.socket.inbox.ServerContent
  1 Content union fbs.networking.socket.inbox.AnyServerContent
table fbs.networking.socket.inbox.SetPushTokenRequestV2
table fbs.networking.socket.inbox.SetPushTokenResponseV2
table fbs.networking.socket.inbox.SetTradeOfferRequest
  0 PartnerId string required
  1 Offers [fbs.item.GameItem]
table fbs.networking.socket.inbox.SetTradeOfferResponse
  0 Trade fbs.inbox.Trade
table fbs.networking.socket.inbox.SetTraderStateRequest
  0 PartnerId string required
  1 State fbs.inbox.TraderState
table fbs.networking.socket.inbox.SetTraderStateResponse
  0 Trade fbs.inbox.Trade
table fbs.networking.socket.inbox.StartTradeRequest
  0 PartnerId string required
table fbs.networking.socket.inbox.StartTradeResponse
  0 Trade fbs.inbox.Trade
table fbs.networking.socket.inbox.TradeUpdateEventV2
  0 Trade fbs.inbox.Trade
  1 MessageEvent fbs.networking.socket.inbox.NewMessageEventV2
table fbs.networking.socket.inbox.TypingIndicatorEvent
  0 ConversationId string required
  1 SenderName string required
  2 ReceiverIds [string] required
  3 Show bool
)";

// This service has a server union but no client one, as the text lists only events.
// ServerContent.Content at slot 1 has its tag at slot 0. InventoryChangeEventV2 also begins at
// slot 1, but it holds no union, so there slot 0 is a plain gap and Source sits at offset 6. Seven
// of the ten members have no slots and speak through their tag alone. An unwritten Source reads as
// Unknown, which is 0, and so needs no separate presence check. NewMessageEvent here is another
// table than NewMessageEventV2 of the inbox service.
constexpr const char* kSocketNotificationSchema = R"(
enum fbs.networking.socket.notification.InventoryChangeSource ubyte: Unknown 0, RewardVideo 1, Offerwall 2, ServerReward 3, TradeCancelled 4
union fbs.networking.socket.notification.AnyServerContent: LocationChangeEvent 1, NewMessageEvent 2, PushTokenPopupEvent 3, ReceivedKarmaEvent 4, TradeUpdateEvent 5, LevelUpEvent 6, StartedPartyEvent 7, InventoryChangeEventV2 8, SpamDetectedEventV2 9, MarketplaceItemSoldEvent 10
table fbs.networking.socket.notification.InventoryChangeEventV2
  1 Source fbs.networking.socket.notification.InventoryChangeSource
  2 Rewards [fbs.item.GameItem]
  3 ShouldUpdateInventory bool
table fbs.networking.socket.notification.LevelUpEvent
table fbs.networking.socket.notification.LocationChangeEvent
table fbs.networking.socket.notification.MarketplaceItemSoldEvent
  0 Item fbs.item.GameItem
table fbs.networking.socket.notification.NewMessageEvent
table fbs.networking.socket.notification.PushTokenPopupEvent
table fbs.networking.socket.notification.ReceivedKarmaEvent
table fbs.networking.socket.notification.ServerContent
  1 Content union fbs.networking.socket.notification.AnyServerContent
table fbs.networking.socket.notification.SpamDetectedEventV2
  0 SecondsLeft uint
table fbs.networking.socket.notification.StartedPartyEvent
table fbs.networking.socket.notification.TradeUpdateEvent
)";

// The default marks matter on the wire: an absent BoostAmount reads as 1 and an absent
// AllowsSpectating as true. By default the builder omits a value equal to its default, so true
// leaves no slot and false is written. Changing a default would change what existing absent slots
// mean. ServerContent has RoomId at 0 and its union at 2, with the tag at 1, whereas ClientContent
// has tag and union at 0 and 1. The deprecated slots keep their numbers. Tables such as
// AvatarJoinedEvent and VWChatEvent are members of the iso union and not of the two here.
constexpr const char* kSocketRoomSchema = R"(
enum fbs.networking.socket.room.BoostRoomRequestCost ubyte: Gold 0, RoomBoostToken 1
enum fbs.networking.socket.room.ChatBubbleColor byte: Grey 0, Yellow 1, White 2, Red 3
enum fbs.networking.socket.room.ConnectRoomType ubyte: Player 0, PlayerOrSpectator 1, Spectator 2
enum fbs.networking.socket.room.ReactionType byte: Clap 0, Heart 1, Thumbs 2, Wave 3, Wink 4, Tip 5
union fbs.networking.socket.room.AnyClientContent: ConnectRoomRequest 1, LeaveCurrentRoomEvent 2, socket_KeepAliveEvent 3 fbs.networking.socket.KeepAliveEvent, InviteUsersRequest 4, AvatarEmoteEvent 5, CreateRoomRequest 6, UpdateRoomProfileRequest 7, GetRoomProfileRequest 8, SendKarmaRequest 9, GetBannedUsersRequest 10, DeleteRoomRequest 11, SetIdleAnimationRequest 12, SendReactionRequest 13, BoostRoomRequest 14, voice_AcceptSpeakerRequest 15 fbs.networking.socket.room.voice.AcceptSpeakerRequest, voice_AddVoiceTimeRequest 16 fbs.networking.socket.room.voice.AddVoiceTimeRequest, voice_InviteSpeakerRequest 17 fbs.networking.socket.room.voice.InviteSpeakerRequest, voice_RemoveSpeakerRequest 18 fbs.networking.socket.room.voice.RemoveSpeakerRequest, voice_ChangeMuteStatusRequest 19 fbs.networking.socket.room.voice.ChangeMuteStatusRequest, voice_EndVoiceTimeRequest 20 fbs.networking.socket.room.voice.EndVoiceTimeRequest, CancelQuickChatRoomJoinRequest 21, JoinQuickChatRoomRequest 22, SendTipRequest 23, tip_jar_GetRecentTipsRequest 24 fbs.networking.socket.room.tip_jar.GetRecentTipsRequest, tip_jar_GetTopTippersRequest 25 fbs.networking.socket.room.tip_jar.GetTopTippersRequest, tip_jar_ClaimTipJarRequest 26 fbs.networking.socket.room.tip_jar.ClaimTipJarRequest, tip_jar_GetTipJarRequest 27 fbs.networking.socket.room.tip_jar.GetTipJarRequest, tip_jar_DeleteRecentTipMessageRequest 28 fbs.networking.socket.room.tip_jar.DeleteRecentTipMessageRequest, SendChannelMessageRequest 29, room3D_LeaveRoomRequest 30 fbs.networking.socket.room3D.LeaveRoomRequest
union fbs.networking.socket.room.AnyServerContent: InviteUsersResponse 1, AvatarEmoteEvent 2, UpdateRoomProfileResponse 3, GetRoomProfileResponse 4, SendKarmaResponse 5, CreateRoomResponse 6, GetBannedUsersResponse 7, DeleteRoomResponse 8, ChangeRoomEvent 9, SetIdleAnimationResponse 10, IdleAnimationChangedEvent 11, SendReactionResponse 12, SentReactionEvent 13, SpamDetectedEvent 14, BoostRoomResponse 15, RoomBoostedEvent 16, voice_AcceptSpeakerResponse 17 fbs.networking.socket.room.voice.AcceptSpeakerResponse, voice_AddVoiceTimeResponse 18 fbs.networking.socket.room.voice.AddVoiceTimeResponse, voice_InviteSpeakerResponse 19 fbs.networking.socket.room.voice.InviteSpeakerResponse, voice_RemoveSpeakerResponse 20 fbs.networking.socket.room.voice.RemoveSpeakerResponse, voice_SpeakerInvitationEvent 21 fbs.networking.socket.room.voice.SpeakerInvitationEvent, voice_VoiceTimeUpdatedEvent 22 fbs.networking.socket.room.voice.VoiceTimeUpdatedEvent, voice_ChangeMuteStatusResponse 23 fbs.networking.socket.room.voice.ChangeMuteStatusResponse, voice_EndVoiceTimeResponse 24 fbs.networking.socket.room.voice.EndVoiceTimeResponse, TipReactionEvent 25, CancelQuickChatRoomJoinResponse 26, JoinQuickChatRoomResponse 27, UpdateQuickChatRoomProgressEvent 28, SendTipResponse 29, tip_jar_GetRecentTipsResponse 30 fbs.networking.socket.room.tip_jar.GetRecentTipsResponse, tip_jar_GetTopTippersResponse 31 fbs.networking.socket.room.tip_jar.GetTopTippersResponse, tip_jar_ClaimTipJarResponse 32 fbs.networking.socket.room.tip_jar.ClaimTipJarResponse, tip_jar_GetTipJarResponse 33 fbs.networking.socket.room.tip_jar.GetTipJarResponse, tip_jar_DeleteRecentTipMessageResponse 34 fbs.networking.socket.room.tip_jar.DeleteRecentTipMessageResponse, tip_jar_TipJarOwnerUpdateEvent 35 fbs.networking.socket.room.tip_jar.TipJarOwnerUpdateEvent, ChannelMessageEvent 36, SendChannelMessageResponse 37, room3D_LeaveRoomResponse 38 fbs.networking.socket.room3D.LeaveRoomResponse, RoomModeratedEvent 39
table fbs.networking.socket.room.AvatarChangedEvent
  1 EntityId string
  2 Outfit fbs.clothing.ClothingEntityList
  3 Pet fbs.pet.PetEntity
table fbs.networking.socket.room.AvatarEmoteEvent
  0 ClientId string required
  1 RoomId string required
  2 TargetAvatarId string
  3 EmoteState string
  4 EmoteId string
table fbs.networking.socket.room.AvatarJoinedEvent
  0 Avatar fbs.character.Avatar
table fbs.networking.socket.room.AvatarLeftEvent
  0 UserId string
table fbs.networking.socket.room.BoostRoomRequest
  0 RoomId string required
  1 CostType fbs.networking.socket.room.BoostRoomRequestCost
  2 BoostAmount uint = 1
table fbs.networking.socket.room.BoostRoomResponse
  0 BoostEndsIn uint
  1 Wallet fbs.user.Wallet
table fbs.networking.socket.room.CancelQuickChatRoomJoinRequest
table fbs.networking.socket.room.CancelQuickChatRoomJoinResponse
table fbs.networking.socket.room.ChangeAvatarEvent
table fbs.networking.socket.room.ChangeRoomEvent
  0 Address fbs.room.RoomAddress
table fbs.networking.socket.room.ChannelMessageEvent
  2 Msg string
table fbs.networking.socket.room.ClientContent
  1 Content union fbs.networking.socket.room.AnyClientContent
table fbs.networking.socket.room.ConnectRoomRequest
  0 RoomId string
  1 Codename string
  2 OwnerId string
  3 DestinationId string
  4 ConnectionType fbs.networking.socket.room.ConnectRoomType
  5 PreferredLanguageCode string
  6 Deeplink string
table fbs.networking.socket.room.CreateRoomRequest
  0 Type fbs.room.RoomType
  1 Name string required
  2 Image deprecated
  3 RoomDescription string
  4 MaxCount int
  5 AccessPolicy fbs.room.AccessPolicy
  6 LayoutName string required
  7 MusicDispName string
  8 MusicUrl string
  9 CrewId string
  10 ContentLanguage string
  11 Subcategory string
  12 AllowsSpectating bool = true
table fbs.networking.socket.room.CreateRoomResponse
  0 RoomId string
table fbs.networking.socket.room.DeleteRoomRequest
  0 RoomId string required
table fbs.networking.socket.room.DeleteRoomResponse
  0 Furniture [fbs.item.GameItem]
table fbs.networking.socket.room.GetBannedUsersRequest
  0 RoomId string required
  1 Page ubyte
table fbs.networking.socket.room.GetBannedUsersResponse
  0 Users [fbs.user.User]
table fbs.networking.socket.room.GetRoomProfileRequest
  0 RoomId string required
table fbs.networking.socket.room.GetRoomProfileResponse
  0 Profile fbs.room.RoomProfile
table fbs.networking.socket.room.IdleAnimationChangedEvent
  0 UserId string
  1 Animation string
table fbs.networking.socket.room.InviteUsersRequest
table fbs.networking.socket.room.InviteUsersResponse
table fbs.networking.socket.room.JoinQuickChatRoomRequest
table fbs.networking.socket.room.JoinQuickChatRoomResponse
table fbs.networking.socket.room.LeaveCurrentRoomEvent
  0 RoomId string required
table fbs.networking.socket.room.RoomBoostedEvent
  0 UserId string
  1 BoostEndsIn uint
  2 BoostAmount uint
table fbs.networking.socket.room.RoomModeratedEvent
table fbs.networking.socket.room.SendChannelMessageRequest
  0 RoomId string required
  1 Msg string required
  2 Tags deprecated
  3 OnlyTo [string]
table fbs.networking.socket.room.SendChannelMessageResponse
table fbs.networking.socket.room.SendKarmaRequest
table fbs.networking.socket.room.SendKarmaResponse
table fbs.networking.socket.room.SendReactionRequest
  0 RoomId string required
  1 UserId string required
  2 Type fbs.networking.socket.room.ReactionType
  3 TipItem fbs.item.GameItem
table fbs.networking.socket.room.SendReactionResponse
table fbs.networking.socket.room.SendTipRequest
  0 TargetId string required
  1 Item fbs.item.GameItem required
  2 RoomId string
  3 Message string
  4 Anonymous bool
  5 TipType fbs.inbox.TipType
table fbs.networking.socket.room.SendTipResponse
table fbs.networking.socket.room.SentReactionEvent
  0 SenderId string
  1 ReceiverId string
  2 Type fbs.networking.socket.room.ReactionType
table fbs.networking.socket.room.ServerContent
  0 RoomId string
  2 Content union fbs.networking.socket.room.AnyServerContent
table fbs.networking.socket.room.SetIdleAnimationRequest
  0 RoomId string required
  1 Animation string
table fbs.networking.socket.room.SetIdleAnimationResponse
table fbs.networking.socket.room.SetIndicatorEvent
  0 Indicator fbs.room.indicator.Indicator
  1 EntityId string required
  2 RoomId string required
table fbs.networking.socket.room.SpamDetectedEvent
table fbs.networking.socket.room.TipReactionEvent
  0 SenderId string
  1 ReceiverId string
  2 TipItem fbs.item.GameItem
table fbs.networking.socket.room.UpdateQuickChatRoomProgressEvent
table fbs.networking.socket.room.UpdateRoomProfileRequest
  0 RoomId string required
  1 Name string required
  2 RoomDescription string
  3 MaxCount int
  4 AccessPolicy fbs.room.AccessPolicy
  5 Image deprecated
  6 MusicDispName string
  7 MusicUrl string
  8 ContentLanguage string
  9 DirectorySubcategory string
  10 IsHome bool
  11 ThumbnailFileKey string
  12 AllowsSpectating bool = true
  13 ImageFileKey string
table fbs.networking.socket.room.UpdateRoomProfileResponse
  0 Profile fbs.room.RoomProfile
table fbs.networking.socket.room.VWChatEvent
  0 Message string required
  1 RoomId string required
  2 UserId string required
  3 IsSystem bool
  4 Color fbs.networking.socket.room.ChatBubbleColor
  5 WhisperTargetId string
)";

// Tables borrowed from the room namespace appear with a room_ prefix and get tags of their own
// here: VWChatEvent is 1 from the client and 5 from the server. The same table can have another
// tag in another service, as AnchorHitRequest does with 26 here and 6 in the 3D service, so a tag
// means nothing without its service. FurnitureUseEventV2.Content at 4 has its tag at 3.
// AnchorHitEvent skips slot 1 and AnchorHitResponse skips 0, which puts EntityId at 2 in one and
// at 1 in the other. An unwritten moderation Action reads as Kick.
constexpr const char* kSocketRoomIsoSchema = R"(
enum fbs.networking.socket.room.iso.RoomModerationAction ubyte: Kick 0, Ban 1, Mute 2, Unban 3
union fbs.networking.socket.room.iso.AnyClientContent: room_VWChatEvent 1 fbs.networking.socket.room.VWChatEvent, ChangeRoomFurnitureEvent 2, room_ChangeAvatarEvent 3 fbs.networking.socket.room.ChangeAvatarEvent, room_SetIndicatorEvent 4 fbs.networking.socket.room.SetIndicatorEvent, room_LeaveCurrentRoomEvent 5 fbs.networking.socket.room.LeaveCurrentRoomEvent, GetRoomTemplatesRequest 6, GetKarmaListRequest 7, ResetKarmaTimerEvent 8, GetRoomDirectoryRequest 9, DeployRoomStructuresRequest 10, GetRoomListRequest 11, PickupFurnitureRequest 12, ModerateRoomRequest 13, party_CreatePartyRequest 14 fbs.networking.socket.room.iso.party.CreatePartyRequest, party_EditPartyRequest 15 fbs.networking.socket.room.iso.party.EditPartyRequest, party_EndPartyRequest 16 fbs.networking.socket.room.iso.party.EndPartyRequest, party_GetPartiesRequest 17 fbs.networking.socket.room.iso.party.GetPartiesRequest, party_GetPartyDetailsRequest 18 fbs.networking.socket.room.iso.party.GetPartyDetailsRequest, party_GetPartyLeaderboardRequest 19 fbs.networking.socket.room.iso.party.GetPartyLeaderboardRequest, party_GetPartyRequest 20 fbs.networking.socket.room.iso.party.GetPartyRequest, party_GivePartyHeartRequest 21 fbs.networking.socket.room.iso.party.GivePartyHeartRequest, party_GetDefaultPartyOptionsRequest 22 fbs.networking.socket.room.iso.party.GetDefaultPartyOptionsRequest, party_ChangeHostRequest 23 fbs.networking.socket.room.iso.party.ChangeHostRequest, GetRoomTeleportsRequest 24, FurnitureUseEvent 25, AnchorHitRequest 26, FloorHitRequest 27, ChangeRoomPrivilegeRequest 28, SearchRoomsRequestV2 29, GetRoomDirectoryRequestV2 30, FurnitureUseEventV2 31, FurnitureUseRequest 32, GetRoomDirectoryRequestV3 33, BanRoomFromDirectoryRequest 34, GetRoomDirectoryCategoriesRequest 35, GetSpectatorListRequest 36, GetRoomDirectoryRequestV4 37, GetRoomRequest 38
union fbs.networking.socket.room.iso.AnyFurnitureUseContent: FurnitureUseTeleport 1, FurnitureUseChangeAppearance 2, FurnitureUseRollDice 3, FurnitureUseClaimContents 4
union fbs.networking.socket.room.iso.AnyServerContent: ConnectRoomResponse 1, room_AvatarChangedEvent 2 fbs.networking.socket.room.AvatarChangedEvent, room_AvatarJoinedEvent 3 fbs.networking.socket.room.AvatarJoinedEvent, room_AvatarLeftEvent 4 fbs.networking.socket.room.AvatarLeftEvent, room_VWChatEvent 5 fbs.networking.socket.room.VWChatEvent, room_SetIndicatorEvent 6 fbs.networking.socket.room.SetIndicatorEvent, RoomChangedEvent 7, FloorHitEvent 8, GetRoomTemplatesResponse 9, GetKarmaListResponse 10, ShowKarmaButtonEvent 11, GetRoomDirectoryResponse 12, DeployRoomStructuresResponse 13, GetRoomListResponse 14, PickupFurnitureResponse 15, ModerateRoomResponse 16, party_CreatePartyResponse 17 fbs.networking.socket.room.iso.party.CreatePartyResponse, party_EditPartyResponse 18 fbs.networking.socket.room.iso.party.EditPartyResponse, party_EndPartyResponse 19 fbs.networking.socket.room.iso.party.EndPartyResponse, party_GavePartyHeartEvent 20 fbs.networking.socket.room.iso.party.GavePartyHeartEvent, party_GetPartiesResponse 21 fbs.networking.socket.room.iso.party.GetPartiesResponse, party_GetPartyDetailsResponse 22 fbs.networking.socket.room.iso.party.GetPartyDetailsResponse, party_GetPartyLeaderboardResponse 23 fbs.networking.socket.room.iso.party.GetPartyLeaderboardResponse, party_GetPartyResponse 24 fbs.networking.socket.room.iso.party.GetPartyResponse, party_GivePartyHeartResponse 25 fbs.networking.socket.room.iso.party.GivePartyHeartResponse, party_PartyUpdatedEvent 26 fbs.networking.socket.room.iso.party.PartyUpdatedEvent, party_GetDefaultPartyOptionsResponse 27 fbs.networking.socket.room.iso.party.GetDefaultPartyOptionsResponse, party_ChangeHostResponse 28 fbs.networking.socket.room.iso.party.ChangeHostResponse, GetRoomTeleportsResponse 29, FurnitureUseEvent 30, AnchorHitEvent 31, FloorHitResponse 32, AnchorHitResponse 33, ChangeRoomPrivilegeResponse 34, SearchRoomsResponseV2 35, FurnitureUseResponse 36, FurnitureUseEventV2 37, RoomChangedEventV2 38, GetRoomDirectoryResponseV2 39, BanRoomFromDirectoryResponse 40, GetRoomDirectoryCategoriesResponse 41, SpectatorCountChangedEvent 42, GetSpectatorListResponse 43, GetRoomDirectoryResponseV4 44, GetRoomResponse 45
table fbs.networking.socket.room.iso.AnchorHitEvent
  0 UserId string
  2 EntityId string
  3 AnchorIx ubyte
table fbs.networking.socket.room.iso.AnchorHitRequest
  0 RoomId string required
  1 EntityId string required
  2 AnchorIx ubyte
table fbs.networking.socket.room.iso.AnchorHitResponse
  1 EntityId string
  2 AnchorIx ubyte
table fbs.networking.socket.room.iso.AvatarPositionChangedEvent
table fbs.networking.socket.room.iso.BanRoomFromDirectoryRequest
table fbs.networking.socket.room.iso.BanRoomFromDirectoryResponse
table fbs.networking.socket.room.iso.CategorySubcategoryMapping
  0 Category fbs.room.directory.DirectoryRoomCategory
  1 Subcategories [fbs.room.directory.DirectoryRoomSubcategory]
table fbs.networking.socket.room.iso.ChangeRoomFurnitureEvent
table fbs.networking.socket.room.iso.ChangeRoomPrivilegeRequest
  0 RoomId string required
  1 UserId string required
  2 IsDesigner bool
  3 IsModerator bool
table fbs.networking.socket.room.iso.ChangeRoomPrivilegeResponse
table fbs.networking.socket.room.iso.ClientContent
  1 Content union fbs.networking.socket.room.iso.AnyClientContent
table fbs.networking.socket.room.iso.ConnectRoomResponse
  0 Room fbs.room.iso.Room
  1 IsSpectating bool
table fbs.networking.socket.room.iso.DeployRoomStructuresRequest
  0 RoomId string required
  1 Structures [fbs.furniture.FurnitureEntity] required
table fbs.networking.socket.room.iso.DeployRoomStructuresResponse
table fbs.networking.socket.room.iso.FloorHitEvent
  0 UserId string
  2 Location fbs.geometry.Vec3
  3 FaceDirection fbs.geometry.IsoDirection
table fbs.networking.socket.room.iso.FloorHitRequest
  0 RoomId string required
  1 Locations [fbs.geometry.Vec3] required
  2 FaceDirection fbs.geometry.IsoDirection
table fbs.networking.socket.room.iso.FloorHitResponse
table fbs.networking.socket.room.iso.FurnitureUseChangeAppearance
  0 State string
table fbs.networking.socket.room.iso.FurnitureUseClaimContents
table fbs.networking.socket.room.iso.FurnitureUseEvent
table fbs.networking.socket.room.iso.FurnitureUseEventV2
  0 UserId string
  1 FurnitureId string
  2 Instant bool
  4 Content union fbs.networking.socket.room.iso.AnyFurnitureUseContent
table fbs.networking.socket.room.iso.FurnitureUseRequest
  0 RoomId string required
  1 FurnitureId string required
  2 Action fbs.furniture.FurnitureVWAction
  3 Instant bool
table fbs.networking.socket.room.iso.FurnitureUseResponse
table fbs.networking.socket.room.iso.FurnitureUseRollDice
  0 Roll ubyte
table fbs.networking.socket.room.iso.FurnitureUseTeleport
  0 DestinationRoomId string
  1 DestinationPosition fbs.geometry.Vec3
  2 DestinationTeleporterId string
table fbs.networking.socket.room.iso.GetKarmaListRequest
table fbs.networking.socket.room.iso.GetKarmaListResponse
table fbs.networking.socket.room.iso.GetRoomDirectoryCategoriesRequest
table fbs.networking.socket.room.iso.GetRoomDirectoryCategoriesResponse
  0 Mappings [fbs.networking.socket.room.iso.CategorySubcategoryMapping]
table fbs.networking.socket.room.iso.GetRoomDirectoryRequest
table fbs.networking.socket.room.iso.GetRoomDirectoryRequestV2
table fbs.networking.socket.room.iso.GetRoomDirectoryRequestV3
table fbs.networking.socket.room.iso.GetRoomDirectoryRequestV4
  0 ContentLanguages [string]
  1 Page uint
  2 CategoryFilter fbs.room.directory.DirectoryRoomFilter
table fbs.networking.socket.room.iso.GetRoomDirectoryResponse
table fbs.networking.socket.room.iso.GetRoomDirectoryResponseV2
table fbs.networking.socket.room.iso.GetRoomDirectoryResponseV4
  0 Rooms [fbs.room.RoomInfo]
  1 PublicRooms [fbs.room.directory.DirectoryRoomBanner]
  2 EventBanner fbs.room.directory.DirectoryRoomBanner
table fbs.networking.socket.room.iso.GetRoomListRequest
  0 UserId string
  1 CrewId string
  2 SectionPage string
  3 Page int
table fbs.networking.socket.room.iso.GetRoomListResponse
  0 Result [fbs.room.RoomInfo]
  1 TotalRooms int
table fbs.networking.socket.room.iso.GetRoomRequest
table fbs.networking.socket.room.iso.GetRoomResponse
table fbs.networking.socket.room.iso.GetRoomTeleportsRequest
  0 RoomId string required
table fbs.networking.socket.room.iso.GetRoomTeleportsResponse
  0 Teleports [fbs.furniture.FurnitureEntity]
table fbs.networking.socket.room.iso.GetRoomTemplatesRequest
table fbs.networking.socket.room.iso.GetRoomTemplatesResponse
table fbs.networking.socket.room.iso.GetSpectatorListRequest
  0 RoomId string required
  1 Page uint
table fbs.networking.socket.room.iso.GetSpectatorListResponse
  0 Spectators [fbs.user.User]
table fbs.networking.socket.room.iso.ModerateRoomRequest
  0 RoomId string required
  1 UserId string required
  2 Action fbs.networking.socket.room.iso.RoomModerationAction
  3 ActionLength int
table fbs.networking.socket.room.iso.ModerateRoomResponse
table fbs.networking.socket.room.iso.PickupFurnitureRequest
  0 RoomId string required
  1 UserId string
table fbs.networking.socket.room.iso.PickupFurnitureResponse
  0 Furniture [fbs.item.GameItem]
table fbs.networking.socket.room.iso.ResetKarmaTimerEvent
table fbs.networking.socket.room.iso.RoomChangedEvent
table fbs.networking.socket.room.iso.RoomChangedEventV2
  1 ChangedFurniture [fbs.furniture.FurnitureEntity]
  2 RoomInfo fbs.room.RoomInfo
  3 CanDesign bool
  4 CanModerate bool
table fbs.networking.socket.room.iso.SearchRoomsRequestV2
  0 Text string
  1 Page int
  2 ContentLanguages [string]
table fbs.networking.socket.room.iso.SearchRoomsResponseV2
  0 Result [fbs.room.RoomInfo]
  1 Recent [fbs.room.RoomInfo]
table fbs.networking.socket.room.iso.ServerContent
  0 RoomId string
  2 Content union fbs.networking.socket.room.iso.AnyServerContent
table fbs.networking.socket.room.iso.ShowKarmaButtonEvent
table fbs.networking.socket.room.iso.SpectatorCountChangedEvent
  0 SpectatorCount uint
)";

// All of these party tables are without slots, but each is a member of the iso unions and so keeps
// its tag occupied. The client tags run from 14 to 23 and the server tags from 17 to 28, with two
// events in between that have no request. CreatePartyRequest 14 pairs with 17, GetPartiesRequest
// 17 with 21 because GavePartyHeartEvent holds 20, and GetDefaultPartyOptionsRequest 22 with 27
// because PartyUpdatedEvent holds 26. Taking a table out of the schema would remove a union
// member, and the tags that follow it have to stay where they are.
constexpr const char* kSocketRoomIsoPartySchema = R"(
table fbs.networking.socket.room.iso.party.ChangeHostRequest
table fbs.networking.socket.room.iso.party.ChangeHostResponse
table fbs.networking.socket.room.iso.party.CreatePartyRequest
table fbs.networking.socket.room.iso.party.CreatePartyResponse
table fbs.networking.socket.room.iso.party.EditPartyRequest
table fbs.networking.socket.room.iso.party.EditPartyResponse
table fbs.networking.socket.room.iso.party.EndPartyRequest
table fbs.networking.socket.room.iso.party.EndPartyResponse
table fbs.networking.socket.room.iso.party.GavePartyHeartEvent
table fbs.networking.socket.room.iso.party.GetDefaultPartyOptionsRequest
table fbs.networking.socket.room.iso.party.GetDefaultPartyOptionsResponse
table fbs.networking.socket.room.iso.party.GetPartiesRequest
table fbs.networking.socket.room.iso.party.GetPartiesResponse
table fbs.networking.socket.room.iso.party.GetPartyDetailsRequest
table fbs.networking.socket.room.iso.party.GetPartyDetailsResponse
table fbs.networking.socket.room.iso.party.GetPartyLeaderboardRequest
table fbs.networking.socket.room.iso.party.GetPartyLeaderboardResponse
table fbs.networking.socket.room.iso.party.GetPartyRequest
table fbs.networking.socket.room.iso.party.GetPartyResponse
table fbs.networking.socket.room.iso.party.GivePartyHeartRequest
table fbs.networking.socket.room.iso.party.GivePartyHeartResponse
table fbs.networking.socket.room.iso.party.PartyUpdatedEvent
)";

constexpr const char* kSocketRoomTipJarSchema = R"(
table fbs.networking.socket.room.tip_jar.ClaimTipJarRequest
table fbs.networking.socket.room.tip_jar.ClaimTipJarResponse
table fbs.networking.socket.room.tip_jar.DeleteRecentTipMessageRequest
table fbs.networking.socket.room.tip_jar.DeleteRecentTipMessageResponse
table fbs.networking.socket.room.tip_jar.GetRecentTipsRequest
  0 RoomId string required
  1 Page uint
table fbs.networking.socket.room.tip_jar.GetRecentTipsResponse
  0 RecentTips [fbs.room.TipJarRecentTip]
table fbs.networking.socket.room.tip_jar.GetTipJarRequest
  0 TipJarId string required
  1 RoomId string required
table fbs.networking.socket.room.tip_jar.GetTipJarResponse
  0 TipJar fbs.room.TipJar
table fbs.networking.socket.room.tip_jar.GetTopTippersRequest
  0 RoomId string required
  1 Page uint
table fbs.networking.socket.room.tip_jar.GetTopTippersResponse
  0 TopTippers [fbs.room.TipJarTopTipper]
table fbs.networking.socket.room.tip_jar.TipJarOwnerUpdateEvent
)";

// These tables are members of two services. In both, the requests have client tags 15 to 20, but
// the server tags differ: 17 to 24 in the room service and 23 to 30 in the 3D service, so
// AcceptSpeakerResponse is 17 in one and 23 in the other. A change to a slot here affects both.
// The requests agree on RoomId at slot 0, required. AddVoiceTimeResponse starts at slot 1, which
// puts Wallet at offset 6. In ChangeMuteStatusRequest an absent Muted reads as false, so a request
// to unmute may carry just the two ids.
constexpr const char* kSocketRoomVoiceSchema = R"(
table fbs.networking.socket.room.voice.AcceptSpeakerRequest
  0 RoomId string required
table fbs.networking.socket.room.voice.AcceptSpeakerResponse
table fbs.networking.socket.room.voice.AddVoiceTimeRequest
  0 RoomId string required
table fbs.networking.socket.room.voice.AddVoiceTimeResponse
  1 Wallet fbs.user.Wallet
table fbs.networking.socket.room.voice.ChangeMuteStatusRequest
  0 RoomId string required
  1 UserId string required
  2 Muted bool
table fbs.networking.socket.room.voice.ChangeMuteStatusResponse
table fbs.networking.socket.room.voice.EndVoiceTimeRequest
  0 RoomId string required
table fbs.networking.socket.room.voice.EndVoiceTimeResponse
table fbs.networking.socket.room.voice.InviteSpeakerRequest
  0 RoomId string required
  1 UserId string required
table fbs.networking.socket.room.voice.InviteSpeakerResponse
table fbs.networking.socket.room.voice.RemoveSpeakerRequest
  0 RoomId string required
  1 UserId string required
table fbs.networking.socket.room.voice.RemoveSpeakerResponse
table fbs.networking.socket.room.voice.SpeakerInvitationEvent
  0 InviterName string
table fbs.networking.socket.room.voice.VoiceSpeaker
  0 UserId string
  1 IsMuted bool
table fbs.networking.socket.room.voice.VoiceTimeUpdatedEvent
  0 Speakers [fbs.networking.socket.room.voice.VoiceSpeaker]
  1 VoiceChatEndsIn uint
)";

// A member name is built from the namespace below fbs.networking.socket, as in
// room_voice_AcceptSpeakerRequest, while KeepAliveEvent, which sits directly in that namespace,
// gets the prefix socket_. LeaveRoomRequest belongs to this namespace and is tag 3 here, yet the
// room service carries it too, as room3D_LeaveRoomRequest with tag 30. ServerContent has
// InstanceId at 0, the tag at 1 and the union at 2. BackpackUpdatedEvent at 32 shifts the last
// replies, so GetWorlds is 21 against 31 but GetBackpack 22 against 33. ConnectWorldRequest
// requires only WorldId, and an unwritten ConnectionType reads as Player.
constexpr const char* kSocketRoom3DSchema = R"(
union fbs.networking.socket.room3D.AnyClientContent: GetRoom3DListRequest 1, ConnectRoom3DRequest 2, LeaveRoomRequest 3, FloorHit3DRequest 4, ConnectWorldRequest 5, room_iso_AnchorHitRequest 6 fbs.networking.socket.room.iso.AnchorHitRequest, room_VWChatEvent 7 fbs.networking.socket.room.VWChatEvent, socket_KeepAliveEvent 8 fbs.networking.socket.KeepAliveEvent, room_SetIndicatorEvent 9 fbs.networking.socket.room.SetIndicatorEvent, room_SendChannelMessageRequest 10 fbs.networking.socket.room.SendChannelMessageRequest, room_AvatarEmoteEvent 11 fbs.networking.socket.room.AvatarEmoteEvent, room_SetIdleAnimationRequest 12 fbs.networking.socket.room.SetIdleAnimationRequest, room_SendReactionRequest 13 fbs.networking.socket.room.SendReactionRequest, room_SendTipRequest 14 fbs.networking.socket.room.SendTipRequest, room_voice_AcceptSpeakerRequest 15 fbs.networking.socket.room.voice.AcceptSpeakerRequest, room_voice_AddVoiceTimeRequest 16 fbs.networking.socket.room.voice.AddVoiceTimeRequest, room_voice_InviteSpeakerRequest 17 fbs.networking.socket.room.voice.InviteSpeakerRequest, room_voice_RemoveSpeakerRequest 18 fbs.networking.socket.room.voice.RemoveSpeakerRequest, room_voice_ChangeMuteStatusRequest 19 fbs.networking.socket.room.voice.ChangeMuteStatusRequest, room_voice_EndVoiceTimeRequest 20 fbs.networking.socket.room.voice.EndVoiceTimeRequest, GetWorldsRequest 21, GetBackpackRequest 22, GetRoom3DGameStateRequest 23, UpdateRoom3DGameStateRequest 24
union fbs.networking.socket.room3D.AnyServerContent: GetRoom3DListResponse 1, ConnectRoom3DResponse 2, LeaveRoomResponse 3, FloorHit3DResponse 4, FloorHit3DEvent 5, ConnectWorldResponse 6, room_iso_AnchorHitResponse 7 fbs.networking.socket.room.iso.AnchorHitResponse, room_iso_AnchorHitEvent 8 fbs.networking.socket.room.iso.AnchorHitEvent, room_iso_AvatarPositionChangedEvent 9 fbs.networking.socket.room.iso.AvatarPositionChangedEvent, room_AvatarJoinedEvent 10 fbs.networking.socket.room.AvatarJoinedEvent, room_AvatarLeftEvent 11 fbs.networking.socket.room.AvatarLeftEvent, room_VWChatEvent 12 fbs.networking.socket.room.VWChatEvent, room_SetIndicatorEvent 13 fbs.networking.socket.room.SetIndicatorEvent, room_SendChannelMessageResponse 14 fbs.networking.socket.room.SendChannelMessageResponse, room_ChannelMessageEvent 15 fbs.networking.socket.room.ChannelMessageEvent, room_AvatarEmoteEvent 16 fbs.networking.socket.room.AvatarEmoteEvent, room_SetIdleAnimationResponse 17 fbs.networking.socket.room.SetIdleAnimationResponse, room_IdleAnimationChangedEvent 18 fbs.networking.socket.room.IdleAnimationChangedEvent, room_SendReactionResponse 19 fbs.networking.socket.room.SendReactionResponse, room_SentReactionEvent 20 fbs.networking.socket.room.SentReactionEvent, room_SendTipResponse 21 fbs.networking.socket.room.SendTipResponse, room_TipReactionEvent 22 fbs.networking.socket.room.TipReactionEvent, room_voice_AcceptSpeakerResponse 23 fbs.networking.socket.room.voice.AcceptSpeakerResponse, room_voice_AddVoiceTimeResponse 24 fbs.networking.socket.room.voice.AddVoiceTimeResponse, room_voice_InviteSpeakerResponse 25 fbs.networking.socket.room.voice.InviteSpeakerResponse, room_voice_RemoveSpeakerResponse 26 fbs.networking.socket.room.voice.RemoveSpeakerResponse, room_voice_SpeakerInvitationEvent 27 fbs.networking.socket.room.voice.SpeakerInvitationEvent, room_voice_VoiceTimeUpdatedEvent 28 fbs.networking.socket.room.voice.VoiceTimeUpdatedEvent, room_voice_ChangeMuteStatusResponse 29 fbs.networking.socket.room.voice.ChangeMuteStatusResponse, room_voice_EndVoiceTimeResponse 30 fbs.networking.socket.room.voice.EndVoiceTimeResponse, GetWorldsResponse 31, BackpackUpdatedEvent 32, GetBackpackResponse 33, GetRoom3DGameStateResponse 34, UpdateRoom3DGameStateResponse 35
table fbs.networking.socket.room3D.BackpackUpdatedEvent
table fbs.networking.socket.room3D.ClientContent
  1 Content union fbs.networking.socket.room3D.AnyClientContent
table fbs.networking.socket.room3D.ConnectRoom3DRequest
table fbs.networking.socket.room3D.ConnectRoom3DResponse
table fbs.networking.socket.room3D.ConnectWorldRequest
  0 WorldId string required
  1 RoomId string
  2 ConnectionType fbs.networking.socket.room.ConnectRoomType
table fbs.networking.socket.room3D.ConnectWorldResponse
  0 Room fbs.room3D.Room3D
  1 IsSpectating bool
table fbs.networking.socket.room3D.FloorHit3DEvent
  0 UserId string
  2 Location fbs.room3D.Room3DPos
table fbs.networking.socket.room3D.FloorHit3DRequest
  0 InstanceId string required
  1 Locations [fbs.room3D.Room3DPos] required
table fbs.networking.socket.room3D.FloorHit3DResponse
table fbs.networking.socket.room3D.GetBackpackRequest
table fbs.networking.socket.room3D.GetBackpackResponse
table fbs.networking.socket.room3D.GetRoom3DGameStateRequest
table fbs.networking.socket.room3D.GetRoom3DGameStateResponse
table fbs.networking.socket.room3D.GetRoom3DListRequest
table fbs.networking.socket.room3D.GetRoom3DListResponse
table fbs.networking.socket.room3D.GetWorldsRequest
  0 Page int
table fbs.networking.socket.room3D.GetWorldsResponse
  0 Result [fbs.room3D.WorldInfo]
  1 HasMore bool
table fbs.networking.socket.room3D.LeaveRoomRequest
  0 InstanceId string required
table fbs.networking.socket.room3D.LeaveRoomResponse
table fbs.networking.socket.room3D.ServerContent
  0 InstanceId string
  2 Content union fbs.networking.socket.room3D.AnyServerContent
table fbs.networking.socket.room3D.UpdateRoom3DGameStateRequest
table fbs.networking.socket.room3D.UpdateRoom3DGameStateResponse
)";

// The V2 messages stand beside slotless older ones, which keep their tags.
// BuyItemCollectionOfferResponseV2 and RedeemCouponCodeResponse hold a Code plus a Success table;
// Success is also code 0, so an unwritten Code reads as success. StarItemRequest.Star defaults to
// true, so only a request with false has to store the slot. ClothesFilter, FurnitureFilter and
// SortOption have namesakes in the marketplace namespace that differ: SortOption 2 is RarityFirst
// here and LowestPriceFirst there. A type name in these lines therefore needs its full namespace.
// ItemIds and similar vectors without a required mark may be null.
constexpr const char* kSocketShopSchema = R"(
enum fbs.networking.socket.shop.BuyItemCollectionOfferCodeType byte: Success 0, SoldOut 1, TimeExpired 2
enum fbs.networking.socket.shop.FreeSpinType ubyte: None 0, GachaFreeSpin 1, GachaToken 2, PromoToken 3, AdSpin 4
enum fbs.networking.socket.shop.GachaBonusRewardType byte: Progress 0, Kompu 1, LimitedTimeKompu 2
enum fbs.networking.socket.shop.GachaSpinType ubyte: Default 0, Male 1, Female 2
enum fbs.networking.socket.shop.RedeemCouponCodeResponseCode byte: Success 0, AlreadyRedeemed 1, Expired 2, NotEligible 3
enum fbs.networking.socket.shop.SortOption ubyte: NewestFirst 0, OldestFirst 1, RarityFirst 2, RarityLast 3
union fbs.networking.socket.shop.AnyClientContent: BuyItemCollectionOfferRequest 1, BuyItemRequest 2, ClaimKompuGachaRewardsRequest 3, GetCashShopRequest 4, GetGachaRequest 5, GetItemCollectionRequest 6, GetShopPageRequest 7, SellItemsRequest 8, SpinGachaRequest 9, BuyGoldRequest 10, progression_GetProgressionRoomsRequest 11 fbs.networking.socket.shop.progression.GetProgressionRoomsRequest, progression_GetProgressionRoomInfoRequest 12 fbs.networking.socket.shop.progression.GetProgressionRoomInfoRequest, progression_SpinProgressionGachaRequest 13 fbs.networking.socket.shop.progression.SpinProgressionGachaRequest, progression_GetGalleryInfoRequest 14 fbs.networking.socket.shop.progression.GetGalleryInfoRequest, progression_GetAvailableDonateItemsRequest 15 fbs.networking.socket.shop.progression.GetAvailableDonateItemsRequest, progression_GalleryDonateRequest 16 fbs.networking.socket.shop.progression.GalleryDonateRequest, progression_GetDonateOrderRequest 17 fbs.networking.socket.shop.progression.GetDonateOrderRequest, SetSeenItemsRequest 18, GetShopPageLinksRequest 19, BuyIAPRequest 20, LogIAPSaleImpressionRequest 21, GetActiveGrabsItemsRequest 22, user_grab_ClaimUserGrabRequest 23 fbs.networking.socket.shop.user_grab.ClaimUserGrabRequest, user_grab_EnableUserGrabRequest 24 fbs.networking.socket.shop.user_grab.EnableUserGrabRequest, user_grab_GetUserGrabRequest 25 fbs.networking.socket.shop.user_grab.GetUserGrabRequest, user_grab_GetUserGrabSpinHistoryRequest 26 fbs.networking.socket.shop.user_grab.GetUserGrabSpinHistoryRequest, user_grab_SetUserGrabRequest 27 fbs.networking.socket.shop.user_grab.SetUserGrabRequest, user_grab_SpinUserGrabRequest 28 fbs.networking.socket.shop.user_grab.SpinUserGrabRequest, lucky_wheel_GetLuckyWheelRequest 29 fbs.networking.socket.shop.lucky_wheel.GetLuckyWheelRequest, lucky_wheel_SpinLuckyWheelRequest 30 fbs.networking.socket.shop.lucky_wheel.SpinLuckyWheelRequest, StarItemRequest 31, SpinGachaRequestV2 32, daily_videos_GetDailyVideoRewardRequest 33 fbs.networking.socket.shop.daily_videos.GetDailyVideoRewardRequest, daily_videos_ClaimDailyVideoRewardRequest 34 fbs.networking.socket.shop.daily_videos.ClaimDailyVideoRewardRequest, GetIAPSaleRequest 35, GetRewardStoreRequest 36, BuyRewardRequest 37, ClaimKompuGachaRewardsRequestV2 38, marketplace_GetMarketplaceItemsRequest 39 fbs.networking.socket.shop.marketplace.GetMarketplaceItemsRequest, marketplace_GetListingsRequest 40 fbs.networking.socket.shop.marketplace.GetListingsRequest, marketplace_GetMyListingsRequest 41 fbs.networking.socket.shop.marketplace.GetMyListingsRequest, marketplace_BuyListingRequest 42 fbs.networking.socket.shop.marketplace.BuyListingRequest, marketplace_GetListingMetadataRequest 43 fbs.networking.socket.shop.marketplace.GetListingMetadataRequest, marketplace_CreateListingRequest 44 fbs.networking.socket.shop.marketplace.CreateListingRequest, marketplace_CollectListingsPaymentRequest 45 fbs.networking.socket.shop.marketplace.CollectListingsPaymentRequest, marketplace_RemoveListingRequest 46 fbs.networking.socket.shop.marketplace.RemoveListingRequest, RedeemCouponCodeRequest 47, BuyItemCollectionOfferRequestV2 48, marketplace_RemoveExpiredListingsRequest 49 fbs.networking.socket.shop.marketplace.RemoveExpiredListingsRequest, marketplace_GetNewlyAvailableItemsRequest 50 fbs.networking.socket.shop.marketplace.GetNewlyAvailableItemsRequest, marketplace_GetFeaturedContentRequest 51 fbs.networking.socket.shop.marketplace.GetFeaturedContentRequest, marketplace_GetHotItemsRequest 52 fbs.networking.socket.shop.marketplace.GetHotItemsRequest, SetWishListItemRequest 53, GetWishListRequest 54, LoadWishListRequest 55
union fbs.networking.socket.shop.AnyServerContent: BuyItemCollectionOfferResponse 1, BuyItemResponse 2, ClaimKompuGachaRewardsResponse 3, GetCashShopResponse 4, GetGachaResponse 5, GetItemCollectionResponse 6, GetShopPageResponse 7, SellItemsResponse 8, SpinGachaResponse 9, BuyGoldResponse 10, progression_GetProgressionRoomsResponse 11 fbs.networking.socket.shop.progression.GetProgressionRoomsResponse, progression_GetProgressionRoomInfoResponse 12 fbs.networking.socket.shop.progression.GetProgressionRoomInfoResponse, progression_SpinProgressionGachaResponse 13 fbs.networking.socket.shop.progression.SpinProgressionGachaResponse, progression_GetGalleryInfoResponse 14 fbs.networking.socket.shop.progression.GetGalleryInfoResponse, progression_GetAvailableDonateItemsResponse 15 fbs.networking.socket.shop.progression.GetAvailableDonateItemsResponse, progression_GalleryDonateResponse 16 fbs.networking.socket.shop.progression.GalleryDonateResponse, progression_GetDonateOrderResponse 17 fbs.networking.socket.shop.progression.GetDonateOrderResponse, SetSeenItemsResponse 18, GetShopPageLinksResponse 19, BuyIAPResponse 20, LogIAPSaleImpressionResponse 21, GetActiveGrabsItemsResponse 22, user_grab_ClaimUserGrabResponse 23 fbs.networking.socket.shop.user_grab.ClaimUserGrabResponse, user_grab_EnableUserGrabResponse 24 fbs.networking.socket.shop.user_grab.EnableUserGrabResponse, user_grab_GetUserGrabResponse 25 fbs.networking.socket.shop.user_grab.GetUserGrabResponse, user_grab_GetUserGrabSpinHistoryResponse 26 fbs.networking.socket.shop.user_grab.GetUserGrabSpinHistoryResponse, user_grab_SetUserGrabResponse 27 fbs.networking.socket.shop.user_grab.SetUserGrabResponse, user_grab_SpinUserGrabResponse 28 fbs.networking.socket.shop.user_grab.SpinUserGrabResponse, user_grab_UserGrabUpdatedEvent 29 fbs.networking.socket.shop.user_grab.UserGrabUpdatedEvent, user_grab_NotifyUserGrabOwnerEvent 30 fbs.networking.socket.shop.user_grab.NotifyUserGrabOwnerEvent, ItemOverrideUpdateEvent 31, lucky_wheel_GetLuckyWheelResponse 32 fbs.networking.socket.shop.lucky_wheel.GetLuckyWheelResponse, lucky_wheel_SpinLuckyWheelResponse 33 fbs.networking.socket.shop.lucky_wheel.SpinLuckyWheelResponse, StarItemResponse 34, SpinGachaResponseV2 35, daily_videos_GetDailyVideoRewardResponse 36 fbs.networking.socket.shop.daily_videos.GetDailyVideoRewardResponse, daily_videos_ClaimDailyVideoRewardResponse 37 fbs.networking.socket.shop.daily_videos.ClaimDailyVideoRewardResponse, GetIAPSaleResponse 38, GetRewardStoreResponse 39, BuyRewardResponse 40, ClaimKompuGachaRewardsResponseV2 41, marketplace_GetMarketplaceItemsResponse 42 fbs.networking.socket.shop.marketplace.GetMarketplaceItemsResponse, marketplace_GetListingsResponse 43 fbs.networking.socket.shop.marketplace.GetListingsResponse, marketplace_GetMyListingsResponse 44 fbs.networking.socket.shop.marketplace.GetMyListingsResponse, marketplace_BuyListingResponse 45 fbs.networking.socket.shop.marketplace.BuyListingResponse, marketplace_GetListingMetadataResponse 46 fbs.networking.socket.shop.marketplace.GetListingMetadataResponse, marketplace_CreateListingResponse 47 fbs.networking.socket.shop.marketplace.CreateListingResponse, marketplace_CollectListingsPaymentResponse 48 fbs.networking.socket.shop.marketplace.CollectListingsPaymentResponse, marketplace_RemoveListingResponse 49 fbs.networking.socket.shop.marketplace.RemoveListingResponse, RedeemCouponCodeResponse 50, ItemCollectionStockUpdateEvent 51, BuyItemCollectionOfferResponseV2 52, marketplace_RemoveExpiredListingsResponse 53 fbs.networking.socket.shop.marketplace.RemoveExpiredListingsResponse, marketplace_GetNewlyAvailableItemsResponse 54 fbs.networking.socket.shop.marketplace.GetNewlyAvailableItemsResponse, marketplace_GetFeaturedContentResponse 55 fbs.networking.socket.shop.marketplace.GetFeaturedContentResponse, marketplace_GetHotItemsResponse 56 fbs.networking.socket.shop.marketplace.GetHotItemsResponse, SetWishListItemResponse 57, GetWishListResponse 58, LoadWishListResponse 59
table fbs.networking.socket.shop.BuyGoldRequest
table fbs.networking.socket.shop.BuyGoldResponse
table fbs.networking.socket.shop.BuyIAPRequest
  0 Receipt string required
  1 SaleIdMap [fbs.networking.socket.shop.IAPIdSaleIdPair]
table fbs.networking.socket.shop.BuyIAPResponse
  0 AdditionalItems [fbs.item.GameItem]
  1 Wallet fbs.user.Wallet
  2 IapSales [fbs.shop.IAPSaleV2]
  3 ReceiptRedeemedError string
  4 UsdPurchasedValue int
table fbs.networking.socket.shop.BuyItemCollectionOfferRequest
table fbs.networking.socket.shop.BuyItemCollectionOfferRequestV2
  0 ItemCollectionId string required
  1 SectionIndex ushort
  2 OfferIndex ushort
  3 Amount ubyte
table fbs.networking.socket.shop.BuyItemCollectionOfferResponse
table fbs.networking.socket.shop.BuyItemCollectionOfferResponseV2
  0 Code fbs.networking.socket.shop.BuyItemCollectionOfferCodeType
  1 Success fbs.networking.socket.shop.BuyItemCollectionOfferSuccessResponse
table fbs.networking.socket.shop.BuyItemCollectionOfferSuccessResponse
  0 Rewards [fbs.item.GameItem]
  1 Wallet fbs.user.Wallet
table fbs.networking.socket.shop.BuyItemRequest
  0 Item fbs.item.GameItem required
table fbs.networking.socket.shop.BuyItemResponse
  0 Item fbs.item.GameItem
  1 Wallet fbs.user.Wallet
table fbs.networking.socket.shop.BuyRewardRequest
table fbs.networking.socket.shop.BuyRewardResponse
table fbs.networking.socket.shop.ClaimKompuGachaRewardsRequest
table fbs.networking.socket.shop.ClaimKompuGachaRewardsRequestV2
table fbs.networking.socket.shop.ClaimKompuGachaRewardsResponse
table fbs.networking.socket.shop.ClaimKompuGachaRewardsResponseV2
table fbs.networking.socket.shop.ClientContent
  1 Content union fbs.networking.socket.shop.AnyClientContent
table fbs.networking.socket.shop.ClothesFilter
table fbs.networking.socket.shop.EmotesFilter
table fbs.networking.socket.shop.FurnitureFilter
table fbs.networking.socket.shop.GetActiveGrabsItemsRequest
table fbs.networking.socket.shop.GetActiveGrabsItemsResponse
  0 ItemIds [string]
table fbs.networking.socket.shop.GetCashShopRequest
table fbs.networking.socket.shop.GetCashShopResponse
  0 CashShop fbs.shop.CashShop
table fbs.networking.socket.shop.GetGachaRequest
  0 Id string required
table fbs.networking.socket.shop.GetGachaResponse
  0 Gacha fbs.shop.Gacha
table fbs.networking.socket.shop.GetIAPSaleRequest
  0 Id string required
table fbs.networking.socket.shop.GetIAPSaleResponse
  0 Sale fbs.shop.IAPSaleV2
table fbs.networking.socket.shop.GetItemCollectionRequest
  0 Id string required
table fbs.networking.socket.shop.GetItemCollectionResponse
  0 Ic fbs.shop.ItemCollection
table fbs.networking.socket.shop.GetRewardStoreRequest
table fbs.networking.socket.shop.GetRewardStoreResponse
table fbs.networking.socket.shop.GetShopPageLinksRequest
  0 DescriptorIds [string]
table fbs.networking.socket.shop.GetShopPageLinksResponse
  0 ItemLinks [fbs.networking.socket.shop.ItemLinkPair]
table fbs.networking.socket.shop.GetShopPageRequest
  0 PageId string
table fbs.networking.socket.shop.GetShopPageResponse
  0 Page fbs.shop.ShopPage
table fbs.networking.socket.shop.GetWishListRequest
  0 UserId string
  1 Name string
  2 Rarity [fbs.item.ItemRarity]
  3 Page ubyte
  4 ClothesFilter fbs.networking.socket.shop.ClothesFilter
  5 FurnitureFilter fbs.networking.socket.shop.FurnitureFilter
  6 EmotesFilter fbs.networking.socket.shop.EmotesFilter
  7 PetsFilter fbs.networking.socket.shop.PetsFilter
  8 MinPrice fbs.item.CurrencyCost
  9 MaxPrice fbs.item.CurrencyCost
  10 SortBy fbs.networking.socket.shop.SortOption
table fbs.networking.socket.shop.GetWishListResponse
  0 Items [fbs.shop.WishListItem]
  1 HasMore bool
table fbs.networking.socket.shop.IAPIdSaleIdPair
  0 IapId string required
  1 SaleId string required
table fbs.networking.socket.shop.ItemCollectionStockUpdateEvent
  0 ItemCollectionId string
  1 SectionIdx ushort
  2 OfferIdx ushort
  3 Stock uint
  4 TotalCollectionStock uint
table fbs.networking.socket.shop.ItemLinkPair
  0 ItemId string
  1 Links [fbs.shop.ShopPageLink]
table fbs.networking.socket.shop.ItemOverrideUpdateEvent
table fbs.networking.socket.shop.LoadWishListRequest
table fbs.networking.socket.shop.LoadWishListResponse
  0 Items [fbs.networking.socket.shop.WishListItemSimple]
table fbs.networking.socket.shop.LogIAPSaleImpressionRequest
table fbs.networking.socket.shop.LogIAPSaleImpressionResponse
table fbs.networking.socket.shop.PetsFilter
table fbs.networking.socket.shop.RedeemCouponCodeRequest
  0 Code string required
table fbs.networking.socket.shop.RedeemCouponCodeResponse
  0 Code fbs.networking.socket.shop.RedeemCouponCodeResponseCode
  1 Success fbs.networking.socket.shop.RedeemCouponCodeSuccessResponse
table fbs.networking.socket.shop.RedeemCouponCodeSuccessResponse
  0 Rewards [fbs.item.GameItem]
table fbs.networking.socket.shop.SellItemsRequest
  0 Items [fbs.item.GameItem] required
table fbs.networking.socket.shop.SellItemsResponse
  0 Wallet fbs.user.Wallet
table fbs.networking.socket.shop.ServerContent
  1 Content union fbs.networking.socket.shop.AnyServerContent
table fbs.networking.socket.shop.SetSeenItemsRequest
  0 DescriptorIds [string] required
table fbs.networking.socket.shop.SetSeenItemsResponse
  0 UnseenItemDescriptorIds [string]
table fbs.networking.socket.shop.SetWishListItemRequest
  0 Item fbs.item.GameItem required
  1 Remove bool
table fbs.networking.socket.shop.SetWishListItemResponse
table fbs.networking.socket.shop.SpinGachaBonusReward
  0 Type fbs.networking.socket.shop.GachaBonusRewardType
  1 Rewards [fbs.item.GameItem]
table fbs.networking.socket.shop.SpinGachaRequest
table fbs.networking.socket.shop.SpinGachaRequestV2
  0 Id string required
  1 FreeSpinType fbs.networking.socket.shop.FreeSpinType
  2 SpinType fbs.networking.socket.shop.GachaSpinType
  3 Count ubyte
table fbs.networking.socket.shop.SpinGachaResponse
table fbs.networking.socket.shop.SpinGachaResponseV2
  0 Wallet fbs.user.Wallet
  1 Gacha fbs.shop.Gacha
  2 Rewards [fbs.item.GameItem]
  3 EventWallet fbs.events.EventWallet
  4 BonusRewards [fbs.networking.socket.shop.SpinGachaBonusReward]
table fbs.networking.socket.shop.StarItemRequest
  0 DescriptorId string required
  1 Star bool = true
  2 AccountBound bool
  3 Metadata fbs.item.ItemMetadata
table fbs.networking.socket.shop.StarItemResponse
table fbs.networking.socket.shop.WishListItemSimple
  0 Id string
  1 IsNFI bool
  2 PetInfo fbs.pet.PetInfo
)";

// The two requests have client tags 33 and 34 in the shop service and the responses server tags 36
// and 37. RewardIndex is a ubyte with default 0: by default the builder leaves out a 0, so a claim
// for index 0 is a table with no slot written, and it reads back as 0 all the same. A reader must
// not take the absent slot for a missing choice. Index 1 is the first one that shows up in the
// buffer. The rewards use DailyVideoReward from kShopSchema, and ResetsIn is unsigned.
constexpr const char* kSocketShopDailyVideosSchema = R"(
table fbs.networking.socket.shop.daily_videos.ClaimDailyVideoRewardRequest
  0 RewardIndex ubyte
table fbs.networking.socket.shop.daily_videos.ClaimDailyVideoRewardResponse
table fbs.networking.socket.shop.daily_videos.GetDailyVideoRewardRequest
table fbs.networking.socket.shop.daily_videos.GetDailyVideoRewardResponse
  0 ResetsIn uint
  1 Rewards [fbs.shop.DailyVideoReward]
)";

// SpinLuckyWheelResponse skips slot 2. There is no union in this namespace, so the gap is not a
// tag, and NextLuckyWheelSpinInV2 has to stay at slot 3, vtable offset 10. The same two fields,
// with the same types, are slots 9 and 10 of ShopSessionMetadata, so a type change should be made
// in both places. WonRewardIndex reads as 0 when it is unwritten, and an unwritten spin type reads
// as FreeSpin. The requests have client tags 29 and 30 in the shop service, the responses server
// tags 32 and 33.
constexpr const char* kSocketShopLuckyWheelSchema = R"(
table fbs.networking.socket.shop.lucky_wheel.GetLuckyWheelRequest
table fbs.networking.socket.shop.lucky_wheel.GetLuckyWheelResponse
  0 Rewards [fbs.item.GameItem]
table fbs.networking.socket.shop.lucky_wheel.SpinLuckyWheelRequest
table fbs.networking.socket.shop.lucky_wheel.SpinLuckyWheelResponse
  0 WonReward fbs.item.GameItem
  1 WonRewardIndex ubyte
  3 NextLuckyWheelSpinInV2 uint
  4 NextLuckyWheelSpinType fbs.shop.LuckyWheelSpinType
)";

// Name is required in GetMarketplaceItemsRequest, so a search without a name still has to store a
// string; an empty one satisfies the mark. The same holds for ListingIds beside AllUncollected,
// where an empty vector is enough. Tags come in two runs in the shop unions: requests 39 to 46
// answer to 42 to 49, and requests 49 to 52 to 53 to 56, so the distance grows from three to four.
// Prices are CurrencyCost tables and not numbers, which lets a null MinPrice mean something other
// than an amount of 0. SortBy reads as NewestFirst when it is unwritten.
constexpr const char* kSocketShopMarketplaceSchema = R"(
enum fbs.networking.socket.shop.marketplace.SortOption ubyte: NewestFirst 0, OldestFirst 1, LowestPriceFirst 2, HighestPriceFirst 3
union fbs.networking.socket.shop.marketplace.TypeFilterContent: TypeClothesFilter 1, TypeEmotesFilter 2, TypeFurnitureFilter 3, TypePetsFilter 4
table fbs.networking.socket.shop.marketplace.BuyListingRequest
  0 ListingId string required
table fbs.networking.socket.shop.marketplace.BuyListingResponse
  0 Result fbs.networking.socket.shop.marketplace.BuyListingResult
table fbs.networking.socket.shop.marketplace.BuyListingResult
  0 CurrencyCost fbs.item.CurrencyCost
  1 Item fbs.item.GameItem
table fbs.networking.socket.shop.marketplace.ClothesFilter
  0 Subtypes [fbs.clothing.ClothingType]
table fbs.networking.socket.shop.marketplace.CollectListingsPaymentRequest
  0 ListingIds [string] required
  1 AllUncollected bool
table fbs.networking.socket.shop.marketplace.CollectListingsPaymentResponse
  0 CurrencyEarned fbs.item.CurrencyCost
table fbs.networking.socket.shop.marketplace.CreateListingRequest
  0 Item fbs.item.GameItem required
  1 Price fbs.item.CurrencyCost required
  2 ExpiredListingId string
table fbs.networking.socket.shop.marketplace.CreateListingResponse
  0 Listing fbs.shop.MyListing
table fbs.networking.socket.shop.marketplace.EmotesFilter
table fbs.networking.socket.shop.marketplace.FurnitureFilter
  0 Subtypes [fbs.furniture.FurnitureType]
table fbs.networking.socket.shop.marketplace.GetFeaturedContentRequest
table fbs.networking.socket.shop.marketplace.GetFeaturedContentResponse
  0 HotItems [fbs.shop.MarketplaceItem]
  1 Gachas [fbs.shop.MarketplaceGacha]
table fbs.networking.socket.shop.marketplace.GetHotItemsRequest
  0 Page ubyte
table fbs.networking.socket.shop.marketplace.GetHotItemsResponse
  0 Items [fbs.shop.MarketplaceItem]
table fbs.networking.socket.shop.marketplace.GetListingMetadataRequest
  0 Item fbs.item.GameItem required
  1 IsNFI bool
table fbs.networking.socket.shop.marketplace.GetListingMetadataResponse
  0 ListingsCount int
  1 FloorPrices [fbs.item.CurrencyCost]
  2 AvgPrices [fbs.item.CurrencyCost]
table fbs.networking.socket.shop.marketplace.GetListingsRequest
  0 Item fbs.item.GameItem required
  1 Page ubyte
  2 IsNFI bool
table fbs.networking.socket.shop.marketplace.GetListingsResponse
  0 Listings [fbs.shop.Listing]
  1 HasMore bool
table fbs.networking.socket.shop.marketplace.GetMarketplaceItemsRequest
  0 Name string required
  1 Rarity [fbs.item.ItemRarity]
  2 ColorTag [fbs.item.ColorTag]
  3 Page ubyte
  4 ClothesFilter fbs.networking.socket.shop.marketplace.ClothesFilter
  5 FurnitureFilter fbs.networking.socket.shop.marketplace.FurnitureFilter
  6 EmotesFilter fbs.networking.socket.shop.marketplace.EmotesFilter
  7 PetsFilter fbs.networking.socket.shop.marketplace.PetsFilter
  8 MinPrice fbs.item.CurrencyCost
  9 MaxPrice fbs.item.CurrencyCost
  10 SortBy fbs.networking.socket.shop.marketplace.SortOption
  11 SearchAfter string
table fbs.networking.socket.shop.marketplace.GetMarketplaceItemsResponse
  0 Items [fbs.shop.MarketplaceItem]
  1 HasMore bool
  2 LastEsIndex string
table fbs.networking.socket.shop.marketplace.GetMyListingsRequest
  0 Status fbs.shop.MyListingFilter
  1 Page ubyte
  2 Query string
table fbs.networking.socket.shop.marketplace.GetMyListingsResponse
  0 Listings [fbs.shop.MyListing]
  1 UncollectedListingsCount uint
  2 UncollectedSum fbs.item.CurrencyCost
  3 HasMore bool
table fbs.networking.socket.shop.marketplace.GetNewlyAvailableItemsRequest
  0 GrabId string required
table fbs.networking.socket.shop.marketplace.GetNewlyAvailableItemsResponse
  0 Gacha fbs.shop.MarketplaceGacha
  1 Items [fbs.shop.MarketplaceItem]
table fbs.networking.socket.shop.marketplace.PetsFilter
table fbs.networking.socket.shop.marketplace.RemoveExpiredListingsRequest
table fbs.networking.socket.shop.marketplace.RemoveExpiredListingsResponse
table fbs.networking.socket.shop.marketplace.RemoveListingRequest
  0 ListingId string required
table fbs.networking.socket.shop.marketplace.RemoveListingResponse
  0 Item fbs.item.GameItem
table fbs.networking.socket.shop.marketplace.TypeClothesFilter
  0 Subtypes [fbs.clothing.ClothingType]
table fbs.networking.socket.shop.marketplace.TypeEmotesFilter
table fbs.networking.socket.shop.marketplace.TypeFurnitureFilter
  0 Subtypes [fbs.furniture.FurnitureType]
table fbs.networking.socket.shop.marketplace.TypePetsFilter
)";

// These seven pairs of messages have no slots, but they fill tags 11 to 17 in both shop unions,
// with request and response on the same number: GetProgressionRoomsRequest and its response are
// both 11, GetDonateOrderRequest and its response both 17. The tables have to be expected even
// though they are empty, since the union members name them as their value types. The order here is
// alphabetical and says nothing about the tags, which are listed in kSocketShopSchema:
// GalleryDonateRequest comes first in this text but has tag 16.
constexpr const char* kSocketShopProgressionSchema = R"(
table fbs.networking.socket.shop.progression.GalleryDonateRequest
table fbs.networking.socket.shop.progression.GalleryDonateResponse
table fbs.networking.socket.shop.progression.GetAvailableDonateItemsRequest
table fbs.networking.socket.shop.progression.GetAvailableDonateItemsResponse
table fbs.networking.socket.shop.progression.GetDonateOrderRequest
table fbs.networking.socket.shop.progression.GetDonateOrderResponse
table fbs.networking.socket.shop.progression.GetGalleryInfoRequest
table fbs.networking.socket.shop.progression.GetGalleryInfoResponse
table fbs.networking.socket.shop.progression.GetProgressionRoomInfoRequest
table fbs.networking.socket.shop.progression.GetProgressionRoomInfoResponse
table fbs.networking.socket.shop.progression.GetProgressionRoomsRequest
table fbs.networking.socket.shop.progression.GetProgressionRoomsResponse
table fbs.networking.socket.shop.progression.SpinProgressionGachaRequest
table fbs.networking.socket.shop.progression.SpinProgressionGachaResponse
)";

// SpinUserGrabResponse holds a union inside a message that is itself a union member. The outer tag
// 28 says which message it is, and the inner one, at slot 0 below Result at 1, tells
// SpinUserGrabSuccess 1 from SpinUserGrabFailed 2. The outcome must be taken from that tag,
// because an unwritten Reason reads as NotAvailable, its zero member. In SetUserGrabRequest the
// required Title is slot 6, behind optional slots, as a required mark does not depend on position.
// Cost is a vector here. Requests and responses share tags 23 to 28, and the two events follow at
// 29 and 30.
constexpr const char* kSocketShopUserGrabSchema = R"(
enum fbs.networking.socket.shop.user_grab.SpinUserGrabFailedReason ubyte: NotAvailable 0, NotEnoughItems 1, TooMuchContention 2
enum fbs.networking.socket.shop.user_grab.UserGrabOwnerNotificationType ubyte: GrabAlmostEmpty 0, GrabEmpty 1, GrabOutOfRarity 2, GrabClaimable 3
union fbs.networking.socket.shop.user_grab.SpinUserGrabResult: SpinUserGrabSuccess 1, SpinUserGrabFailed 2
table fbs.networking.socket.shop.user_grab.ClaimUserGrabRequest
  0 GrabId string required
table fbs.networking.socket.shop.user_grab.ClaimUserGrabResponse
  0 Wallet fbs.user.Wallet
  1 Rewards [fbs.item.GameItem]
table fbs.networking.socket.shop.user_grab.EnableUserGrabRequest
  0 GrabId string required
  1 Enabled bool
table fbs.networking.socket.shop.user_grab.EnableUserGrabResponse
  0 Grab fbs.shop.UserGrab
table fbs.networking.socket.shop.user_grab.GetUserGrabRequest
  0 GrabId string required
table fbs.networking.socket.shop.user_grab.GetUserGrabResponse
  0 Grab fbs.shop.UserGrab
table fbs.networking.socket.shop.user_grab.GetUserGrabSpinHistoryRequest
  0 GrabId string required
  1 LastSpinId string
table fbs.networking.socket.shop.user_grab.GetUserGrabSpinHistoryResponse
  0 Spins [fbs.shop.UserGrabSpinRecord]
table fbs.networking.socket.shop.user_grab.NotifyUserGrabOwnerEvent
  0 Type fbs.networking.socket.shop.user_grab.UserGrabOwnerNotificationType
  1 Title string
  2 Room fbs.room.RoomAddress
  3 FurnitureId string
  4 GrabId string
  5 ItemsLimit uint
  6 Amount uint
  7 Rarity fbs.item.ItemRarity
  8 IsToast bool
table fbs.networking.socket.shop.user_grab.SetUserGrabRequest
  0 RoomId string required
  1 EntityId string required
  2 GrabId string
  3 Cost [fbs.item.CurrencyCost]
  4 Probabilities [fbs.shop.RarityProbabilityPair]
  5 Items [fbs.item.GameItem]
  6 Title string required
table fbs.networking.socket.shop.user_grab.SetUserGrabResponse
  0 Grab fbs.shop.UserGrab
table fbs.networking.socket.shop.user_grab.SpinUserGrabFailed
  0 Reason fbs.networking.socket.shop.user_grab.SpinUserGrabFailedReason
table fbs.networking.socket.shop.user_grab.SpinUserGrabRequest
  0 GrabId string required
  1 Count ubyte
table fbs.networking.socket.shop.user_grab.SpinUserGrabResponse
  1 Result union fbs.networking.socket.shop.user_grab.SpinUserGrabResult
table fbs.networking.socket.shop.user_grab.SpinUserGrabSuccess
  0 Rewards [fbs.item.GameItem]
  1 Wallet fbs.user.Wallet
  2 Grab fbs.shop.UserGrab
table fbs.networking.socket.shop.user_grab.UserGrabUpdatedEvent
  0 Grab fbs.shop.UserGrab
  1 SpinRecord fbs.shop.UserGrabSpinRecord
)";

// RoomProfile.AllowsSpectating has no default mark, so an absent slot reads as false, while the
// field of the same name in CreateRoomRequest and UpdateRoomProfileRequest defaults to true. The
// marks must not be evened out, or absent slots would change meaning. RoomSessionMetadata lists a
// single slot, number 5 at offset 14, and an absent UseLegacyVoiceAPI reads as true. RoomProfile
// skips 8 and 9, neither of them a union tag. In TipJarRecentTip the field called Item is a
// CurrencyCost and not a GameItem, unlike Item and TipItem in the tip messages of the room
// service.
constexpr const char* kRoomSchema = R"(
table fbs.room.RoomPrivilege
  0 User fbs.user.User
  1 IsDesigner bool
  2 IsModerator bool
  3 IsOwner bool
table fbs.room.RoomProfile
  0 Info fbs.room.RoomInfo
  1 CreatedAt long
  2 Privileges [fbs.room.RoomPrivilege]
  3 LayoutName string
  4 RoomDescription string
  5 BannedUsersCount uint
  6 CanEdit bool
  7 CanDelete bool
  10 AllowsSpectating bool
table fbs.room.RoomSessionMetadata
  5 UseLegacyVoiceAPI bool = true
table fbs.room.TipJar
  0 Id string
  1 GoldCollected fbs.item.CurrencyCost
  2 TippersCount uint
  3 RoomOwner fbs.user.User
table fbs.room.TipJarRecentTip
  0 Id string
  1 Item fbs.item.CurrencyCost
  2 Tipper fbs.user.User
  3 TippedAt long
  4 Message string
table fbs.room.TipJarTopTipper
  0 User fbs.user.User
  1 TotalTipped fbs.item.CurrencyCost
)";

// DirectoryRoomCategory has no neutral member: its zero is Chat, so a filter whose category was
// not written reads as Chat, while an unwritten Feature reads as NONE. The choice of no filter can
// be expressed by leaving out CategoryFilter in GetRoomDirectoryRequestV4, which is not required.
// MakeDirectoryFilter fills a filter with Games and Voice, both 1, so both slots are really stored
// in the round trip. DirectoryRoomBanner is used twice in GetRoomDirectoryResponseV4, as a vector
// for the public rooms and as a single table for the event, and its slots must suit both.
constexpr const char* kRoomDirectorySchema = R"(
enum fbs.room.directory.DirectoryRoomCategory ubyte: Chat 0, Games 1, Trade 2, Other 3
enum fbs.room.directory.DirectoryRoomFeature ubyte: NONE 0, Voice 1
table fbs.room.directory.DirectoryRoomBanner
  0 BannerTitle string
  1 BannerImageURL string
  2 BannerStartDate int
  3 BannerEndDate int
  4 Rooms [fbs.room.RoomInfo]
table fbs.room.directory.DirectoryRoomFilter
  0 Category fbs.room.directory.DirectoryRoomCategory
  1 Feature fbs.room.directory.DirectoryRoomFeature
table fbs.room.directory.DirectoryRoomSubcategory
  0 SubdirectoryKey string
  1 LocalizedValue string
)";

// Room.Info is required, so the verifier rejects an iso room without it; Room3D.Info has no such
// mark and has to be checked for null by its readers. The room is what ConnectRoomResponse carries
// in its slot 0, with the local avatar as one table and the remote ones as a vector.
// FurnitureDescriptor refers to RenderLayer, whose zero member is Furniture, so a descriptor
// without a written layer reads as that. EndsIn and Duration of a boost are both uint and
// adjacent, and a swap of their slots would pass verification unnoticed.
constexpr const char* kRoomIsoSchema = R"(
enum fbs.room.iso.RenderLayer byte: Furniture 0, WallDecor 1, Wall 2, Floor 3
table fbs.room.iso.Room
  0 Info fbs.room.RoomInfo required
  1 LayoutName string
  2 Furniture [fbs.furniture.FurnitureEntity]
  3 LocalAvatar fbs.character.Avatar
  4 RemoteAvatars [fbs.character.Avatar]
  5 CanModerate bool
  6 CanDesign bool
  7 RoomBoosts [fbs.room.iso.RoomBoost]
table fbs.room.iso.RoomBoost
  0 UserId string
  1 EndsIn uint
  2 Duration uint
)";

// WorldInfo has Name at slot 0 and Id at slot 1, the reverse of the shop records, where Id comes
// first. Both are strings, so with the numbers swapped a buffer would still verify and merely give
// the name as the id; comparing names against numbers is what reveals it. World begins at slot 1,
// offset 6. Room3D resembles the iso Room but is numbered differently: Info is 1 here and 0 there,
// LocalAvatar 2 against 3, RemoteAvatars 3 against 4. A slot number must not be carried from one
// to the other.
constexpr const char* kRoom3DSchema = R"(
table fbs.room3D.Room3D
  0 World fbs.room3D.World
  1 Info fbs.room.RoomInfo
  2 LocalAvatar fbs.character.Avatar
  3 RemoteAvatars [fbs.character.Avatar]
  4 AssetId string
table fbs.room3D.World
  1 ManifestUrl string
table fbs.room3D.WorldInfo
  0 Name string
  1 Id string
  2 ImageUrl string
)";

// MyListingFilter and MyListingStatus look alike but cannot be cast into each other: Active is 1
// in both, while Expired is 3 in the filter and 4 in the status, and Sold 2 stands against
// Uncollected 2. Several tables have gaps that are no union tags, for example 23 and 28 in Gacha,
// 3 in IAPSaleV2, and 0 and 8 in ShopSessionMetadata. NumAvailable and MaxAvailable are
// NullableInt tables, so null differs from zero; LimitedStockRemaining is a plain uint, where
// absent and zero look the same. The spellings None and NONE both occur and belong to the expected
// names.
constexpr const char* kShopSchema = R"(
enum fbs.shop.DailyVideoRewardType byte: FreeReward 0, AdReward 1
enum fbs.shop.LimitedSaleType ubyte: None 0, LimitedStockItem 1, LimitedTimeItem 2
enum fbs.shop.LuckyWheelSpinType byte: FreeSpin 0, AdSpin 1
enum fbs.shop.MyListingFilter ubyte: All 0, Active 1, Sold 2, Expired 3
enum fbs.shop.MyListingStatus ubyte: Unknown 0, Active 1, Uncollected 2, Collected 3, Expired 4
enum fbs.shop.ShopBadge ubyte: NONE 0, Event 1, Limited 2, Sale 3, Recommended 4, Featured 5, New 6, LimitedTime 7
enum fbs.shop.ShopPageLinkCategory ubyte: Gacha 0, ItemCollection 1
enum fbs.shop.UserGrabState ubyte: Disabled 0, Enabled 1, Undeployed 2
table fbs.shop.CashShop
  0 Iaps fbs.shop.IAPShop
  1 GoldBars [fbs.shop.CashShopItem]
  2 BubbleOffers [fbs.shop.CashShopItem]
table fbs.shop.CashShopItem
  0 Item fbs.item.GameItem
  1 Cost fbs.item.CurrencyCost
  2 IconUrl string
table fbs.shop.DailyVideoReward
  0 Item fbs.item.GameItem
  1 RewardType fbs.shop.DailyVideoRewardType
  2 Claimed bool
table fbs.shop.Gacha
  0 Id string
  1 BackgroundColor fbs.misc.Color
  2 BannerImageUrl string
  3 Cost fbs.item.CurrencyCost
  4 Description string
  5 NumFreeSpins ubyte
  6 Rewards [fbs.item.GameItem]
  7 KompuRewards [fbs.item.GameItem]
  8 Badges [fbs.shop.ShopBadge]
  9 Title string
  10 IsTradable bool
  11 ItemsWon [string]
  12 DidClaimKompu bool
  13 HasExpiration bool
  14 ExpiresIn int
  15 MaleRewards [fbs.item.GameItem]
  16 FemaleRewards [fbs.item.GameItem]
  17 Timer fbs.misc.RechargeTimer
  18 PrimaryImageUrl string
  19 SecondaryImageUrl string
  20 AdSpin fbs.shop.GachaAdSpin
  21 NonLocalizedTitle string
  22 LimitedTimeKompu fbs.shop.GachaLimitedTimeKompu
  24 TotalSpinCount ushort
  25 SpinCountSinceReset ushort
  26 ClaimKompuCount ushort
  27 ExclusiveGoldGrab bool
  29 ProgressRewardsV2 [fbs.shop.GachaProgressReward]
table fbs.shop.GachaAdSpin
  0 NextRenewalPeriodIn uint
  1 SpinsRenewalPeriod uint
  2 UsedSpinsInPeriod uint
  3 MaxSpinsInPeriod uint
table fbs.shop.GachaLimitedTimeKompu
  0 Rewards [fbs.item.GameItem]
  1 ExpiresIn int
  2 StartsIn int
table fbs.shop.GachaProgressReward
  0 Rewards [fbs.item.GameItem]
  1 AwardedAtItemCount ushort
table fbs.shop.IAP
  0 Id string
  1 AppleId string
  2 Currency fbs.item.CurrencyCost
  3 IconUrl string
  4 AdditionalRewards [fbs.item.GameItem]
  6 Sale string
  7 BonusRewards [fbs.item.GameItem]
  8 BgImageUrl string
table fbs.shop.IAPSaleV2
  0 SaleId string
  1 IAPId string
  2 BgImageUrl string
  4 Rewards [fbs.item.GameItem]
  5 PriceMultiplier fbs.misc.NullableFloat
  6 EndsIn fbs.misc.NullableInt
  7 NumAvailable fbs.misc.NullableInt
  8 MaxAvailable fbs.misc.NullableInt
  9 Rulesets [string]
  10 RuleNames [string]
  11 HudHeadPos fbs.misc.NullableInt
  12 HudHeadImageUrlV2 string
  13 HudHeadColor string
table fbs.shop.IAPShop
  0 Iaps [fbs.shop.IAP]
  3 IapSalesV2 [fbs.shop.IAPSaleV2]
table fbs.shop.ItemCollection
  0 Id string
  1 Title string
  2 BannerImageUrl string
  3 Badges [fbs.shop.ShopBadge]
  4 Sections [fbs.shop.ItemCollectionSection]
  5 HasExpiration bool
  6 ExpiresIn int
  7 NumFreePurchases ubyte
  8 BackgroundColor fbs.misc.Color
  9 PrimaryImageUrl string
  10 SecondaryImageUrl string
  11 Explanation string
  12 StartsIn int
  13 LimitedSale fbs.shop.LimitedSaleType
  14 WalletCurrencies [fbs.item.CurrencyCost]
table fbs.shop.ItemCollectionSection
  0 Description string
  1 Offers [fbs.shop.ItemCollectionSectionOffer]
  2 IconUrl string
  3 ForCrew bool
table fbs.shop.ItemCollectionSectionOffer
  0 Title string
  1 Description string
  2 Cost fbs.item.CurrencyCost
  3 MaxPurchasablePerDay ushort
  4 StrikethroughAmount ushort
  5 PctOff ubyte
  6 IsTradable bool
  7 ImageUrl string
  8 Rewards [fbs.item.GameItem]
  9 PurchasesRemaining ushort
  10 LimitedStockTotal uint
  11 LimitedStockRemaining uint
table fbs.shop.Listing
  0 Id string
  1 Price fbs.item.CurrencyCost
  2 Item fbs.item.GameItem
  3 Seller fbs.user.User
  4 CreatedAt long
  5 ExpiresAt long
table fbs.shop.MarketplaceGacha
  0 Id string
  1 BackgroundColor fbs.misc.Color
  2 PrimaryImageUrl string
  3 SecondaryImageUrl string
  4 BannerImageUrl string
  5 Title string
table fbs.shop.MarketplaceItem
  0 Item fbs.item.GameItem
  1 FloorPrices [fbs.item.CurrencyCost]
  2 IsNFI bool
table fbs.shop.MyListing
  0 Id string
  1 Price fbs.item.CurrencyCost
  2 Item fbs.item.GameItem
  3 Status fbs.shop.MyListingStatus
  4 SoldAt fbs.misc.NullableInt
  5 ExpiresAt long
table fbs.shop.RarityProbabilityPair
  0 Rarity fbs.item.ItemRarity
  1 Probability uint
table fbs.shop.ShopPage
  0 DispId string
  1 Links [fbs.shop.ShopPageLink]
table fbs.shop.ShopPageLink
  0 LinkId string
  1 Category fbs.shop.ShopPageLinkCategory
  2 BannerUrl string
  3 Title string
  4 ExpiresIn int
  5 NumFree ubyte
  6 Badges [fbs.shop.ShopBadge]
  7 Cost fbs.item.CurrencyCost
  8 HasExpiration bool
  9 BackgroundColor fbs.misc.Color
  10 PrimaryImageUrl string
  11 SecondaryImageUrl string
  12 AdSpin fbs.shop.GachaAdSpin
  13 SaleType fbs.shop.LimitedSaleType
  14 Stock uint
  15 StartsIn int
table fbs.shop.ShopSessionMetadata
  1 HasNewFeaturedGachas bool
  2 HasNewAvatarItems bool
  3 HasNewClothingItems bool
  4 HasNewFurnitureItems bool
  5 HasNewCashSales bool
  6 UnseenItemDescriptorIds [string]
  7 IapSalesV2 [fbs.shop.IAPSaleV2]
  9 NextLuckyWheelSpinInV2 uint
  10 NextLuckyWheelSpinType fbs.shop.LuckyWheelSpinType
  11 IsRecentSpender bool
  12 HudHeadFeatures [fbs.shop.hud_head.ShopHudFeature]
  13 RoomBoostTokenICId string
  14 RoomVoiceTokenICId string
  15 UgcGrabTaxPct ubyte
  16 HasNewBlackMarket bool
  17 ShouldShowSalesPopup bool
table fbs.shop.UserGrab
  0 Id string
  1 Cost [fbs.item.CurrencyCost]
  2 Probabilities [fbs.shop.RarityProbabilityPair]
  3 Items [fbs.item.GameItem]
  4 State fbs.shop.UserGrabState
  5 User fbs.user.User
  6 Earnings [fbs.item.GameItem]
  7 Version ulong
  8 RoomId string
  9 Title string
table fbs.shop.UserGrabSpinRecord
  0 SpinId string
  1 User fbs.user.User
  2 Cost [fbs.item.CurrencyCost]
  3 ItemsWon [fbs.item.GameItem]
  4 SpunIn long
table fbs.shop.WishListItem
  0 Item fbs.item.GameItem
  1 AddedAt long
  2 MinPrice fbs.item.CurrencyCost
)";

// ShopHudFeature holds only the union, its tag at slot 0 and its value at 1, and
// ShopSessionMetadata carries a vector of such wrappers at slot 12. A wrapper table per element
// lets a single vector mix different feature tables. Six of the eight members have no slots, so
// for them the tag is the whole message. MarketplaceHudFeature keeps tag 3 and its V2 is a
// separate member with tag 8. ListingPriceConstraints is used both directly as the default and
// inside RarityListingPriceConstraints, so a slot change there affects both kinds of limit.
constexpr const char* kShopHudHeadSchema = R"(
union fbs.shop.hud_head.ShopHudFeatureContent: LuckyWheelHudFeature 1, DailyVideosHudFeature 2, MarketplaceHudFeature 3, InAppPurchasesFeature 4, VideoAdsFeature 5, OfferWallsFeature 6, ShopBannerFeature 7, MarketplaceHudFeatureV2 8
table fbs.shop.hud_head.DailyVideosHudFeature
table fbs.shop.hud_head.InAppPurchasesFeature
table fbs.shop.hud_head.ListingPriceConstraints
  0 MinPrices [fbs.item.CurrencyCost]
  1 MaxPrices [fbs.item.CurrencyCost]
table fbs.shop.hud_head.LuckyWheelHudFeature
table fbs.shop.hud_head.MarketplaceHudFeature
table fbs.shop.hud_head.MarketplaceHudFeatureV2
  0 TaxPct ubyte
  1 DefaultPriceConstraints fbs.shop.hud_head.ListingPriceConstraints
  2 RarityPriceConstraints [fbs.shop.hud_head.RarityListingPriceConstraints]
table fbs.shop.hud_head.OfferWallsFeature
table fbs.shop.hud_head.RarityListingPriceConstraints
  0 Rarity fbs.item.ItemRarity
  1 Constraints fbs.shop.hud_head.ListingPriceConstraints
table fbs.shop.hud_head.ShopBannerFeature
  0 Id string
  1 Title string
  2 Subtitle string
  3 ActionUrl string
  4 Priority uint
  5 HasNew bool
table fbs.shop.hud_head.ShopHudFeature
  1 Content union fbs.shop.hud_head.ShopHudFeatureContent
table fbs.shop.hud_head.VideoAdsFeature
)";

// Gives the test cases one shared checker. The schema named by the ZENVAR_SCHEMA_BFBS macro is
// handed over once, on the first call, and not again for each namespace. The reference is not
// const, so whatever state the checker keeps passes from one case to the next.
Zenvar::Tests::SchemaChecker& Checker()
{
    // A function-local static is constructed on first use, not during static initialization, so it
    // does not depend on the order in which other globals are set up. A run that filters out these
    // tests never constructs it.
    static Zenvar::Tests::SchemaChecker checker(ZENVAR_SCHEMA_BFBS);
    return checker;
}

// One test parameter: a label for the test's name and the expected text to compare. Both are plain
// pointers to string literals or constants, which live as long as the program, so copying a
// parameter is cheap and nothing has to be freed.
struct Namespace
{
    // Becomes the last part of the test's name, so it must be unique in the list and consist of
    // letters, digits or underscores, as GoogleTest demands of parameter names.
    const char* Name;
    // One of the constants above, with enums, unions and tables of a single namespace in the
    // notation explained at kCrewSchema.
    const char* Expected;
};

// Has no members of its own: the parameter comes from the base class and the loaded schema from
// Checker(), so there is nothing to set up or tear down per case.
class ServiceSchemaTest : public testing::TestWithParam<Namespace>
{
};

// Runs once per namespace. The expected text goes to the checker, which returns its differences as
// strings, and the case passes when there are none. Namespaces are separate cases, so a difference
// in one does not keep the others from being compared.
TEST_P(ServiceSchemaTest, MatchesTheExpectedSlotsTypesDefaultsAndMembers)
{
    // Fatal on purpose: if the schema did not load, a comparison would say nothing about the
    // slots. The macro's value is printed so that the failure shows which input was tried.
    ASSERT_TRUE(Checker().Loaded()) << ZENVAR_SCHEMA_BFBS;
    // Differences are collected as a list and not asserted one by one, so a single run shows all
    // that the checker returned for this namespace.
    const auto errors = Checker().Check(GetParam().Expected);
    std::string report;
    // Joins the differences with one line for each. With two of them the report has two lines;
    // with none it stays empty and is never printed.
    for (const auto& error : errors)
        report += error + "\n";
    // The emptiness of the list decides the result and the report is only the message, so the text
    // of an error has no influence on passing or failing.
    EXPECT_TRUE(errors.empty()) << report;
}

// A constant takes part in the tests only through its entry here, so a new namespace needs both
// the text above and a line in this list. The function at the end replaces GoogleTest's numeric
// suffixes with the Name, which gives names ending in /Crew or /SocketShop. A filter on such a
// name runs one namespace alone, and it keeps working when entries are added or moved.
INSTANTIATE_TEST_SUITE_P(
    Services, ServiceSchemaTest,
    testing::Values(

        Namespace{"Crew", kCrewSchema},
        Namespace{"Events", kEventsSchema},
        Namespace{"EventsDonate", kEventsDonateSchema},
        Namespace{"EventsPrank", kEventsPrankSchema},
        Namespace{"EventsStyle", kEventsStyleSchema},
        Namespace{"Feed", kFeedSchema},
        Namespace{"FeedAnnouncements", kFeedAnnouncementsSchema},
        Namespace{"Furniture", kFurnitureSchema},
        Namespace{"Inbox", kInboxSchema},
        Namespace{"SocketCrew", kSocketCrewSchema},
        Namespace{"SocketEvents", kSocketEventsSchema},
        Namespace{"SocketEventsDonate", kSocketEventsDonateSchema},
        Namespace{"SocketEventsOotd", kSocketEventsOotdSchema},
        Namespace{"SocketEventsPrank", kSocketEventsPrankSchema},
        Namespace{"SocketEventsStyle", kSocketEventsStyleSchema},
        Namespace{"SocketFeed", kSocketFeedSchema},
        Namespace{"SocketInbox", kSocketInboxSchema},
        Namespace{"SocketNotification", kSocketNotificationSchema},
        Namespace{"SocketRoom", kSocketRoomSchema},
        Namespace{"SocketRoomIso", kSocketRoomIsoSchema},
        Namespace{"SocketRoomIsoParty", kSocketRoomIsoPartySchema},
        Namespace{"SocketRoomTipJar", kSocketRoomTipJarSchema},
        Namespace{"SocketRoomVoice", kSocketRoomVoiceSchema},
        Namespace{"SocketRoom3D", kSocketRoom3DSchema},
        Namespace{"SocketShop", kSocketShopSchema},
        Namespace{"SocketShopDailyVideos", kSocketShopDailyVideosSchema},
        Namespace{"SocketShopLuckyWheel", kSocketShopLuckyWheelSchema},
        Namespace{"SocketShopMarketplace", kSocketShopMarketplaceSchema},
        Namespace{"SocketShopProgression", kSocketShopProgressionSchema},
        Namespace{"SocketShopUserGrab", kSocketShopUserGrabSchema},
        Namespace{"Room", kRoomSchema},
        Namespace{"RoomDirectory", kRoomDirectorySchema},
        Namespace{"RoomIso", kRoomIsoSchema},
        Namespace{"Room3D", kRoom3DSchema},
        Namespace{"Shop", kShopSchema},
        Namespace{"ShopHudHead", kShopHudHeadSchema}
),
    [](const testing::TestParamInfo<Namespace>& info) { return std::string(info.param.Name); });

} // namespace
