// The schema of the envelope, the system, HTTP and user services and the core
// records, as the generated binary schema must describe it: slot numbers,
// types, defaults, required marks, enumerations and union member values.

#include "protocol/Schema.h"
#include "SchemaChecker.h"

#include <gtest/gtest.h>

namespace
{
// Envelope and system service.
constexpr const char* kEnvelopeSchema = R"(
table fbs.APIVersion
  0 Version uint = 100
table fbs.networking.ClientMetadata
  0 Os string required
  1 OsVersion string required
  2 DeviceName string required
  3 DeviceModel string required
  4 DeviceModelIdentifier string required
  5 DeviceManufacturer string required
  6 BundleId string required
  7 VendorId string required
  8 Locale string required
  9 CarrierName string
  10 MobileCountryCode string
  11 MobileNetworkCode string
  12 UtcOffset int
  13 TimezoneName string
  14 CountryCode string
  15 Adid string
  16 IsEmulator bool
  17 AmplitudeDeviceId string
table fbs.networking.ErrorResponse
  0 Message string required
  1 Logout bool
  2 ForcedUpdate bool
  3 Redirect bool
  4 Maintenance bool
  5 PinAuthRequired bool
  6 SuspensionError fbs.networking.SuspensionError
table fbs.networking.SuspensionError
  0 Type fbs.networking.SuspensionType
  1 ReasonMessage string
  2 SuspensionEndsIn uint
enum fbs.networking.SuspensionType ubyte: UNKNOWN 0, UNDER_REVIEW 1, UNDERAGE 2, TEMPORARY 3, PERMANENT 4
table fbs.networking.socket.ClientMessage
  0 Id string
  1 Type fbs.networking.socket.ClientServiceType
  2 Payload [ubyte] required
table fbs.networking.socket.ServerMessage
  0 Id string
  1 Type fbs.networking.socket.ServerServiceType
  2 Payload [ubyte] required
table fbs.networking.socket.KeepAliveEvent
  0 RoomId string
  1 Spectating bool
  2 InstanceId string
enum fbs.networking.socket.ClientServiceType ubyte: LegacyJSON 0, KeepAlive 1, User 2, System 3, Feed 4, Inbox 5, Notifications 6, Room 7, IsoRoom 8, DrawRoom 9, WerewolvesRoom 10, JSON 11, Shop 12, Crew 13, Event 14, Room3D 15
enum fbs.networking.socket.ServerServiceType ubyte: Error 0, LegacyJSON 1, KeepAlive 2, User 3, System 4, Feed 5, Inbox 6, Notification 7, IsoRoom 8, DrawRoom 9, Room 10, WerewolvesRoom 11, JSON 12, Shop 13, Crew 14, Event 15, Room3D 16
union fbs.networking.socket.system.AnyClientContent: SetSessionInfoEvent 1, UpdateClientMetadataAnswer 2
union fbs.networking.socket.system.AnyServerContent: UpdateClientMetadataQuestion 1, SessionMetadataEvent 2, SpectatorSessionMetadataEvent 3
table fbs.networking.socket.system.ClientContent
  1 Content union fbs.networking.socket.system.AnyClientContent
table fbs.networking.socket.system.ServerContent
  1 Content union fbs.networking.socket.system.AnyServerContent
table fbs.networking.socket.system.SessionMetadataEvent
  0 UserSessionMetadata [ubyte]
  1 InboxSessionMetadata [ubyte]
  2 CrewSessionMetadata [ubyte]
  3 Inventory fbs.user.Inventory
  5 ShopSessionMetadata [ubyte]
  6 EventSessionMetadata [ubyte]
table fbs.networking.socket.system.SpectatorSessionMetadataEvent
  0 Room [ubyte]
table fbs.networking.socket.system.SetSessionInfoEvent
table fbs.networking.socket.system.UpdateClientMetadataAnswer
table fbs.networking.socket.system.UpdateClientMetadataQuestion
)";
// HTTP API.
constexpr const char* kHttpSchema = R"(
union fbs.networking.http.HTTPRequestContent: LoginRequest 1, CreateUserRequest 2, GetLocalUsersRequest 3, CheckUsernameRequest 4, LogoutRequest 5, ResetPasswordRequest 6, SuggestAvailableUsernameRequest 7, GetCheckerRequest 8, GetDescriptorsRequest 9
union fbs.networking.http.HTTPResponseContent: networking_ErrorResponse 1 fbs.networking.ErrorResponse, LoginResponse 2, CreateUserResponse 3, GetLocalUsersResponse 4, CheckUsernameResponse 5, LogoutResponse 6, ResetPasswordResponse 7, SuggestAvailableUsernameResponse 8, GetCheckerResponse 9, GetDescriptorsResponse 10
union fbs.networking.http.AnyLoginType: LoginPassword 1, LoginDeviceId 2, LoginFacebook 3, LoginSnapchat 4, LoginApple 5, LoginGoogle 6
enum fbs.networking.http.LoginResponseCodeType ubyte: Success 0, PasswordIncorrect 1, FacebookNotExist 2, SnapchatNotExist 3, AppleIdNotExist 4, DeviceNotExist 5, GoogleIdNotExist 6
enum fbs.networking.http.CreateUserResponseCodeType ubyte: Success 0, NameTaken 1, NameUnacceptable 2, PasswordUnacceptable 3, FacebookTaken 4, EmailUnacceptable 5, SnapchatTaken 6, AppleIdTaken 7, GoogleIdTaken 8
enum fbs.networking.http.UsernameResponseCodeType byte: Success 0, NameTaken 1, NameUnacceptable 2
enum fbs.networking.http.StarterRoomType ubyte: Modern 0, Cute 1, Magical 2, Masculine 3, Glam 4, Nature 5
table fbs.networking.http.HTTPRequest
  1 Content union fbs.networking.http.HTTPRequestContent required
  2 Version string required
  3 SessionToken string
table fbs.networking.http.HTTPResponse
  1 Content union fbs.networking.http.HTTPResponseContent
table fbs.networking.http.LoginRequest
  1 Content union fbs.networking.http.AnyLoginType required
  2 Metadata fbs.networking.ClientMetadata required
table fbs.networking.http.LoginPassword
  0 Username string required
  1 Password string required
table fbs.networking.http.LoginDeviceId
  0 VendorId string required
  1 DeviceId string required
  2 UserId string required
table fbs.networking.http.LoginFacebook
  0 AccessToken string required
table fbs.networking.http.LoginSnapchat
  0 AccessToken string required
table fbs.networking.http.LoginApple
  0 IdentityToken string required
table fbs.networking.http.LoginGoogle
  0 AccessToken string required
table fbs.networking.http.LoginResponse
  0 ResponseCode fbs.networking.http.LoginResponseCodeType
  1 User fbs.user.User
  2 SessionToken string
  3 DeviceId string
table fbs.networking.http.CreateUserRequest
  0 Username string required
  1 Signature string required
  2 Outfit fbs.clothing.ClothingEntityList required
  3 Metadata fbs.networking.ClientMetadata required
  5 Content union fbs.user.AnyRegistrationType
  6 Gender fbs.user.Gender
  7 RoomType fbs.networking.http.StarterRoomType
  8 ContentLanguage string
  9 Birthday string
