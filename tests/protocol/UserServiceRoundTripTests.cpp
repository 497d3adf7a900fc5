// Every request of the user service that the client builds, wrapped as the
// client sends it (service content, then the frame), verified and read back.

#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/Schema.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace fbs::networking::socket::user;
using Builder = flatbuffers::FlatBufferBuilder;
using Tag = AnyClientContent;
namespace Envelope = Zenvar::Protocol::Envelope;

// Tells whether a field is physically stored in a table, which an accessor can't show for a scalar
// because it returns the default for a missing field. The parameter is a void pointer because
// generated tables inherit flatbuffers::Table privately, so a direct conversion to the base would
// not compile. The table must not be null.
bool HasSlot(const void* table, int slot)
{
    // A vtable begins with two 16-bit sizes, so field entries start at byte 4 and take 2 bytes
    // each: slot 0 is at 4, slot 1 at 6, slot 3 at 10 and slot 7 at 18. The lookup yields 0 both
    // for an empty entry and for a vtable too short to hold the slot.
    return static_cast<const flatbuffers::Table*>(table)->GetOptionalFieldOffset(
               static_cast<flatbuffers::voffset_t>(4 + 2 * slot)) != 0;
}

// Builds a two-piece outfit in the given builder. The offset it returns is meaningful only in that
// same builder, and the call must come before the parent table is started, since FlatBuffers
// doesn't allow tables to be built inside one another.
flatbuffers::Offset<fbs::clothing::ClothingEntityList> Outfit(Builder& b)
{
    // The first entity sets its palette to 2 and the account flag to true, which the outfit check
    // reads back. The second gives just an id, so its other fields keep their schema defaults.
    std::vector<flatbuffers::Offset<fbs::clothing::ClothingEntity>> entities{
        fbs::clothing::CreateClothingEntityDirect(b, "shirt-1", 0, 2, true),
        fbs::clothing::CreateClothingEntityDirect(b, "pants-7")};
    // The offsets are copied into the buffer during this call, so the local vector may go out of
    // scope on return.
    return fbs::clothing::CreateClothingEntityListDirect(b, &entities);
}

// Builds children first: the behavior, then the outfit and the info that holds it, and the pet
// entity last. Swapping a child after its parent isn't possible, because the parent stores the
// child's offset.
flatbuffers::Offset<fbs::pet::PetEntity> Pet(Builder& b)
{
    const auto behavior = fbs::pet::CreateFollowOwnerBehavior(b);
    const auto info = fbs::pet::CreatePetInfoDirect(b, "stack-1", "Rex", Outfit(b));
    // The behavior is a union, stored as a tag plus an untyped offset. Union() drops the table
    // type, so the compiler can't notice a tag that names a different table from the one built
    // above.
    return fbs::pet::CreatePetEntityDirect(b, "dog", fbs::pet::AnyBehavior::FollowOwnerBehavior,
                                           behavior.Union(), 0, true, 0, 0, info);
}

// Shared by both storefront listing requests: the add case reads back the id, the remove case the
// amount of 2.
flatbuffers::Offset<fbs::item::GameItem> Item(Builder& b)
{
    return fbs::item::CreateGameItemDirect(b, "chair-3", fbs::item::GameItemType::Furniture, 2);
}

// One row of the test table. Build returns an untyped offset, so Type has to be the tag of the
// table Build creates, and Check has to use the accessor for that same tag, because a Content_as
// accessor returns null for any other.
struct Request
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores, as GoogleTest requires. Rows may share a Type, as the three
    // registration rows do, but not a Name.
    const char* Name;
    Tag Type;
    std::function<flatbuffers::Offset<void>(Builder&)> Build;
    // Runs after the test body has confirmed the tag and a non-null content, so it may dereference
    // its own accessor's result without testing it.
    std::function<void(const ClientContent&)> Check;
};

class UserRequestRoundTrip : public testing::TestWithParam<Request>
{
};

