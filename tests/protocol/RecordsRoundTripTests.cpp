// The HTTP request bodies and the records the client builds, finished,
// verified and read back, with the edge cases of their layouts.

#include "protocol/ClientMetadataWriter.h"
#include "protocol/NestedBuffers.h"
#include "protocol/Schema.h"
#include "protocol/VerifiedBuffer.h"

#include <gtest/gtest.h>

namespace
{

using Builder = flatbuffers::FlatBufferBuilder;
using Zenvar::Protocol::VerifiedBuffer;

// The root offset must already be complete, because Finish only writes the root pointer and the
// bytes become readable after it. The pointer pair covers exactly the finished bytes, which are
// then handed to the verifying reader. A builder takes one root, so tests that check several
// records declare a new builder for each.
template <class T> VerifiedBuffer<T> Finish(Builder& builder, flatbuffers::Offset<T> root)
{
    builder.Finish(root);
    return VerifiedBuffer<T>::Read(
        {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()});
}

// Tells a field that was written from one that merely reads as its default. A vtable opens with
// two 16-bit sizes, so slot 0 sits at offset 4 and slot 5 at 4 + 2 * 5 = 14. A zero result also
// covers a vtable too short to reach the slot. The pointer is cast unchecked, so it must point at
// a table.
bool HasSlot(const void* table, int slot)
{
    return static_cast<const flatbuffers::Table*>(table)->GetOptionalFieldOffset(
               static_cast<flatbuffers::voffset_t>(4 + 2 * slot)) != 0;
}

// Counts over slots 0 to slots - 1, so a field beyond the given number goes unnoticed. Pass the
// table's full slot count when the test means "nothing else was written".
int PresentSlots(const void* table, int slots)
{
    int present = 0;
    for (int slot = 0; slot < slots; ++slot)
        present += HasSlot(table, slot);
    return present;
}

// Appends a complete table to the builder, so call it before another table is opened. Used as an
// argument of a Create call it runs in time, since arguments are evaluated before the call starts
// its own table.
flatbuffers::Offset<fbs::networking::ClientMetadata> Metadata(Builder& b)
{
    return Zenvar::Protocol::AppendClientMetadata(
        b, {"android", "os", "vendor", "model", "name", "app", "en", "US"});
}

// The local vector may die on return because the Direct call copies its offsets into the buffer.
// Its single entity is what the size and descriptor checks in later tests count on.
flatbuffers::Offset<fbs::clothing::ClothingEntityList> Outfit(Builder& b)
{
    std::vector<flatbuffers::Offset<fbs::clothing::ClothingEntity>> entities{
        fbs::clothing::CreateClothingEntityDirect(b, "body-1")};
    return fbs::clothing::CreateClothingEntityListDirect(b, &entities);
}

using namespace fbs::networking::http;

TEST(HttpBodyRoundTrip, LoginRequestOfEveryKind)
{
    // One login variant: the tag that goes into the request, a callback that builds the matching
    // table and one that reads it back. The three must agree, because nothing in the types ties
    // the tag to the table.
    struct Kind
    {
        AnyLoginType Type;
        // Union() erases the table type so that builders of different tables share this signature.
        // From then on the tag alone says what the offset points at.
        std::function<flatbuffers::Offset<void>(Builder&)> Build;
        std::function<void(const LoginRequest&)> Check;
    };
    const std::vector<Kind> kinds{
        {AnyLoginType::LoginPassword,
         [](Builder& b) { return CreateLoginPasswordDirect(b, "ann", "pw").Union(); },
         [](const LoginRequest& r)
         {
             EXPECT_EQ(r.Content_as_LoginPassword()->Username()->str(), "ann");
             EXPECT_EQ(r.Content_as_LoginPassword()->Password()->str(), "pw");
         }},
        {AnyLoginType::LoginDeviceId,
         [](Builder& b) { return CreateLoginDeviceIdDirect(b, "v", "d", "u").Union(); },
         [](const LoginRequest& r)
         {
             EXPECT_EQ(r.Content_as_LoginDeviceId()->VendorId()->str(), "v");
             EXPECT_EQ(r.Content_as_LoginDeviceId()->DeviceId()->str(), "d");
             EXPECT_EQ(r.Content_as_LoginDeviceId()->UserId()->str(), "u");
         }},
        {AnyLoginType::LoginFacebook, [](Builder& b) { return CreateLoginFacebookDirect(b, "fb").Union(); },
         [](const LoginRequest& r) { EXPECT_EQ(r.Content_as_LoginFacebook()->AccessToken()->str(), "fb"); }},
        {AnyLoginType::LoginSnapchat, [](Builder& b) { return CreateLoginSnapchatDirect(b, "sc").Union(); },
         [](const LoginRequest& r) { EXPECT_EQ(r.Content_as_LoginSnapchat()->AccessToken()->str(), "sc"); }},
        {AnyLoginType::LoginApple, [](Builder& b) { return CreateLoginAppleDirect(b, "ap").Union(); },
         [](const LoginRequest& r) { EXPECT_EQ(r.Content_as_LoginApple()->IdentityToken()->str(), "ap"); }},
        {AnyLoginType::LoginGoogle, [](Builder& b) { return CreateLoginGoogleDirect(b, "go").Union(); },
         [](const LoginRequest& r) { EXPECT_EQ(r.Content_as_LoginGoogle()->AccessToken()->str(), "go"); }}};
    for (const auto& kind : kinds)
    {
        // A fresh builder for each kind, since the previous one has been finished with its own
        // root.
        Builder b;
        // Children go into the buffer before their parents: first the credentials, then the login
        // request that points at them, then the HTTP request around both. Opening the outer table
        // earlier would nest one table inside another, which the builder does not allow.
        const auto credentials = kind.Build(b);
        const auto login = CreateLoginRequest(b, kind.Type, credentials, Metadata(b));
        const auto body =
            Finish(b, CreateHTTPRequestDirect(b, HTTPRequestContent::LoginRequest, login.Union(), "1.2.3"));
        EXPECT_EQ(body->Version()->str(), "1.2.3");
        EXPECT_EQ(body->SessionToken(), nullptr); // no login yet: no token field
        // This has to be an ASSERT: Content_as_LoginRequest gives null under another tag, and the
        // lines after it would dereference that. The inner tag check protects the kind's own Check
        // callback in the same way.
        ASSERT_EQ(body->Content_type(), HTTPRequestContent::LoginRequest);
        const auto* request = body->Content_as_LoginRequest();
        ASSERT_EQ(request->Content_type(), kind.Type);
        kind.Check(*request);
        // The time zone is not among the eight values that Metadata passes in, so this checks
        // something the request obtains without the caller's help.
        EXPECT_EQ(request->Metadata()->TimezoneName()->str(), "CST");
    }
}

TEST(HttpBodyRoundTrip, CreateUserRequestCarriesNoRegistrationContent)
{
    Builder b;
    // NONE equals the default of the union tag and the 0 offset is null, so neither is written.
    // The two fields stay out of the table instead of being stored as zeros.
    const auto request = CreateCreateUserRequestDirect(
        b, "Ann", "0123456789abcdef01234567", Outfit(b), Metadata(b), fbs::user::AnyRegistrationType::NONE, 0,
        fbs::user::Gender::Female, StarterRoomType::Nature, "en", "2000-01-31");
    const auto body = Finish(b, CreateHTTPRequestDirect(b, HTTPRequestContent::CreateUserRequest,
                                                        request.Union(), "1.0", "token"));
    const auto* r = body->Content_as_CreateUserRequest();
    EXPECT_EQ(body->SessionToken()->str(), "token");
    EXPECT_EQ(r->Username()->str(), "Ann");
    EXPECT_EQ(r->Outfit()->Entities()->Get(0)->DescriptorId()->str(), "body-1");
    // A union takes two slots, the tag in 4 and the value in 5. Both have to be missing: reading
    // the tag would return NONE either way, so only the slot test shows that nothing was sent.
    EXPECT_FALSE(HasSlot(r, 4));
    EXPECT_FALSE(HasSlot(r, 5));
    EXPECT_EQ(r->Gender(), fbs::user::Gender::Female);
    EXPECT_EQ(r->RoomType(), StarterRoomType::Nature);
    EXPECT_EQ(r->ContentLanguage()->str(), "en");
    EXPECT_EQ(r->Birthday()->str(), "2000-01-31");
}

TEST(HttpBodyRoundTrip, AccountRequests)
{
    // The list drives two switches, one that builds and one that reads. The username suggestion is
    // handled by their default branches, so a tag added here needs a case in both or it will be
    // built and read as a suggestion.
    const std::vector<HTTPRequestContent> tags{
        HTTPRequestContent::GetLocalUsersRequest, HTTPRequestContent::CheckUsernameRequest,
        HTTPRequestContent::LogoutRequest, HTTPRequestContent::ResetPasswordRequest,
        HTTPRequestContent::SuggestAvailableUsernameRequest};
    for (size_t i = 0; i < tags.size(); ++i)
    {
        Builder body;
        flatbuffers::Offset<void> content;
        switch (tags[i])
        {
        case HTTPRequestContent::GetLocalUsersRequest:
            content = CreateGetLocalUsersRequestDirect(body, "v", "d", 2).Union();
            break;
        case HTTPRequestContent::CheckUsernameRequest:
            content = CreateCheckUsernameRequestDirect(body, "Ann").Union();
            break;
        case HTTPRequestContent::LogoutRequest:
            content = CreateLogoutRequestDirect(body, "u", "device").Union();
            break;
        case HTTPRequestContent::ResetPasswordRequest:
            content = CreateResetPasswordRequestDirect(body, "Ann").Union();
            break;
        default:
            content = CreateSuggestAvailableUsernameRequestDirect(body, "An").Union();
            break;
        }
        const auto read = Finish(body, CreateHTTPRequestDirect(body, tags[i], content, "1.0"));
        // Stops before the second switch if the tag is wrong, because the Content_as_ accessors
        // there would return null and be dereferenced.
        ASSERT_EQ(read->Content_type(), tags[i]);
        switch (tags[i])
        {
        case HTTPRequestContent::GetLocalUsersRequest:
            EXPECT_EQ(read->Content_as_GetLocalUsersRequest()->Page(), 2u);
            EXPECT_EQ(read->Content_as_GetLocalUsersRequest()->DeviceId()->str(), "d");
            break;
        case HTTPRequestContent::CheckUsernameRequest:
            EXPECT_EQ(read->Content_as_CheckUsernameRequest()->Username()->str(), "Ann");
            break;
        case HTTPRequestContent::LogoutRequest:
            // Of the two strings given at build, "u" and "device", the second is the vendor id.
            // Different values make a swap of the arguments visible.
            EXPECT_EQ(read->Content_as_LogoutRequest()->VendorId()->str(), "device");
            break;
        case HTTPRequestContent::ResetPasswordRequest:
            EXPECT_EQ(read->Content_as_ResetPasswordRequest()->Username()->str(), "Ann");
            break;
        default:
            EXPECT_EQ(read->Content_as_SuggestAvailableUsernameRequest()->Seed()->str(), "An");
            break;
        }
    }
}

TEST(HttpReplyTest, ErrorReplyIsMemberOneOfTheReplyUnion)
{
    Builder b;
    const auto error =
        fbs::networking::CreateErrorResponseDirect(b, "bad password", false, false, false, false, true);
    const auto reply =
        Finish(b, CreateHTTPResponse(b, HTTPResponseContent::networking_ErrorResponse, error.Union()));
    // The tag is compared as a number because the number is what travels. A member inserted ahead
    // of the error in the union would keep the names compiling but change this value.
    EXPECT_EQ(static_cast<int>(reply->Content_type()), 1);
    // Four flags are passed as false and only the fifth as true, so the check also pins the
    // position of PinAuthRequired in the argument list.
    EXPECT_TRUE(reply->Content_as_networking_ErrorResponse()->PinAuthRequired());
    // The accessor compares the stored tag and returns null on a mismatch, without looking at the
    // content.
    EXPECT_EQ(reply->Content_as_LoginResponse(), nullptr);
}

TEST(UserRecordRoundTrip, SettingsPosesAndRegistrations)
{
    Builder b;
    const auto setting =
        Finish(b, fbs::user::CreateSettingDirect(b, "id", fbs::user::SettingType::Bool, "Label", "false"));
    EXPECT_EQ(setting->Identifier()->str(), "id");
    // The value of a setting is text even when its type is Bool, so "false" comes back as a string
    // and not as a boolean.
    EXPECT_EQ(setting->Value()->str(), "false");
    EXPECT_FALSE(HasSlot(&setting.Root(), 1)); // Bool is the default

    Builder p;
    const auto pose =
        Finish(p, fbs::user::CreatePoseDirect(p, "idle", 1.5f, fbs::geometry::IsoDirection::FrontLeft));
    EXPECT_EQ(pose->AnimationId()->str(), "idle");
    EXPECT_FLOAT_EQ(pose->FrameTime(), 1.5f);
    EXPECT_EQ(pose->FaceDirection(), fbs::geometry::IsoDirection::FrontLeft);

    Builder s;
    const auto saved = Finish(s, fbs::user::CreateSavedOutfitDirect(s, "saved", Outfit(s)));
    EXPECT_EQ(saved->Id()->str(), "saved");
    // No pet was passed, so the offset kept its null default and the field was skipped. Readers
    // get a null pointer, not an empty pet.
    EXPECT_EQ(saved->Pet(), nullptr);
}

TEST(ItemRecordTest, FiveGoldCarriesOnlyTypeAndAmount)
{
    Builder b;
    const auto item = Finish(b, fbs::item::CreateGameItem(b, 0, fbs::item::GameItemType::Gold, 5));
    // Slots 0 to 13 are scanned and two are found, the type and the amount of 5. The fields
    // checked below read as null, 0 and false because they are absent, not because such values
    // were stored.
    EXPECT_EQ(PresentSlots(&item.Root(), 14), 2);
    EXPECT_EQ(item->Id(), nullptr);
    EXPECT_EQ(item->Amount(), 5);
    EXPECT_EQ(item->ExpiresIn(), 0);
    EXPECT_FALSE(item->HasExpiration());
}

TEST(ItemRecordTest, PinnedItemThatIsNotAccountBoundCarriesSlot13NotSlot9)
{
    Builder b;
    fbs::item::GameItemBuilder builder(b);
    // Adding false writes nothing, since it equals the field's default, while the true on the next
    // line is stored. The vtable therefore has an entry at 4 + 2 * 13 = 30 and none at 4 + 2 * 9 =
    // 22.
    builder.add_AccountBound(false);
    builder.add_IsPinned(true);
    const auto item = Finish(b, builder.Finish());
    EXPECT_TRUE(HasSlot(&item.Root(), 13));
    EXPECT_FALSE(HasSlot(&item.Root(), 9));
}

TEST(ItemRecordTest, CostOfZeroBubblesIsAnEmptyTable)
{
    Builder b;
    const auto cost = Finish(b, fbs::item::CreateCurrencyCost(b, 0, fbs::item::CurrencyType::Bubbles));
    // Bubbles and 0 are both defaults, so no slot is used. The empty table still verifies and
    // reads back as the same cost, which means a reader cannot tell "zero bubbles" from "nothing
    // set".
    EXPECT_EQ(PresentSlots(&cost.Root(), 3), 0);
    EXPECT_EQ(cost->Type(), fbs::item::CurrencyType::Bubbles);
    EXPECT_EQ(cost->Amount(), 0);
}

TEST(ItemRecordTest, MetadataWithOnlyATemplateReadsAsATemplate)
{
    Builder b;
    // A table without fields still has a position in the buffer, so its offset is not null. That
    // is enough for a reader to recognise the template variant by the presence of the pointer
    // alone.
    const auto templ = fbs::item::CreateNFITemplateMetadata(b);
    const auto metadata = Finish(b, fbs::item::CreateItemMetadata(b, 0, templ));
    EXPECT_EQ(metadata->NfiMetadata(), nullptr);
    EXPECT_NE(metadata->NfiTemplateMetadata(), nullptr);
    EXPECT_EQ(metadata->NftMetadata(), nullptr);

    Builder n;
    const auto numbered = fbs::item::CreateNFIItemMetadataDirect(n, "stack", 7);
    const auto token = fbs::item::CreateNFTMetadataDirect(n, "token", "contract");
    // The middle argument is 0, which leaves the template out while its two neighbours are set.
    // The variants are separate optional fields and not a union, so more than one may be present.
    const auto full = Finish(n, fbs::item::CreateItemMetadata(n, numbered, 0, token));
    EXPECT_EQ(full->NfiMetadata()->ItemNumber(), 7u);
    EXPECT_EQ(full->NftMetadata()->Contract()->str(), "contract");
}

TEST(ItemRecordTest, ColorTagsArray)
{
    struct Case
    {
        // The outer optional separates "no vector in the table" from "a vector of length 0". Both
        // would look alike in a plain vector.
        std::optional<std::vector<int8_t>> Tags;
        std::optional<std::vector<fbs::item::ColorTag>> Expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {std::vector<int8_t>{}, std::vector<fbs::item::ColorTag>{}},
        {std::vector<int8_t>{4, 9},
         std::vector<fbs::item::ColorTag>{fbs::item::ColorTag::Blue, fbs::item::ColorTag::White}}};
    for (const auto& c : cases)
    {
        Builder b;
        // Stays null when the case has no tags, and adding a null offset writes no field.
        flatbuffers::Offset<flatbuffers::Vector<fbs::item::ColorTag>> tags = 0;
        if (c.Tags)
        {
            std::vector<fbs::item::ColorTag> raw;
            for (const int8_t tag : *c.Tags)
                raw.push_back(static_cast<fbs::item::ColorTag>(tag));
            // An empty input still produces a vector with length 0 and a real offset, so the field
            // is present. The vector must be created here, before ShopAttributesBuilder opens its
            // table.
            tags = b.CreateVector(raw);
        }
        fbs::item::ShopAttributesBuilder attributes(b);
        attributes.add_ColorTags(tags);
        const auto read = Finish(b, attributes.Finish());
        // Comparing optionals keeps the three outcomes apart: nullopt is unequal to an empty
        // vector. For {4, 9} the result must be Blue followed by White, in the stored order.
        EXPECT_EQ(Zenvar::Protocol::GetColorTagsArray(*read), c.Expected);
    }
}

TEST(ItemRecordTest, PaletteColoursRoundTrip)
{
    Builder b;
    // Built from the inside out: the strings, the vector that refers to them, the palette, and
    // only then the colour that lists the palettes.
    std::vector<flatbuffers::Offset<fbs::item::ItemColorPalette>> palettes{
        fbs::item::CreateItemColorPalette(b, b.CreateVectorOfStrings({"FF0000", "00FF00"}))};
    const auto color = Finish(b, fbs::item::CreateItemColorDirect(b, &palettes));
    EXPECT_EQ(color->Palettes()->Get(0)->Colors()->Get(1)->str(), "00FF00");
    EXPECT_EQ(color->Dependent(), nullptr);
}

TEST(ClothingRecordTest, DescriptorWithAttachmentsRoundTrips)
{
    Builder b;
    std::vector<flatbuffers::Offset<fbs::clothing::SkinAttachment>> front{
        fbs::clothing::CreateSkinAttachmentDirect(b, "torso", "shirt", "shirt/front.svg")};
    std::vector<flatbuffers::Offset<fbs::clothing::SkinAttachment>> back{
        fbs::clothing::CreateSkinAttachmentDirect(b, "torso", "shirt", "shirt/back.svg", "shirt-back")};
    // The shop attributes are a required field of the descriptor, so an empty table is supplied.
    // Leaving it out would make the descriptor's builder throw.
    const auto shop = fbs::item::CreateShopAttributes(b); // local descriptors: not for sale
    const auto descriptor =
        Finish(b, fbs::clothing::CreateClothingDescriptorDirect(
                      b, "shirt-1", 0, "Shirt", fbs::clothing::ClothingType::Shirt, 0, &front, &back, shop));
    EXPECT_EQ(descriptor->Id()->str(), "shirt-1");
    EXPECT_EQ(descriptor->Type(), fbs::clothing::ClothingType::Shirt);
    // The front attachment was built without a name, and an absent string reads as a null pointer.
    // Code that uses the name has to test it before calling str().
    EXPECT_EQ(descriptor->FrontSkinAttachments()->Get(0)->AttachmentName(), nullptr);
    EXPECT_EQ(descriptor->BackSkinAttachments()->Get(0)->AttachmentName()->str(), "shirt-back");
    EXPECT_FALSE(HasSlot(&descriptor.Root(), 1)); // UpdatedAt stays absent
    EXPECT_EQ(descriptor->ShopAttributes()->Cost(), nullptr);
}

TEST(ClothingRecordTest, OutfitWithAnEmptyEntityListIsValid)
{
    Builder b;
    // Passing the address of an empty vector writes a list of length 0. Passing a null pointer
    // would leave the required list out, and ending the table would fail.
    std::vector<flatbuffers::Offset<fbs::clothing::ClothingEntity>> none;
    const auto outfit = Finish(b, fbs::clothing::CreateClothingEntityListDirect(b, &none));
    ASSERT_NE(outfit->Entities(), nullptr);
    EXPECT_EQ(outfit->Entities()->size(), 0u);
}

TEST(PetRecordTest, BuiltPetEntityCarriesTagOneAndAnEmptyBehaviourAndNoSlot5)
{
    Builder b;
    const auto behavior = fbs::pet::CreateFollowOwnerBehavior(b);
    const auto info = fbs::pet::CreatePetInfoDirect(b, "stack", "Rex", Outfit(b));
    const auto pet =
        Finish(b, fbs::pet::CreatePetEntityDirect(b, "dog", fbs::pet::AnyBehavior::FollowOwnerBehavior,
                                                  behavior.Union(), 0, true, 0, 0, info));
    EXPECT_EQ(static_cast<int>(pet->Behavior_type()), 1);
    ASSERT_NE(pet->Behavior_as_FollowOwnerBehavior(), nullptr);
    // The behaviour has no stored fields, so the union tag 1 and the presence of the table are its
    // whole message. It cannot be dropped as redundant, because the pet's builder requires it.
    EXPECT_EQ(PresentSlots(pet->Behavior_as_FollowOwnerBehavior(), 4), 0);
    EXPECT_FALSE(HasSlot(&pet.Root(), 5));
    EXPECT_TRUE(pet->AccountBound());
    EXPECT_EQ(pet->PetInfo()->StackId()->str(), "stack");
    EXPECT_EQ(pet->PetInfo()->Outfit()->Entities()->size(), 1u);
}

TEST(GeometryRecordTest, RenderStateFacingFrontRightCarriesOnlyTheState)
{
    Builder b;
    const auto state = Finish(
        b, fbs::entity::CreateRenderStateDirect(b, "default", fbs::geometry::IsoDirection::FrontRight));
    // FrontRight is the default direction and is not stored, leaving the state name as the only
    // one of the two slots in use.
    EXPECT_EQ(PresentSlots(&state.Root(), 2), 1);
    EXPECT_EQ(state->State()->str(), "default");
}

TEST(GeometryRecordTest, PointsAndRectangles)
{
    Builder b;
    // These vectors are tables with offsets of their own, not inline structs, so both must be
    // finished before the rectangle is started.
    const auto origin = fbs::geometry::CreateVec2(b, 1.5f, -2);
    const auto size = fbs::geometry::CreateVec2(b, 10, 20);
    const auto rect = Finish(b, fbs::geometry::CreateRect(b, origin, size));
    EXPECT_FLOAT_EQ(rect->Origin()->X(), 1.5f);
    EXPECT_FLOAT_EQ(rect->Size()->Y(), 20);

    Builder v;
    const auto point = Finish(v, fbs::geometry::CreateVec3(v, 0, 90, 0));
    EXPECT_FLOAT_EQ(point->Y(), 90);
    // X was 0, the default, and is left out, so an angle triple such as (0, 90, 0) stores just its
    // non-zero part.
    EXPECT_FALSE(HasSlot(&point.Root(), 0));
}

} // namespace