table fbs.networking.http.CreateUserResponse
  0 ResponseCode fbs.networking.http.CreateUserResponseCodeType
  1 User fbs.user.User
  2 SessionToken string
  3 DeviceId string
table fbs.networking.http.GetLocalUsersRequest
  0 VendorId string required
  1 DeviceId string required
  2 Page uint
table fbs.networking.http.GetLocalUsersResponse
  0 LocalUsers [fbs.user.User]
  1 IsEnd bool
table fbs.networking.http.CheckUsernameRequest
  0 Username string required
table fbs.networking.http.CheckUsernameResponse
  0 ResponseCode fbs.networking.http.UsernameResponseCodeType
table fbs.networking.http.LogoutRequest
  0 UserId string required
  1 VendorId string required
table fbs.networking.http.ResetPasswordRequest
  0 Username string required
table fbs.networking.http.SuggestAvailableUsernameRequest
  0 Seed string
table fbs.networking.http.SuggestAvailableUsernameResponse
  0 Name string
table fbs.networking.http.GetCheckerRequest
table fbs.networking.http.GetDescriptorsRequest
table fbs.networking.http.LogoutResponse
table fbs.networking.http.ResetPasswordResponse
table fbs.networking.http.GetCheckerResponse
table fbs.networking.http.GetDescriptorsResponse
)";
// User and activity records.
constexpr const char* kUserRecordsSchema = R"(
enum fbs.user.Privilege byte: Banned 0, NotRegistered 1, Normal 2, Verified 3, Normal2 4, Moderator 5, Moderator2 6, Moderator3 7, Admin 8
enum fbs.user.Gender byte: Unknown 0, Male 1, Female 2
enum fbs.user.UserBadge ubyte: NONE 0, CCC 1, StaffCommunityManager 2, StaffDeveloper 3, StaffArtist 4, NPC 5, Moderator 6
enum fbs.user.SettingType ubyte: Bool 0
enum fbs.user.NotificationSource byte: Off 0, FromFriends 1, FromFollows 2, FromEveryone 3
union fbs.user.AnyRegistrationType: RegistrationEmailAndPassword 1, RegistrationFacebook 2 fbs.user.RegistrationGoogle, RegistrationSnapchat 3 fbs.user.RegistrationGoogle, RegistrationApple 4 fbs.user.RegistrationGoogle, RegistrationEmail 5, RegistrationPassword 6, RegistrationGoogle 7
enum fbs.user.RegistrationType ubyte: Email 0, Facebook 1, Snapchat 2, Apple 3, Google 4
union fbs.user.AnyUserFeature: LeaveRoomIndicatorsFeature 1
table fbs.user.User
  0 Id string
  1 Username string
  2 Outfit fbs.clothing.ClothingEntityList
  3 Privilege fbs.user.Privilege
  4 LastActiveIn int
  5 HideOnlineStatus bool
  6 Gender fbs.user.Gender
  7 Badge fbs.user.UserBadge
  9 Pet fbs.pet.PetEntity
  10 IsBot bool
table fbs.user.UserStatus
  0 User fbs.user.User
  1 ActiveRoom fbs.room.RoomAddress
  2 IsFollower bool
  3 IsFollowing bool
  4 IsBlocked bool
  5 WaitingOnRequest bool
  6 IsSpectating bool
table fbs.user.Profile
  0 UserStatus fbs.user.UserStatus
  1 Bio string
  3 NumFriends uint
  4 NumFollowers uint
  5 NumFollowing uint
  6 Crew fbs.crew.Crew
  7 JoinedAt long
  8 HideNewsfeed bool
  9 HideOnlineStatus bool
  10 HideCurrentRoom bool
  11 HideCountry bool
  12 CountryCode string
  13 Pose fbs.user.Pose
  14 IsDeactivated bool
table fbs.user.Pose
  0 AnimationId string required
  1 FrameTime float
  2 FaceDirection fbs.geometry.IsoDirection
table fbs.user.SavedOutfit
  0 Id string required
  1 Outfit fbs.clothing.ClothingEntityList required
  2 Pet fbs.pet.PetEntity
table fbs.user.Wallet
  0 Bubbles uint
  1 Gold uint
  2 GrabTokens uint
  3 PromoTokens uint
  4 RoomBoostTokens uint
  5 RoomVoiceTokens uint
  6 TarnvikCoins uint
  7 Cash uint
  8 CustomCurrencies [fbs.item.CustomCurrency]
table fbs.user.Inventory
  0 Clothing [fbs.clothing.ClothingItem]
  1 Furniture [fbs.furniture.FurnitureItem]
  2 Emotes [fbs.emote.EmoteItem]
  3 Pets [fbs.pet.PetItem]
table fbs.user.UserSessionMetadata
  0 PrivacySettings [fbs.user.Setting]
  1 NotificationSettings [fbs.user.NotificationSetting]
  2 UnseenActivities uint
  3 LocalUser fbs.user.User
  4 Wallet fbs.user.Wallet
  7 Campaigns [fbs.quest.Campaign]
  8 Email string
  9 NumSessions int
  10 CumSpend int
  13 AvailableContentLanguages [string]
  15 RegistrationStatus fbs.user.RegistrationStatus
  17 PinEnabled bool
  18 ShowEnablePinWarning bool
  19 Birthday string
  20 IsAdult bool
  22 Features [fbs.user.UserFeature]
  24 OwnedNFTOutfits [fbs.clothing.NFTOutfit]
table fbs.user.Setting
  0 Identifier string required
  1 Type fbs.user.SettingType
  2 Display string required
  3 Value string required
table fbs.user.NotificationSetting
  0 Identifier string required
  1 Source fbs.user.NotificationSource
  2 Display string
  3 Example string
table fbs.user.RegistrationStatus
  0 Email string
  1 HasPassword bool
  2 FacebookName string
  3 SnapchatName string
  4 AppleName string
  5 GoogleName string
table fbs.user.RegistrationEmailAndPassword
table fbs.user.RegistrationEmail
  0 Email string required
table fbs.user.RegistrationPassword
  0 Password string required
table fbs.user.RegistrationGoogle
  0 AccessToken string required
table fbs.user.UserFeature
  1 Content union fbs.user.AnyUserFeature
table fbs.user.LeaveRoomIndicatorsFeature
enum fbs.user.ActivityType byte: Unknown 0, CommentedPost 1, Followed 2, FollowAccepted 3, FollowRequest 4, LikedComment 5, LikedPost 6, MentionedComment 7, MentionedPost 8, Reposted 9, GrabEmpty 10, GrabAlmostEmpty 11, GrabRarity 12, MarketplaceListingsExpired 13
union fbs.user.AnyPinnedActivity: PinnedActivityFollowRequestsCount 1, PinnedActivityGrabToClaim 2, PinnedActivityTipJarClaimable 3, PinnedActivityMarketplaceClaimable 4
table fbs.user.Activity
  0 Id string
  1 User fbs.user.User
  2 Type fbs.user.ActivityType
  3 Post fbs.feed.Post
  4 Comment fbs.feed.Comment
  5 IsFollower bool
  6 IsFollowing bool
  7 GrabMetadata fbs.user.ActivityGrabMetadata
  8 ExpiredListingsMetadata fbs.user.ActivityMarketplaceListingsMetadata