// Takes one row through the whole path: Build fills a pooled builder, the ClientContent root is
// finished and released as bytes, the bytes are framed for the user service, and then frame and
// payload are read back and handed to Check.
TEST_P(UserRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    const auto& request = GetParam();
    auto builder = Zenvar::FlatBufferBuilderPool::Get();
    const auto table = request.Build(*builder);
    // The union table exists already, so the root needs only its tag and offset. Finish writes the
    // root offset that a reader starts from and must come before the bytes are released.
    builder->Finish(CreateClientContent(*builder, request.Type, table));
    // Ownership of the builder moves here. Neither the builder nor the table offset, which has
    // meaning only inside it, may be used after this line.
    const auto content = Zenvar::FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));

    // The third argument has to be supplied to build the frame, but nothing below reads it back;
    // only the service type and the payload are compared.
    const auto frame = Envelope::ReadClientMessage(Envelope::BuildClientMessage(
        fbs::networking::socket::ClientServiceType::User, content, "0123456789abcdef01234567"));
    EXPECT_EQ(frame->Type(), fbs::networking::socket::ClientServiceType::User);
    const auto read = Envelope::ReadPayload<ClientContent>(*frame);
    // These two checks are fatal, unlike the one on the frame type. With a wrong tag the accessors
    // in Check would return null, and the dereference would crash the test program instead of
    // failing one row.
    ASSERT_EQ(read->Content_type(), request.Type);
    // Holds for requests without fields too: an empty table is still a table with its own offset.
    // Those rows therefore have nothing more to check than that their typed accessor is not null.
    ASSERT_NE(read->Content(), nullptr);
    request.Check(*read);
}