table fbs.user.ActivityGrabMetadata
  0 Title string
  1 Room fbs.room.RoomAddress
  2 FurnitureId string
  3 Rarity fbs.item.ItemRarity
  4 ItemsLimit uint
table fbs.user.ActivityMarketplaceListingsMetadata
  0 LastItem fbs.item.GameItem
  1 ExpiredListingsCount uint
table fbs.user.PinnedActivity
  1 Data union fbs.user.AnyPinnedActivity
table fbs.user.PinnedActivityFollowRequestsCount
  0 Count uint
table fbs.user.PinnedActivityGrabToClaim
  0 Title string
  1 Room fbs.room.RoomAddress
  3 FurnitureId string
  4 LastUpdatedIn int
  5 Amount uint
table fbs.user.PinnedActivityTipJarClaimable
  0 Room fbs.room.RoomAddress
  1 GoldEarned fbs.item.CurrencyCost
  2 FurnitureId string
  3 FurnitureRenderState string
  4 LastUpdateIn int
table fbs.user.PinnedActivityMarketplaceClaimable
  0 LastItem fbs.item.GameItem
  1 UncollectedListingsCount uint
  2 UncollectedSum fbs.item.CurrencyCost
  3 LastUpdateIn int
)";
// User service.
constexpr const char* kUserServiceSchema = R"(
union fbs.networking.socket.user.AnyClientContent: GetUserProfileRequest 1, SetUserOutfitRequest 2, UpdateProfileRequest 3, GetActivitiesRequest 4, BlockUserRequest 5, SetPushTokenRequest 6, GetOnlineFriendsRequest 7, SetPasswordRequest 8, SetSettingsRequest 9, GetRecentUsersRequest 10, GetBatchUsersRequest 11, AddStorefrontListingRequest 12, BuyStorefrontListingSlotRequest 13, RemoveStorefrontListingRequest 14, GetStorefrontRequest 15, ConnectFacebookRequest 16, ReportUserRequest 17, ModerateUserRequest 18, GetModerationHistoryRequest 19, AckInventoryChangeRequest 20, GetDailyRewardRequest 21, AutocompleteUsersRequest 22, AdvertiseStorefrontListingRequest 23, StartTutorialRequest 24, FinishTutorialRequest 25, ClaimQuestRequest 26, NotifyQuestActionRequest 27, NotifyDailyCampaignExpiredRequest 28, AddSavedOutfitRequest 29, GetSavedOutfitsRequest 30, RemoveSavedOutfitRequest 31, AddRegistrationRequest 32, RemoveRegistrationRequest 33, SetPasswordRequestV2 34, GetActivitiesRequestV2 35, ChangeUsernameRequest 36, GetChangeUsernameInfoRequest 37, CheckChangeUsernameRequest 38, pin_DisablePinRequest 39 fbs.networking.socket.user.pin.DisablePinRequest, pin_EnablePinRequest 40 fbs.networking.socket.user.pin.EnablePinRequest, pin_AuthPinRequest 41 fbs.networking.socket.user.pin.AuthPinRequest, pin_DisableLostPinRequest 42 fbs.networking.socket.user.pin.DisableLostPinRequest, GetMiniProfileRequest 100, SetBirthdayRequest 101, AckWarningMessageRequest 102, skypass_CollectSkyPassRewardRequest 103 fbs.networking.socket.user.skypass.CollectSkyPassRewardRequest, skypass_PurchaseTierRequest 104 fbs.networking.socket.user.skypass.PurchaseTierRequest, CreateWebLoginTokenRequest 105, SubmitNPSRequest 106, SetObjectPinRequest 107, GetCreatedItemsRequest 108, GetUserCreationsRequest 109
union fbs.networking.socket.user.AnyServerContent: GetUserProfileResponse 1, SetUserOutfitResponse 2, UpdateProfileResponse 3, GetActivitiesResponse 4, BlockUserResponse 5, SetPushTokenResponse 6, GetOnlineFriendsResponse 7, SetPasswordResponse 8, SetSettingsResponse 9, GetRecentUsersResponse 10, GetBatchUsersResponse 11, InventoryChangeEvent 12, HomeInventoryUpdateEvent 13, AddStorefrontListingResponse 14, BuyStorefrontListingSlotResponse 15, RemoveStorefrontListingResponse 16, GetStorefrontResponse 17, ConnectFacebookResponse 18, ReportUserResponse 19, ModerateUserResponse 20, GetModerationHistoryResponse 21, AckInventoryChangeResponse 22, GetDailyRewardResponse 23, QuestUpdatedEvent 24, AutocompleteUsersResponse 25, AdvertiseStorefrontListingResponse 26, StartTutorialResponse 27, StartTutorialEvent 28, FinishTutorialResponse 29, ClaimQuestResponse 30, CampaignUpdatedEvent 31, NotifyQuestActionResponse 32, NotifyDailyCampaignExpiredResponse 33, AddSavedOutfitResponse 34, GetSavedOutfitsResponse 35, RemoveSavedOutfitResponse 36, GetMiniProfileResponse 37, AddRegistrationResponse 38, RemoveRegistrationResponse 39, RegistrationPopupEvent 40, GetActivitiesResponseV2 41, ChangeUsernameResponse 42, GetChangeUsernameInfoResponse 43, CheckChangeUsernameResponse 44, pin_DisablePinResponse 45 fbs.networking.socket.user.pin.DisablePinResponse, pin_EnablePinResponse 46 fbs.networking.socket.user.pin.EnablePinResponse, pin_AuthPinResponse 47 fbs.networking.socket.user.pin.AuthPinResponse, pin_DisableLostPinResponse 48 fbs.networking.socket.user.pin.DisableLostPinResponse, SetBirthdayResponse 49, AgePromptEvent 50, AckWarningMessageResponse 51, WarningEvent 52, skypass_CollectSkyPassRewardResponse 53 fbs.networking.socket.user.skypass.CollectSkyPassRewardResponse, skypass_PurchaseTierResponse 54 fbs.networking.socket.user.skypass.PurchaseTierResponse, skypass_SkyPassSeasonUpdateEvent 55 fbs.networking.socket.user.skypass.SkyPassSeasonUpdateEvent, UserFeatureUpdateEvent 56, CreateWebLoginTokenResponse 57, SubmitNPSResponse 58, MuteEvent 59, SetObjectPinResponse 60, GetCreatedItemsResponse 61, GetUserCreationsResponse 62
table fbs.networking.socket.user.ClientContent
  1 Content union fbs.networking.socket.user.AnyClientContent
table fbs.networking.socket.user.ServerContent
  1 Content union fbs.networking.socket.user.AnyServerContent
table fbs.networking.socket.user.GetUserProfileRequest
  0 UserId string
  1 Username string
table fbs.networking.socket.user.GetUserProfileResponse
  0 Profile fbs.user.Profile
table fbs.networking.socket.user.UpdateProfileRequest
  0 Bio string
  1 HideNewsfeed bool
  2 HideOnlineStatus bool
  3 HideCurrentRoom bool
  4 HideCountry bool
  5 Pose fbs.user.Pose
table fbs.networking.socket.user.UpdateProfileResponse
  0 Profile fbs.user.Profile
table fbs.networking.socket.user.GetMiniProfileRequest
  0 UserId string required
table fbs.networking.socket.user.GetMiniProfileResponse
  0 Bio string
  1 Crew fbs.crew.Crew
  2 Status fbs.user.UserStatus
table fbs.networking.socket.user.SetPasswordRequestV2
  0 NewPassword string required
  1 CurrentPassword string
table fbs.networking.socket.user.AddRegistrationRequest
  1 Content union fbs.user.AnyRegistrationType required
table fbs.networking.socket.user.AddRegistrationResponse
  0 RegistrationStatus fbs.user.RegistrationStatus
table fbs.networking.socket.user.RemoveRegistrationRequest
  0 Type fbs.user.RegistrationType
table fbs.networking.socket.user.RemoveRegistrationResponse
  0 RegistrationStatus fbs.user.RegistrationStatus
table fbs.networking.socket.user.CheckChangeUsernameRequest
  0 NewUsername string required
table fbs.networking.socket.user.CheckChangeUsernameResponse
  0 ResponseCode fbs.networking.socket.user.ChangeUsernameResponseCodeType
  1 ChangePrice fbs.item.CurrencyCost
table fbs.networking.socket.user.ChangeUsernameRequest
  0 NewUsername string required
  1 Price fbs.item.CurrencyCost required
table fbs.networking.socket.user.ChangeUsernameResponse
  0 ResponseCode fbs.networking.socket.user.ChangeUsernameResponseCodeType
  1 Wallet fbs.user.Wallet
table fbs.networking.socket.user.GetChangeUsernameInfoResponse
  0 ReservedUsername string
  1 ReservedUsernameUntil long
  2 NextChangePrice fbs.item.CurrencyCost
  3 FullChangePrice fbs.item.CurrencyCost
table fbs.networking.socket.user.SetBirthdayRequest
  0 UserId string required
  1 Birthday string required
table fbs.networking.socket.user.AckWarningMessageRequest
  0 UserId string required
table fbs.networking.socket.user.WarningEvent
  0 ReasonMessage string
  1 OffenseType string
table fbs.networking.socket.user.MuteEvent
  0 ReasonMessage string
table fbs.networking.socket.user.SetSettingsRequest
  0 PrivacySettings [fbs.user.Setting] required
  1 NotificationSettings [fbs.user.NotificationSetting] required
table fbs.networking.socket.user.SetPushTokenRequest
  0 OneSignalPlayerId string required
table fbs.networking.socket.user.CreateWebLoginTokenRequest
  0 RedirectUrl string required
table fbs.networking.socket.user.CreateWebLoginTokenResponse
  0 Token string
enum fbs.networking.socket.user.ChangeUsernameResponseCodeType byte: Success 0, NameTaken 1, NameUnacceptable 2
table fbs.networking.socket.user.pin.EnablePinRequest
  0 Pin string required
table fbs.networking.socket.user.pin.DisablePinRequest
  0 Pin string required
table fbs.networking.socket.user.pin.AuthPinRequest
  0 Pin string required
table fbs.networking.socket.user.pin.AuthPinResponse
  0 ResponseCode fbs.networking.socket.user.pin.AuthPinResponseCodeType
table fbs.networking.socket.user.pin.DisablePinResponse
  0 ResponseCode fbs.networking.socket.user.pin.AuthPinResponseCodeType
enum fbs.networking.socket.user.pin.AuthPinResponseCodeType byte: Success 0, Wrong 1
table fbs.networking.socket.user.pin.DisableLostPinRequest
table fbs.networking.socket.user.pin.DisableLostPinResponse
table fbs.networking.socket.user.pin.EnablePinResponse
table fbs.networking.socket.user.skypass.CollectSkyPassRewardRequest
table fbs.networking.socket.user.skypass.CollectSkyPassRewardResponse
table fbs.networking.socket.user.skypass.PurchaseTierRequest
table fbs.networking.socket.user.skypass.PurchaseTierResponse
table fbs.networking.socket.user.skypass.SkyPassSeasonUpdateEvent
table fbs.networking.socket.user.GetOnlineFriendsRequest
  0 Page ubyte
table fbs.networking.socket.user.GetOnlineFriendsResponse
  0 Friends [fbs.user.User]
table fbs.networking.socket.user.GetRecentUsersResponse
  0 Users [fbs.user.UserStatus]
table fbs.networking.socket.user.GetBatchUsersRequest
  0 UserIds [string] required
table fbs.networking.socket.user.GetBatchUsersResponse
  0 Users [fbs.user.User]
table fbs.networking.socket.user.AutocompleteUsersRequest
  0 SearchString string required
table fbs.networking.socket.user.AutocompleteUsersResponse
  0 Results [fbs.user.User]
table fbs.networking.socket.user.BlockUserRequest
  0 UserId string required
  1 Block bool
table fbs.networking.socket.user.BlockUserResponse
  0 Profile fbs.user.Profile
table fbs.networking.socket.user.ReportUserRequest
  0 OffenderId string required
  1 Offense string required
  2 Notes string
  3 Chats [string]
  4 ContentType fbs.networking.socket.user.ReportedContentType
  5 ContentId string
  6 ContentKey string
table fbs.networking.socket.user.ModerateUserRequest
  0 OffenderId string required
  1 Offense string required
  2 Resolution fbs.networking.socket.user.ResolutionType
  3 PostId string
  4 CommentId string
  5 Explanation string
  6 Notes string
  7 Chats deprecated
enum fbs.networking.socket.user.ReportedContentType ubyte: None_ 0, Room 1, Post 2, Comment 3, Message 4, Chat 5, Profile 6, Voice 7, TipMessage 8, VWMessage 9, InboxMessage 10, TipJarMessage 11
enum fbs.networking.socket.user.ResolutionType byte: Warn 0, Ban1Hour 1, Ban12Hour 2, Ban24Hour 3, Ban3Day 4, Ban1Week 5
table fbs.networking.socket.user.GetActivitiesRequestV2
  0 Page int
table fbs.networking.socket.user.GetActivitiesResponseV2
  0 Activities [fbs.user.Activity]
  1 PinnedActivities [fbs.user.PinnedActivity]
  2 HasMore bool
table fbs.networking.socket.user.SetUserOutfitRequest
  0 Outfit fbs.clothing.ClothingEntityList required
  1 Pet fbs.pet.PetEntity
table fbs.networking.socket.user.SetUserOutfitResponse
  0 Outfit fbs.clothing.ClothingEntityList
table fbs.networking.socket.user.AddSavedOutfitRequest
  0 Outfit fbs.clothing.ClothingEntityList required
  1 Pet fbs.pet.PetEntity
table fbs.networking.socket.user.GetSavedOutfitsResponse
  0 SavedOutfits [fbs.user.SavedOutfit]
table fbs.networking.socket.user.RemoveSavedOutfitRequest
  0 SavedOutfitId string required
table fbs.networking.socket.user.AddStorefrontListingRequest
  0 Item fbs.item.GameItem required
table fbs.networking.socket.user.RemoveStorefrontListingRequest
  0 Item fbs.item.GameItem required
table fbs.networking.socket.user.GetStorefrontRequest
  0 UserId string required
table fbs.networking.socket.user.GetStorefrontResponse
  0 StorefrontListings [fbs.item.GameItem]