// Each row becomes its own test, such as
// Requests/UserRequestRoundTrip.ReadsBackWhatWasBuilt/BlockUserRequest, with the lambda at the end
// supplying the last part. Values are mostly chosen to show up a swapped or dropped argument. The
// online friends row passes 257 through a uint8_t, which keeps the low eight bits: 257 - 256 = 1,
// the page its check expects.
INSTANTIATE_TEST_SUITE_P(
    Requests, UserRequestRoundTrip,
    testing::Values(
        Request{"GetUserProfileRequestByName", Tag::GetUserProfileRequest,
                [](Builder& b) { return CreateGetUserProfileRequestDirect(b, nullptr, "Ann").Union(); },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_GetUserProfileRequest();
                    // A null string pointer passed to a Direct function leaves the field out
                    // altogether, so slot 0 has no entry while the name in the next field is still
                    // stored.
                    EXPECT_FALSE(HasSlot(r, 0));
                    EXPECT_EQ(r->Username()->str(), "Ann");
                }},
        Request{"SetUserOutfitRequest", Tag::SetUserOutfitRequest,
                [](Builder& b) { return CreateSetUserOutfitRequest(b, Outfit(b), Pet(b)).Union(); },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_SetUserOutfitRequest();
                    // Fatal, because Get(0) below must not run on an empty vector. Inside a lambda
                    // it leaves only the lambda, which is enough here as Check is the last step of
                    // the test.
                    ASSERT_EQ(r->Outfit()->Entities()->size(), 2u);
                    EXPECT_EQ(r->Outfit()->Entities()->Get(0)->DescriptorId()->str(), "shirt-1");
                    EXPECT_EQ(r->Outfit()->Entities()->Get(0)->ActivePalette(), 2);
                    EXPECT_TRUE(r->Outfit()->Entities()->Get(0)->AccountBound());
                    EXPECT_EQ(r->Pet()->PetInfo()->Name()->str(), "Rex");
                }},
        Request{"UpdateProfileRequest", Tag::UpdateProfileRequest,
                [](Builder& b)
                {
                    // The pose is a table of its own, so it is finished before the profile request
                    // that refers to it.
                    const auto pose =
                        fbs::user::CreatePoseDirect(b, "wave", 0.25f, fbs::geometry::IsoDirection::BackLeft);
                    // The flags alternate between true and false, so exchanging two neighbours
                    // among the first three would fail the check. The fourth flag is passed but
                    // not read back.
                    return CreateUpdateProfileRequestDirect(b, "bio", true, false, true, false, pose).Union();
                },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_UpdateProfileRequest();
                    EXPECT_EQ(r->Bio()->str(), "bio");
                    EXPECT_TRUE(r->HideNewsfeed());
                    EXPECT_FALSE(r->HideOnlineStatus());
                    EXPECT_TRUE(r->HideCurrentRoom());
                    EXPECT_EQ(r->Pose()->AnimationId()->str(), "wave");
                    // 0.25 is a power of two and has an exact float representation, so nothing is
                    // lost by storing it.
                    EXPECT_FLOAT_EQ(r->Pose()->FrameTime(), 0.25f);
                    EXPECT_EQ(r->Pose()->FaceDirection(), fbs::geometry::IsoDirection::BackLeft);
                }},
        Request{"BlockUserRequest", Tag::BlockUserRequest,
                [](Builder& b) { return CreateBlockUserRequestDirect(b, "u-9", true).Union(); },
                [](const ClientContent& c)
                {
                    EXPECT_EQ(c.Content_as_BlockUserRequest()->UserId()->str(), "u-9");
                    EXPECT_TRUE(c.Content_as_BlockUserRequest()->Block());
                }},
        Request{"SetPushTokenRequest", Tag::SetPushTokenRequest,
                [](Builder& b) { return CreateSetPushTokenRequestDirect(b, "player").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_SetPushTokenRequest()->OneSignalPlayerId()->str(), "player"); }},
        Request{"GetOnlineFriendsRequestLowEightBitsOfThePage", Tag::GetOnlineFriendsRequest,
                [](Builder& b)
                { return CreateGetOnlineFriendsRequest(b, static_cast<uint8_t>(257)).Union(); },
                [](const ClientContent& c) { EXPECT_EQ(c.Content_as_GetOnlineFriendsRequest()->Page(), 1); }},
        Request{"SetSettingsRequest", Tag::SetSettingsRequest,
                [](Builder& b)
                {
                    // The value travels as text even for a Bool setting: the string "true" is
                    // stored and compared, not a boolean.
                    std::vector<flatbuffers::Offset<fbs::user::Setting>> privacy{
                        fbs::user::CreateSettingDirect(b, "hide", fbs::user::SettingType::Bool, "Hide",
                                                       "true")};
                    // No display text is given here, unlike for the privacy setting, so that the
                    // check can tell a missing string from a stored one.
                    std::vector<flatbuffers::Offset<fbs::user::NotificationSetting>> notifications{
                        fbs::user::CreateNotificationSettingDirect(
                            b, "likes", fbs::user::NotificationSource::FromFollows)};
                    return CreateSetSettingsRequestDirect(b, &privacy, &notifications).Union();
                },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_SetSettingsRequest();
                    EXPECT_EQ(r->PrivacySettings()->Get(0)->Value()->str(), "true");
                    EXPECT_EQ(r->PrivacySettings()->Get(0)->Display()->str(), "Hide");
                    const auto* n = r->NotificationSettings()->Get(0);
                    EXPECT_EQ(n->Source(), fbs::user::NotificationSource::FromFollows);
                    // An omitted string reads back as a null pointer, not as an empty string, so
                    // code that reads this field must test it before calling str().
                    EXPECT_EQ(n->Display(), nullptr);
                }},
        Request{"GetRecentUsersRequest", Tag::GetRecentUsersRequest,
                [](Builder& b) { return CreateGetRecentUsersRequest(b).Union(); },
                [](const ClientContent& c) { EXPECT_NE(c.Content_as_GetRecentUsersRequest(), nullptr); }},
        Request{"GetBatchUsersRequest", Tag::GetBatchUsersRequest,
                [](Builder& b)
                {
                    // The create function without the Direct suffix takes finished offsets, so the
                    // strings and the vector that points to them are written first.
                    const auto ids = b.CreateVectorOfStrings({"a", "b", "c"});
                    return CreateGetBatchUsersRequest(b, ids).Union();
                },
                [](const ClientContent& c)
                {
                    const auto* ids = c.Content_as_GetBatchUsersRequest()->UserIds();
                    // Fatal, so that Get(2), the last of the three ids, stays in range. Finding
                    // "c" there also shows that the order is kept.
                    ASSERT_EQ(ids->size(), 3u);
                    EXPECT_EQ(ids->Get(2)->str(), "c");
                }},
        Request{"AddStorefrontListingRequest", Tag::AddStorefrontListingRequest,
                [](Builder& b) { return CreateAddStorefrontListingRequest(b, Item(b)).Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_AddStorefrontListingRequest()->Item()->Id()->str(), "chair-3"); }},
        Request{"RemoveStorefrontListingRequest", Tag::RemoveStorefrontListingRequest,
                [](Builder& b) { return CreateRemoveStorefrontListingRequest(b, Item(b)).Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_RemoveStorefrontListingRequest()->Item()->Amount(), 2); }},
        Request{"GetStorefrontRequest", Tag::GetStorefrontRequest,
                [](Builder& b) { return CreateGetStorefrontRequestDirect(b, "u-1").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_GetStorefrontRequest()->UserId()->str(), "u-1"); }},
        Request{"ReportUserRequestWithAnEmptyContentKey", Tag::ReportUserRequest,
                [](Builder& b)
                {
                    // Each string is written to the buffer here; the vector holds only their
                    // offsets, and the call below copies those into the message.
                    const std::vector<flatbuffers::Offset<flatbuffers::String>> chats{b.CreateString("hello"),
                                                                                      b.CreateString("spam")};
                    // The Direct function decides by null pointer, not by length, so the
                    // zero-length key in the last argument is written as a real field.
                    return CreateReportUserRequestDirect(b, "bad", "Spam", "notes", &chats,
                                                         ReportedContentType::Chat, "content", "")
                        .Union();
                },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_ReportUserRequest();
                    EXPECT_EQ(r->OffenderId()->str(), "bad");
                    EXPECT_EQ(r->Chats()->Get(1)->str(), "spam");
                    EXPECT_EQ(r->ContentType(), ReportedContentType::Chat);
                    // Present but empty is a different state from absent. The pointer is checked
                    // first, and fatally, because size() on a missing string would dereference
                    // null.
                    ASSERT_NE(r->ContentKey(), nullptr);
                    EXPECT_EQ(r->ContentKey()->size(), 0u);
                }},
        Request{"ModerateUserRequestNeverCarriesChats", Tag::ModerateUserRequest,
                [](Builder& b)
                {
                    // Seven values follow the builder and fill slots 0 to 6: the resolution is
                    // slot 2, the explanation slot 5 and the notes slot 6.
                    return CreateModerateUserRequestDirect(b, "bad", "Spam", ResolutionType::Ban3Day, "post",
                                                           "comment", "why", "notes")
                        .Union();
                },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_ModerateUserRequest();
                    EXPECT_EQ(r->Resolution(), ResolutionType::Ban3Day);
                    EXPECT_EQ(r->Explanation()->str(), "why");
                    // Slot 7 is the eighth field, at vtable byte 4 + 2 * 7 = 18. The call above
                    // stops one argument short of it, so nothing is stored there.
                    EXPECT_FALSE(HasSlot(r, 7));
                }},
        Request{"AutocompleteUsersRequest", Tag::AutocompleteUsersRequest,
                [](Builder& b) { return CreateAutocompleteUsersRequestDirect(b, "an").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_AutocompleteUsersRequest()->SearchString()->str(), "an"); }},
        Request{"AddSavedOutfitRequestWithoutPet", Tag::AddSavedOutfitRequest,
                [](Builder& b) { return CreateAddSavedOutfitRequest(b, Outfit(b)).Union(); },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_AddSavedOutfitRequest();
                    EXPECT_EQ(r->Outfit()->Entities()->size(), 2u);
                    // The pet argument was left at its default zero offset, which the builder
                    // skips, so slot 1 after the outfit in slot 0 is empty.
                    EXPECT_FALSE(HasSlot(r, 1));
                }},
        Request{"GetSavedOutfitsRequest", Tag::GetSavedOutfitsRequest,
                [](Builder& b) { return CreateGetSavedOutfitsRequest(b).Union(); },
                [](const ClientContent& c) { EXPECT_NE(c.Content_as_GetSavedOutfitsRequest(), nullptr); }},
        Request{"RemoveSavedOutfitRequest", Tag::RemoveSavedOutfitRequest,
                [](Builder& b) { return CreateRemoveSavedOutfitRequestDirect(b, "saved-2").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_RemoveSavedOutfitRequest()->SavedOutfitId()->str(), "saved-2"); }},
        Request{"AddRegistrationRequestLinkingAppleUsesTheGoogleLayoutUnderTag4", Tag::AddRegistrationRequest,
                [](Builder& b)
                {
                    // The token is built as a Google table but tagged as Apple below. This works
                    // because Union() erases the type and the Apple accessor reads AccessToken
                    // from the same layout; changing one layout without the other would break it.
                    const auto token = fbs::user::CreateRegistrationGoogleDirect(b, "apple-token");
                    return CreateAddRegistrationRequest(b, fbs::user::AnyRegistrationType::RegistrationApple,
                                                        token.Union())
                        .Union();
                },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_AddRegistrationRequest();
                    // The union tag for Apple is 4, while the plain RegistrationType used by the
                    // remove request has Apple as 3. The two enums are numbered differently, so a
                    // value must not be cast from one to the other.
                    EXPECT_EQ(static_cast<int>(r->Content_type()), 4);
                    EXPECT_EQ(r->Content_as_RegistrationApple()->AccessToken()->str(), "apple-token");
                }},
        Request{"AddRegistrationRequestWithANewEmail", Tag::AddRegistrationRequest,
                [](Builder& b)
                {
                    const auto email = fbs::user::CreateRegistrationEmailDirect(b, "a@b.c");
                    return CreateAddRegistrationRequest(b, fbs::user::AnyRegistrationType::RegistrationEmail,
                                                        email.Union())
                        .Union();
                },
                [](const ClientContent& c)
                {
                    EXPECT_EQ(
                        c.Content_as_AddRegistrationRequest()->Content_as_RegistrationEmail()->Email()->str(),
                        "a@b.c");
                }},
        Request{"AddRegistrationRequestWithAFirstPassword", Tag::AddRegistrationRequest,
                [](Builder& b)
                {
                    // Password and email registrations share the request's union field, so only
                    // the tag passed beside the offset tells a reader which table it holds.
                    const auto password = fbs::user::CreateRegistrationPasswordDirect(b, "secret");
                    return CreateAddRegistrationRequest(
                               b, fbs::user::AnyRegistrationType::RegistrationPassword, password.Union())
                        .Union();
                },
                [](const ClientContent& c)
                {
                    EXPECT_EQ(c.Content_as_AddRegistrationRequest()
                                  ->Content_as_RegistrationPassword()
                                  ->Password()
                                  ->str(),
                              "secret");
                }},
        Request{"RemoveRegistrationRequestForApple", Tag::RemoveRegistrationRequest,
                [](Builder& b)
                { return CreateRemoveRegistrationRequest(b, fbs::user::RegistrationType::Apple).Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(static_cast<int>(c.Content_as_RemoveRegistrationRequest()->Type()), 3); }},
        Request{"SetPasswordRequestV2", Tag::SetPasswordRequestV2,
                [](Builder& b) { return CreateSetPasswordRequestV2Direct(b, "new", "old").Union(); },
                [](const ClientContent& c)
                {
                    // Both passwords are plain strings in neighbouring arguments, so the compiler
                    // accepts them in either order; the distinct values make an exchange fail
                    // here.
                    EXPECT_EQ(c.Content_as_SetPasswordRequestV2()->NewPassword()->str(), "new");
                    EXPECT_EQ(c.Content_as_SetPasswordRequestV2()->CurrentPassword()->str(), "old");
                }},
        Request{"GetActivitiesRequestV2", Tag::GetActivitiesRequestV2,
                [](Builder& b) { return CreateGetActivitiesRequestV2(b, 3).Union(); },
                [](const ClientContent& c) { EXPECT_EQ(c.Content_as_GetActivitiesRequestV2()->Page(), 3); }},
        Request{"ChangeUsernameRequest", Tag::ChangeUsernameRequest,
                [](Builder& b)
                {
                    // The price is a separate table holding amount and currency together, and has
                    // to be finished before the request that points to it.
                    const auto price = fbs::item::CreateCurrencyCost(b, 500, fbs::item::CurrencyType::Gold);
                    return CreateChangeUsernameRequestDirect(b, "NewName", price).Union();
                },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_ChangeUsernameRequest();
                    EXPECT_EQ(r->NewUsername()->str(), "NewName");
                    EXPECT_EQ(r->Price()->Amount(), 500);
                    EXPECT_EQ(r->Price()->Type(), fbs::item::CurrencyType::Gold);
                }},
        Request{"GetChangeUsernameInfoRequest", Tag::GetChangeUsernameInfoRequest,
                [](Builder& b) { return CreateGetChangeUsernameInfoRequest(b).Union(); },
                [](const ClientContent& c)
                { EXPECT_NE(c.Content_as_GetChangeUsernameInfoRequest(), nullptr); }},
        Request{"CheckChangeUsernameRequest", Tag::CheckChangeUsernameRequest,
                [](Builder& b) { return CreateCheckChangeUsernameRequestDirect(b, "Wanted").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_CheckChangeUsernameRequest()->NewUsername()->str(), "Wanted"); }},
        Request{"DisablePinRequest", Tag::pin_DisablePinRequest,
                [](Builder& b) { return pin::CreateDisablePinRequestDirect(b, "1234").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_pin_DisablePinRequest()->Pin()->str(), "1234"); }},
        Request{"EnablePinRequest", Tag::pin_EnablePinRequest,
                [](Builder& b) { return pin::CreateEnablePinRequestDirect(b, "4321").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_pin_EnablePinRequest()->Pin()->str(), "4321"); }},
        Request{"AuthPinRequest", Tag::pin_AuthPinRequest,
                [](Builder& b) { return pin::CreateAuthPinRequestDirect(b, "0000").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_pin_AuthPinRequest()->Pin()->str(), "0000"); }},
        Request{"DisableLostPinRequest", Tag::pin_DisableLostPinRequest,
                [](Builder& b) { return pin::CreateDisableLostPinRequest(b).Union(); },
                [](const ClientContent& c) { EXPECT_NE(c.Content_as_pin_DisableLostPinRequest(), nullptr); }},
        Request{"GetMiniProfileRequestIsTag100", Tag::GetMiniProfileRequest,
                [](Builder& b) { return CreateGetMiniProfileRequestDirect(b, "u-5").Union(); },
                [](const ClientContent& c)
                {
                    // The number itself is pinned, because the tag is what identifies the request
                    // in the bytes. It is also the lower edge of the upper range accepted by the
                    // union test at the end.
                    EXPECT_EQ(static_cast<int>(c.Content_type()), 100);
                    EXPECT_EQ(c.Content_as_GetMiniProfileRequest()->UserId()->str(), "u-5");
                }},
        Request{"SetBirthdayRequest", Tag::SetBirthdayRequest,
                [](Builder& b) { return CreateSetBirthdayRequestDirect(b, "u-1", "2001-02-03").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_SetBirthdayRequest()->Birthday()->str(), "2001-02-03"); }},
        Request{"AckWarningMessageRequest", Tag::AckWarningMessageRequest,
                [](Builder& b) { return CreateAckWarningMessageRequestDirect(b, "u-1").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_AckWarningMessageRequest()->UserId()->str(), "u-1"); }},
        Request{"CreateWebLoginTokenRequest", Tag::CreateWebLoginTokenRequest,
                [](Builder& b)
                { return CreateCreateWebLoginTokenRequestDirect(b, "https://example.test/page").Union(); },
                [](const ClientContent& c) {
                    EXPECT_EQ(c.Content_as_CreateWebLoginTokenRequest()->RedirectUrl()->str(),
                              "https://example.test/page");
                }},
        Request{"SetObjectPinRequestUnpinningARoomLeavesTheTypeOut", Tag::SetObjectPinRequest,
                [](Builder& b)
                { return CreateSetObjectPinRequestDirect(b, "room-1", ObjectPinType::Room, true).Union(); },
                [](const ClientContent& c)
                {
                    const auto* r = c.Content_as_SetObjectPinRequest();
                    // Room is the field's default, and the builder doesn't store a scalar equal to
                    // its default. Slot 1 is therefore empty, yet the accessor on the next line
                    // still returns Room. A builder set to force defaults would fail this line.
                    EXPECT_FALSE(HasSlot(r, 1));
                    EXPECT_EQ(r->ObjectType(), ObjectPinType::Room);
                    EXPECT_TRUE(r->Unpin());
                    // The last argument was left out of the call, so slot 3 stays empty, whereas
                    // Unpin in slot 2 is stored because true was passed and differs from an absent
                    // flag.
                    EXPECT_FALSE(HasSlot(r, 3));
                }},
        Request{"GetCreatedItemsRequest", Tag::GetCreatedItemsRequest,
                [](Builder& b) { return CreateGetCreatedItemsRequestDirect(b, "u-2", 4).Union(); },
                [](const ClientContent& c) { EXPECT_EQ(c.Content_as_GetCreatedItemsRequest()->Page(), 4u); }},
        Request{"GetUserCreationsRequest", Tag::GetUserCreationsRequest,
                [](Builder& b) { return CreateGetUserCreationsRequestDirect(b, "u-3").Union(); },
                [](const ClientContent& c)
                { EXPECT_EQ(c.Content_as_GetUserCreationsRequest()->UserId()->str(), "u-3"); }}),
    [](const testing::TestParamInfo<Request>& info) { return std::string(info.param.Name); });

// Guards the numbering of the unions. Tags are sent as numbers, so a member inserted in the middle
// without an explicit value would shift those after it and change the meaning of existing
// messages.
TEST(UserServiceUnionTest, NoClientTagBetween43And99)
{
    // Walks the generated list of declared tags, so a newly added one is covered without editing
    // the test. The list includes NONE, which is 0 and passes through the lower range.
    for (const auto tag : EnumValuesAnyClientContent())
    {
        const int value = static_cast<int>(tag);
        // The gap is exclusive at both ends: 42 and 100 pass, 43 and 99 fail. The tag's name is
        // printed on failure, since the bare condition would not show which one it was.
        EXPECT_TRUE(value <= 42 || value >= 100) << EnumNameAnyClientContent(tag);
    }
    // The server union has its own numbering, so the client gap doesn't apply to it: 62 is a valid
    // tag here. Two fixed points are checked rather than the whole list.
    EXPECT_EQ(static_cast<int>(AnyServerContent::SetPasswordResponse), 8);
    EXPECT_EQ(static_cast<int>(AnyServerContent::GetUserCreationsResponse), 62);
}

} // namespace