table fbs.networking.socket.user.GetUserCreationsRequest
  0 UserId string required
table fbs.networking.socket.user.GetUserCreationsResponse
  0 DesignedItemsContent fbs.networking.socket.user.UserDesignedItems
  1 RoomsContent fbs.networking.socket.user.UserRooms
table fbs.networking.socket.user.UserDesignedItems
  0 Items [fbs.item.GameItem]
  1 HasMore bool
table fbs.networking.socket.user.UserRooms
  0 Rooms [fbs.room.RoomInfo]
  1 HasMore bool
table fbs.networking.socket.user.GetCreatedItemsRequest
  0 UserId string required
  1 Page uint
table fbs.networking.socket.user.GetCreatedItemsResponse
  0 Items [fbs.item.GameItem]
  1 HasMore bool
table fbs.networking.socket.user.SetObjectPinRequest
  0 ObjectId string required
  1 ObjectType fbs.networking.socket.user.ObjectPinType
  2 Unpin bool
  3 ParentId string
enum fbs.networking.socket.user.ObjectPinType byte: Room 0, DesignedItem 1, Post 2, Comment 3, Showcase 4
table fbs.networking.socket.user.QuestUpdatedEvent
  0 Quest fbs.quest.Quest
table fbs.networking.socket.user.CampaignUpdatedEvent
  0 Campaign fbs.quest.Campaign
table fbs.networking.socket.user.AckInventoryChangeRequest
table fbs.networking.socket.user.AckInventoryChangeResponse
table fbs.networking.socket.user.AckWarningMessageResponse
table fbs.networking.socket.user.AddSavedOutfitResponse
table fbs.networking.socket.user.AddStorefrontListingResponse
table fbs.networking.socket.user.AdvertiseStorefrontListingRequest
table fbs.networking.socket.user.AdvertiseStorefrontListingResponse
table fbs.networking.socket.user.AgePromptEvent
table fbs.networking.socket.user.BuyStorefrontListingSlotRequest
table fbs.networking.socket.user.BuyStorefrontListingSlotResponse
table fbs.networking.socket.user.ClaimQuestRequest
table fbs.networking.socket.user.ClaimQuestResponse
table fbs.networking.socket.user.ConnectFacebookRequest
table fbs.networking.socket.user.ConnectFacebookResponse
table fbs.networking.socket.user.FinishTutorialRequest
table fbs.networking.socket.user.FinishTutorialResponse
table fbs.networking.socket.user.GetActivitiesRequest
table fbs.networking.socket.user.GetActivitiesResponse
table fbs.networking.socket.user.GetChangeUsernameInfoRequest
table fbs.networking.socket.user.GetDailyRewardRequest
table fbs.networking.socket.user.GetDailyRewardResponse
table fbs.networking.socket.user.GetModerationHistoryRequest
table fbs.networking.socket.user.GetModerationHistoryResponse
table fbs.networking.socket.user.GetRecentUsersRequest
table fbs.networking.socket.user.GetSavedOutfitsRequest
table fbs.networking.socket.user.HomeInventoryUpdateEvent
table fbs.networking.socket.user.InventoryChangeEvent
table fbs.networking.socket.user.ModerateUserResponse
table fbs.networking.socket.user.NotifyDailyCampaignExpiredRequest
table fbs.networking.socket.user.NotifyDailyCampaignExpiredResponse
table fbs.networking.socket.user.NotifyQuestActionRequest
table fbs.networking.socket.user.NotifyQuestActionResponse
table fbs.networking.socket.user.RegistrationPopupEvent
table fbs.networking.socket.user.RemoveSavedOutfitResponse
table fbs.networking.socket.user.RemoveStorefrontListingResponse
table fbs.networking.socket.user.ReportUserResponse
table fbs.networking.socket.user.SetBirthdayResponse
table fbs.networking.socket.user.SetObjectPinResponse
table fbs.networking.socket.user.SetPasswordRequest
table fbs.networking.socket.user.SetPasswordResponse
table fbs.networking.socket.user.SetPushTokenResponse
table fbs.networking.socket.user.SetSettingsResponse
table fbs.networking.socket.user.StartTutorialEvent
table fbs.networking.socket.user.StartTutorialRequest
table fbs.networking.socket.user.StartTutorialResponse
table fbs.networking.socket.user.SubmitNPSRequest
table fbs.networking.socket.user.SubmitNPSResponse
table fbs.networking.socket.user.UserFeatureUpdateEvent
)";
// Item, clothing, character, emote, pet, geometry, entity and misc records.
constexpr const char* kRecordsSchema = R"(
enum fbs.item.CurrencyType ubyte: Bubbles 0, Gold 1, Grab 2, LuckyTokens 3, Energy 4, PromoTokens 5, RoomBoostTokens 6, RoomVoiceTokens 7, TarnvikCoins 8, Cash 9, CustomCurrency 10
enum fbs.item.GameItemType ubyte: Unknown 0, Clothing 1, Gold 2, Bubbles 3, Grab 4, Emote 5, Collectible 6, Furniture 7, Trophy 8, GiftPack 9, VIP 10, BlackBox 11, Badge 12, Mystery 13, EventTicket 14, Energy 15, LuckyTokens 16, Chips 17, RandomChest 18, Xp 19, SpecificGrab 20, PromoTokens 21, SkyPassStars 22, RoomBoostTokens 23, RoomVoiceTokens 24, TarnvikCoins 25, Cash 26, CustomCurrency 27, Pet 28
enum fbs.item.ItemRarity byte: None 0, Common 1, Uncommon 2, Rare 3, Epic 4, Legendary 5, Mythical 6
enum fbs.item.ColorTag byte: Red 0, Orange 1, Yellow 2, Green 3, Blue 4, Purple 5, Pink 6, Brown 7, Black 8, White 9, Gray 10
table fbs.item.GameItem
  0 Id string
  1 Type fbs.item.GameItemType
  2 Amount int
  3 Text string
  4 SubText string
  5 ExpiresIn int
  6 HasExpiration bool
  7 ImageUrl string
  8 Highlighted bool
  9 AccountBound bool
  10 Metadata fbs.item.ItemMetadata
  11 PetInfo fbs.pet.PetInfo
  12 WorldId string
  13 IsPinned bool
table fbs.item.ItemMetadata
  0 NfiMetadata fbs.item.NFIItemMetadata
  1 NfiTemplateMetadata fbs.item.NFITemplateMetadata
  2 NftMetadata fbs.item.NFTMetadata
  3 RemoteRenderMetadata fbs.item.RemoteRenderMetadata
table fbs.item.NFIItemMetadata
  0 StackId string required
  1 ItemNumber uint
table fbs.item.NFITemplateMetadata
table fbs.item.NFTMetadata
  0 TokenId string required
  1 Contract string
table fbs.item.CurrencyCost
  0 Amount int
  1 Type fbs.item.CurrencyType
  2 CustomCurrencyId string
table fbs.item.CustomCurrency
  0 Id string
  1 Amount int
table fbs.item.CustomCurrencyDescriptor
  0 Id string
  1 Name string
  2 ThumbnailUrl string
  3 RegularUrl string
  4 PackUrl string
  5 Description string
table fbs.item.ShopAttributes
  0 Cost fbs.item.CurrencyCost
  2 Rarity fbs.item.ItemRarity
  3 SellPrice fbs.item.CurrencyCost
  6 Tradable bool
  7 ColorTags [fbs.item.ColorTag]
  8 Exclude bool
  9 InspiredBy [string]
table fbs.item.ItemColor
  0 Palettes [fbs.item.ItemColorPalette]
  1 LinkedTypes deprecated
  2 Dependent [fbs.item.DependentColors]
table fbs.item.ItemColorPalette
  0 Colors [string] required
table fbs.item.DependentColors
  0 Type fbs.clothing.ClothingType
  1 SourceItemColorIndex short
  2 TargetItemColorIndex short
table fbs.item.RemoteRenderMetadata
enum fbs.clothing.ClothingType byte: Bag 0, Blush 1, Body 2, Dress 3, Earrings 4, Eye 5, Eyebrow 6, FaceHair 7, Freckle 8, Glasses 9, Gloves 10, HairBack 11, HairFront 12, Handbag 13, Hat 14, Mole 15, Mouth 16, Necklace 17, Nose 18, Pants 19, Shirt 20, Shoes 21, Shorts 22, Skirt 23, Watch 24, Tattoo 25, FullSuit 26, Sock 27, Aura 28, Jacket 29, Lash 30
enum fbs.clothing.ClothingGroupType byte: All 0, Skin 1, Hair 2, HairBack 3, Eyes 4, Eyebrows 5, Nose 6, Mouth 7, Extras 8, Top 9, Bottom 10, FullBody 11, Accessory 12, Shoe 13, Aura 14
table fbs.clothing.ClothingDescriptor
  0 Id string required
  1 UpdatedAt long
  2 Name string
  3 Type fbs.clothing.ClothingType
  4 Color fbs.item.ItemColor
  5 FrontSkinAttachments [fbs.clothing.SkinAttachment]
  6 BackSkinAttachments [fbs.clothing.SkinAttachment]
  7 ShopAttributes fbs.item.ShopAttributes required
  8 Creator bool
  9 HiddenSkinParts [string]
  10 Gender fbs.user.Gender
  11 LinkEquipId string
  12 SkeletonId string
table fbs.clothing.SkinAttachment
  0 BoneName string required
  1 SlotName string required
  2 Attachment string required
  3 AttachmentName string
  4 Layers deprecated
table fbs.clothing.ClothingEntity
  0 DescriptorId string required
  1 DescriptorVersion int
  2 ActivePalette byte
  3 AccountBound bool
  4 Metadata fbs.item.ItemMetadata
table fbs.clothing.ClothingEntityList
  0 Entities [fbs.clothing.ClothingEntity] required
table fbs.clothing.ClothingItem
  0 DescriptorId string
  1 OwnedAmount uint
  2 WornAmount ubyte
  3 ActivePalette ubyte
  4 UpdatedAt long
  5 Starred bool
  6 AccountBoundAmount uint
  7 AccountBoundWornAmount ubyte
  8 AccountBoundStarred bool
  9 Metadata fbs.item.ItemMetadata
  10 AcquiredAt long
  12 LastWornAt long
table fbs.clothing.NFTOutfit
  0 Id string
  1 Name string
  2 Description string
  3 PreviewUrl string
  4 Clothes [fbs.clothing.ClothingEntity]
union fbs.character.AnyAvatarPosition: geometry_Vec3 1 fbs.geometry.Vec3, geometry_AnchorPosition 2 fbs.geometry.AnchorPosition, room3D_Room3DPos 3 fbs.room3D.Room3DPos
table fbs.character.Avatar
  0 UserId string
  1 Username string
  3 Position union fbs.character.AnyAvatarPosition
  4 RenderState fbs.entity.RenderState
  5 Outfit fbs.clothing.ClothingEntityList
  6 Indicator fbs.room.indicator.Indicator
  8 IsNPC bool
  9 IdleState string
  10 IsSpeaker bool
  11 IsMuted bool
  12 Pet fbs.pet.PetEntity
  13 IsBot bool
  14 IsBlocked bool
table fbs.emote.EmoteDescriptor
  0 Id string
  1 ImageUrl string
  2 IconUrl string
  3 Name string
  6 ShopAttributes fbs.item.ShopAttributes
table fbs.emote.EmoteItem
  0 DescriptorId string
  1 OwnedAmount uint
  2 UpdatedAt long
  3 Starred bool
  4 AccountBoundAmount uint
  5 AccountBoundStarred bool
union fbs.pet.AnyBehavior: FollowOwnerBehavior 1
table fbs.pet.PetDescriptorFile
  0 Clothes [fbs.clothing.ClothingDescriptor]
  1 Pets [fbs.pet.PetDescriptor]
table fbs.pet.PetDescriptor
  0 Id string
  2 SpecieName string
  4 SkeletonId string
  5 ShopAttributes fbs.item.ShopAttributes
  6 BaseOutfit fbs.clothing.ClothingEntityList
table fbs.pet.PetInfo
  0 StackId string required
  1 Name string required
  2 Outfit fbs.clothing.ClothingEntityList required
table fbs.pet.PetEntity
  0 DescriptorId string required
  2 Behavior union fbs.pet.AnyBehavior required
  3 DescriptorVersion int
  4 AccountBound bool
  5 Outfit fbs.clothing.ClothingEntityList
  6 Metadata fbs.item.ItemMetadata
  7 PetInfo fbs.pet.PetInfo
table fbs.pet.FollowOwnerBehavior
table fbs.pet.PetItem
  0 DescriptorId string
  1 PetInfo fbs.pet.PetInfo
  2 OwnedAmount uint
  4 UpdatedAt long
  5 Starred bool
  6 Metadata fbs.item.ItemMetadata
  7 AcquiredAt long
  8 LastEquippedAt long
  9 AccountBoundAmount uint
  11 AccountBoundStarred bool
enum fbs.geometry.IsoDirection byte: FrontRight 0, FrontLeft 1, BackRight 2, BackLeft 3
table fbs.geometry.Vec3
  0 X float
  1 Y float
  2 Z float
table fbs.geometry.Vec2
  0 X float
  1 Y float
table fbs.geometry.Rect
  0 Origin fbs.geometry.Vec2 required
  1 Size fbs.geometry.Vec2 required
table fbs.geometry.AnchorPosition
  0 EntityId string
  1 AnchorIx ubyte
table fbs.entity.RenderState
  0 State string required
  1 IsoDirection fbs.geometry.IsoDirection
table fbs.misc.Color
  0 R ubyte
  1 G ubyte
  2 B ubyte
  3 A ubyte
table fbs.misc.NullableInt
  0 Value int
table fbs.misc.NullableFloat
  0 Value float
table fbs.misc.RechargeTimer
  0 NextIn ushort
  1 Current ushort
  2 Max ushort
  3 SecondsPerIncrease ushort
table fbs.misc.UBytes
  0 Content [ubyte] required
table fbs.misc.UBytesArray
  0 Content [fbs.misc.UBytes]
)";
// Room, crew, feed, furniture, indicator, 3D-room and quest records carried by the core records.
constexpr const char* kCarriedRecordsSchema = R"(
enum fbs.room.RoomType ubyte: Iso 0, Zenvar 2, ThreeD 4
enum fbs.room.AccessPolicy ubyte: Everyone 0, OnlyMe 1, CrewOnly 2, VipOnly 3, MyTeleportsOnly 4, CrewTeleportsOnly 5, ModsAndDesignersOnly 6, MandatoryOutfit 7, InviteOnly 8, MinumumLevel 9, QuickChat 10, NftKbtOnly 11, DeeplinkOnly 12
enum fbs.room.RoomCategory ubyte: Hangout 0, Trading 1, Games 2, RolePlaying 3, Building 4, Other 5, Progression 6, Gallery 7, Megaevent 8
table fbs.room.RoomAddress
  0 Id string
  1 Type fbs.room.RoomType
  2 CodeName string
  3 DisplayName string
  4 InstanceId string
table fbs.room.RoomInfo
  0 Name string required
  1 Address fbs.room.RoomAddress required
  2 Owner fbs.user.User
  3 AccessPolicy fbs.room.AccessPolicy
  4 Category fbs.room.RoomCategory
  5 CurrentCount int
  6 MaxCount int
  7 RecentMembers deprecated
  8 MediaUrl string
  11 MusicDispName string
  12 MusicUrl string
  13 OwnerCrew fbs.crew.Crew
  14 ContentLanguage string required
  15 BoostEndsIn uint
  16 BoostDuration uint
  17 NumRoomBoosts uint
  18 SubcategoryKey string
  19 VoiceChatEndsIn uint
  20 IsHome bool
  21 AllowsSpectating bool
  22 SpectatorCount uint
  23 IsPinned bool
  24 ImageUrl string
table fbs.crew.Crew
  0 Id string
  1 Name string
  2 Flag fbs.crew.CrewFlag
  4 NumMembers ubyte
  5 MaxMembers ubyte
  6 Open bool
table fbs.crew.CrewFlag
  0 Pattern int
  1 PatternColors [string]
  2 Emblem string
  3 EmblemColor string
enum fbs.feed.PostType ubyte: Text 0, Photo 1, Video 2, InApp 3, MarketAd 4, FollowRecommendation 5
table fbs.feed.Post
  0 Id string
  1 Type fbs.feed.PostType
  2 Caption string
  3 Author fbs.user.UserStatus
  4 Comments [fbs.feed.Comment]
  5 Liked bool
  6 NumComments int
  7 NumLikes int
  8 Text string
  9 MediaUrl string
  10 ThumbnailUrl string
  11 Room fbs.room.RoomInfo
  12 OriginalPostId string
  13 NumReposts int
  14 OriginalAuthorName string
  15 BgColor int
  16 StateName string
  17 AnimationFrameTime int
  18 Clothes [fbs.clothing.ClothingEntity]
  20 MarketListings [fbs.feed.MarketAdListing]
  21 CarouselMediaUrls [string]
  22 HideComments bool
  23 Pose fbs.user.Pose
  25 Edited bool
  26 IsPinned bool
  27 Pet fbs.pet.PetEntity
table fbs.feed.Comment
  0 Id string
  1 Content string
  2 AuthorId string
  3 AuthorName string
  4 Liked bool
  5 NumLikes int
table fbs.feed.MarketAdListing
  0 Id string
  1 Seller fbs.user.User
  2 Item fbs.item.GameItem
  3 SecondsRemaining int
table fbs.furniture.FurnitureItem
  0 DescriptorId string
  1 OwnedAmount uint
  2 DeployedAmount uint
  3 UpdatedAt long
  4 Starred bool
  5 AccountBoundAmount uint
  6 AccountBoundDeployedAmount uint
  7 AccountBoundStarred bool
union fbs.room.indicator.AnyIndicatorContent: ClientIndicator 1, UserStatusIndicator 2, ActionIndicator 3, ProgressionGachaIndicator 4, CutsceneIndicator 5, UserGrabIndicator 6
enum fbs.room.indicator.UserStatusType ubyte: Unknown 0, Typing 1, Shopping 2, Idle 3, Grab 4, Closet 5, Newsfeed 6, Building 7, Inbox 8, Setting 9
table fbs.room.indicator.Indicator
  1 Content union fbs.room.indicator.AnyIndicatorContent required
table fbs.room.indicator.UserStatusIndicator
  0 Type fbs.room.indicator.UserStatusType
table fbs.room.indicator.ActionIndicator
  0 Icon string
  1 Link string
table fbs.room.indicator.UserGrabIndicator
  0 CanClaim bool
  1 CanSpin bool
  2 IsEnabled bool
table fbs.room.indicator.ClientIndicator
table fbs.room.indicator.ProgressionGachaIndicator
table fbs.room.indicator.CutsceneIndicator
table fbs.room3D.Room3DPos
  0 Pos fbs.geometry.Vec3 required
  1 Rot fbs.geometry.Vec3 required
union fbs.quest.AnyCampaignContent: MembershipCampaign 1, DailyCampaign 2, SkyPassCampaign 3, StarterCampaign 4
enum fbs.quest.CampaignState byte: NotStarted 0, InProgress 1, Finished 2
enum fbs.quest.QuestState ubyte: Unknown 0, InProgress 1, Collect 2, Collected 3
enum fbs.quest.QuestAction ubyte: NONE 0, RoomChat 1, OutfitOfTheDay 2
table fbs.quest.Campaign
  0 Id string
  1 State fbs.quest.CampaignState
  2 Title string
  3 Subtitle string
  4 Rewards [fbs.item.GameItem]
  5 Quests [fbs.quest.Quest]
  7 Content union fbs.quest.AnyCampaignContent
  8 IsNew bool
table fbs.quest.DailyCampaign
  0 ExpiresIn int
  1 Progress int
  2 Max int
table fbs.quest.Quest
  0 Id string
  1 Text string
  2 Rewards [fbs.item.GameItem]
  3 State fbs.quest.QuestState
  4 ProgressAt int
  5 ProgressMax int
  6 ImageUrl string
  7 TutorialId string
  8 Action fbs.quest.QuestAction
table fbs.quest.MembershipCampaign
table fbs.quest.SkyPassCampaign
table fbs.quest.StarterCampaign
)";
// Gives both test suites the same checker. Sharing works because the schema is not changed after
// loading and Check() starts from an empty error list, so no test sees the errors of another,
// whatever order they run in.
Zenvar::Tests::SchemaChecker& Checker()
{
    // A function-local static is built on the first call, which happens inside a test body and not
    // during static initialization. The file is therefore read and verified once per process, and
    // a failed load appears as a test failure. ZENVAR_SCHEMA_BFBS is a macro that the build must
    // define as the path of the binary schema.
    static Zenvar::Tests::SchemaChecker checker(ZENVAR_SCHEMA_BFBS);
    return checker;
}

// One named piece of the expected schema. The pieces are checked separately, so a failure points
// to its area and the remaining pieces still run. Each block carries full names, so where a block
// sits does not matter to the comparison.
struct SchemaPart
{
    // Becomes the last part of the test name, so it must be unique within the suite and consist of
    // characters GoogleTest accepts there: letters, digits and underscores.
    const char* Name;
    // Points to a string literal, which lives as long as the program, so copying the struct into
    // the parameter list is cheap and leaves nothing dangling. The raw literals begin with a
    // newline; the checker sees it as a blank line and skips it. A table heading with no field
    // lines is a real expectation too: it requires the table to exist and to have no live field.
    const char* Expected;
};

// Needs no members of its own, since the schema comes from Checker(); the class only ties the
// parameter type to the suite name.
class SchemaCoreTest : public testing::TestWithParam<SchemaPart>
{
};

// Runs one piece of text through the checker and expects no difference. When a field is added to a
// table listed here, its line must be added as well, or the slot is reported as not expected. When
// a field is retired, its slot has to stay in the schema as deprecated, and its line is either
// removed or changed to the deprecated form, as for Chats in ModerateUserRequest.
TEST_P(SchemaCoreTest, MatchesTheExpectedSlotsTypesDefaultsAndMembers)
{
    // An assertion and not an expectation, because Check() would dereference a null schema if the
    // test went on. The path is printed since a wrong or missing file is one of the causes of a
    // failed load.
    ASSERT_TRUE(Checker().Loaded()) << ZENVAR_SCHEMA_BFBS;
    // As an example, "0 Version uint = 100" under fbs.APIVersion passes only if slot 0 is called
    // version, is a plain uint without an enum behind it, carries no required mark and defaults to
    // 100. The result is a copy, so it stays valid when the shared checker is used again.
    const auto errors = Checker().Check(GetParam().Expected);
    // Collects the messages into one text so that a single failed run shows all the differences in
    // this piece instead of just the first.
    std::string report;
    for (const auto& error : errors)
        report += error + "\n";
    // The messages name the table and slot, or the enum and member, so the report can be read
    // without opening the binary schema.
    EXPECT_TRUE(errors.empty()) << report;
}

// A new constant with expected text has no effect until it is given a SchemaPart in this list. The
// lambda names the tests after the piece instead of its index, which gives names such as
// Core/SchemaCoreTest.MatchesTheExpectedSlotsTypesDefaultsAndMembers/Envelope and lets a filter
// select one piece. Tables, enums and unions may be mixed freely within a piece, because a heading
// closes the table before it.
INSTANTIATE_TEST_SUITE_P(
    Core, SchemaCoreTest,
    testing::Values(SchemaPart{"Envelope", kEnvelopeSchema}, SchemaPart{"Http", kHttpSchema},
                    SchemaPart{"UserRecords", kUserRecordsSchema},
                    SchemaPart{"UserService", kUserServiceSchema}, SchemaPart{"Records", kRecordsSchema},
                    SchemaPart{"CarriedRecords", kCarriedRecordsSchema}),
    [](const testing::TestParamInfo<SchemaPart>& info) { return std::string(info.param.Name); });

// The checker itself must notice each kind of difference.
struct Mismatch
{
    // Used as the test name suffix, under the same limits as the name of a SchemaPart.
    const char* Name;
    // A short text that departs from the real schema on purpose. Apart from the planted difference
    // it has to agree with the schema, because an unrelated mismatch reported earlier would take
    // the first place in the error list and fail the test.
    const char* Expected;
    // A fragment of the expected message, not the whole of it. It is matched against the first
    // error only, so the wording of the messages in SchemaChecker and the fragments here have to
    // be changed together.
    const char* Reported;
};

// Uses the real schema through Checker() instead of a small one made for the purpose, so a change
// to a table or enum named in the cases below may require the case to be updated too.
class SchemaCheckerTest : public testing::TestWithParam<Mismatch>
{
};

// Guards against a checker that accepts everything, which would let the suite above pass without
// proving anything. A case passes when at least one error is found and the first one contains the
// given fragment; later errors are allowed, because one planted difference can have several
// effects.
TEST_P(SchemaCheckerTest, ReportsTheDifference)
{
    // Stops here on a failed load, since the next line needs a schema.
    ASSERT_TRUE(Checker().Loaded());
    const auto errors = Checker().Check(GetParam().Expected);
    // Has to be an assertion: front() on an empty vector is undefined behaviour, so the test must
    // end here if the difference went unnoticed.
    ASSERT_FALSE(errors.empty());
    // Looks at the first error because Check() reports in a fixed order: field lines as they are
    // read, and unlisted slots when the table closes. The actual message is printed on failure to
    // show what was reported instead.
    EXPECT_NE(errors.front().find(GetParam().Reported), std::string::npos) << errors.front();
}

// Most cases alter one detail. GapNotKept moves Pet from slot 9 to 8: the name is compared first,
// so "named" comes first, and the unlisted slot 9 follows later. WrongEnumValue swaps two members;
// Male is read first and the message carries the schema's value, 1, not the 2 from the text.
// WrongUnionTable drops the explicit table of RegistrationFacebook, so the checker assumes
// fbs.user.RegistrationFacebook while the schema has fbs.user.RegistrationGoogle. UnlistedSlot
// omits slot 2 of Pose, which is noticed only when the text ends and the table is closed.
INSTANTIATE_TEST_SUITE_P(
    Faults, SchemaCheckerTest,
    testing::Values(
        Mismatch{"WrongSlotType",
                 "table fbs.user.Pose\n  0 AnimationId string required\n  1 FrameTime int\n  2 FaceDirection "
                 "fbs.geometry.IsoDirection",
                 "type is not int"},
        Mismatch{"WrongDefault", "table fbs.APIVersion\n  0 Version uint = 101", "default 100"},
        Mismatch{"MissingRequired",
                 "table fbs.user.Pose\n  0 AnimationId string\n  1 FrameTime float\n  2 FaceDirection "
                 "fbs.geometry.IsoDirection",
                 "marked required"},
        Mismatch{"UnlistedSlot", "table fbs.user.Pose\n  0 AnimationId string required\n  1 FrameTime float",
                 "not expected"},
        Mismatch{"GapNotKept",
                 "table fbs.user.User\n  0 Id string\n  1 Username string\n  2 Outfit "
                 "fbs.clothing.ClothingEntityList\n  3 Privilege fbs.user.Privilege\n  4 LastActiveIn int\n  "
                 "5 HideOnlineStatus bool\n  6 Gender fbs.user.Gender\n  7 Badge fbs.user.UserBadge\n  8 Pet "
                 "fbs.pet.PetEntity",
                 "named"},
        Mismatch{"WrongEnumValue", "enum fbs.user.Gender byte: Unknown 0, Male 2, Female 1", "value 1"},
        Mismatch{"WrongUnderlyingType", "enum fbs.user.Gender ubyte: Unknown 0, Male 1, Female 2",
                 "underlying type"},
        Mismatch{"WrongUnionTag", "union fbs.pet.AnyBehavior: FollowOwnerBehavior 2", "value 1"},
        Mismatch{
            "WrongUnionTable",
            "union fbs.user.AnyRegistrationType: RegistrationEmailAndPassword 1, RegistrationFacebook 2, "
            "RegistrationSnapchat 3 fbs.user.RegistrationGoogle, RegistrationApple 4 "
            "fbs.user.RegistrationGoogle, RegistrationEmail 5, RegistrationPassword 6, RegistrationGoogle 7",
            "not the table"},
        Mismatch{"MissingTable", "table fbs.user.NoSuchTable", "table missing"}),
    [](const testing::TestParamInfo<Mismatch>& info) { return std::string(info.param.Name); });

} // namespace
