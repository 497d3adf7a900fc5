/*
 * Ends tables that lack a required field and expects the generated builders to throw, with the
 * field's vtable offset in the message. Each case pairs a callback that builds the incomplete
 * table with the offset it should report, and one parameterised test runs them on fresh builders.
 * The plain tests at the end mark the limits of the rule: optional fields may stay out, and
 * reading does not enforce what building does. Code that reads a received table therefore has to
 * handle null even for required fields.
 */
#include "protocol/Schema.h"
#include "protocol/VerifiedBuffer.h"

#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using Builder = flatbuffers::FlatBufferBuilder;

// When a table lacks several required fields, the exception names the one checked first. A case
// must therefore fill the required fields that come before the one it is about.
struct MissingField
{
    // Becomes part of the test's name through the generator at the end of the list, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* Name;
    std::function<void(Builder&)> Build; // ends a table that lacks one required field
    int Offset;                          // vtable offset of that field: 4 + 2 * slot
};

class RequiredFieldTest : public testing::TestWithParam<MissingField>
{
};

// The check is part of the generated builders, not an assertion: it fails the
// same way in every build type.
TEST_P(RequiredFieldTest, EndingTheTableFailsNamingTheVtableOffset)
{
    // The builder is never finished with a root: the check runs when the table itself is ended,
    // which is as far as a case needs to go.
    Builder builder;
    try
    {
        GetParam().Build(builder);
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // does not see it. An exception of another type is not caught here and fails the test as
        // well.
        FAIL() << "the table was ended without its required field";
    }
    catch (const Zenvar::InvalidOperationException& e)
    {
        // The whole text is compared, not just the number. For the locale case it must read
        // "FlatBuffers: field 20 must be set".
        EXPECT_STREQ(e.what(),
                     ("FlatBuffers: field " + std::to_string(GetParam().Offset) + " must be set").c_str());
    }
}

// Returns the table still open, so that the caller chooses between ending it at once and adding
// the locale first. The string has to exist beforehand, because none can be created while the
// table is open. One string offset may serve many fields, since each stores only a reference to
// it.
fbs::networking::ClientMetadataBuilder MetadataWithoutLocale(Builder& b,
                                                             flatbuffers::Offset<flatbuffers::String> s)
{
    fbs::networking::ClientMetadataBuilder m(b);
    m.add_Os(s);
    m.add_OsVersion(s);
    m.add_DeviceName(s);
    m.add_DeviceModel(s);
    m.add_DeviceModelIdentifier(s);
    m.add_DeviceManufacturer(s);
    m.add_BundleId(s);
    m.add_VendorId(s);
    return m;
}

// In these offsets a union counts as two fields, the tag and then the value. In an HTTP request
// the tag is at 4, the content at 6 and the version at 8, which is why missing content is reported
// as 6.
INSTANTIATE_TEST_SUITE_P(
    Tables, RequiredFieldTest,
    testing::Values(
        MissingField{"ClientMetadataWithoutLocale",
                     [](Builder& b)
                     {
                         auto s = b.CreateString("x");
                         // The other required fields are set, so the check gets as far as the
                         // locale in slot 8: 4 + 2 * 8 = 20.
                         MetadataWithoutLocale(b, s).Finish();
                     },
                     20},
        MissingField{"ClientMetadataWithoutOs",
                     [](Builder& b)
                     {
                         auto s = b.CreateString("x");
                         // Only the locale is set, so more than the OS is missing. The exception
                         // still reports 4, because the OS is in slot 0 and is checked first.
                         fbs::networking::ClientMetadataBuilder m(b);
                         m.add_Locale(s);
                         m.Finish();
                     },
                     4},
        MissingField{"ErrorResponseWithoutMessage",
                     [](Builder& b) { fbs::networking::CreateErrorResponse(b, 0, true); }, 4},
        MissingField{"ClientMessageWithoutPayload",
                     [](Builder& b) { fbs::networking::socket::CreateClientMessageDirect(b, "id"); }, 8},
        MissingField{"HttpRequestWithoutVersion",
                     [](Builder& b)
                     {
                         auto content = fbs::networking::http::CreateCheckUsernameRequestDirect(b, "name");
                         fbs::networking::http::CreateHTTPRequest(
                             b, fbs::networking::http::HTTPRequestContent::CheckUsernameRequest,
                             content.Union());
                     },
                     8},
        MissingField{"HttpRequestWithoutContent",
                     [](Builder& b) { fbs::networking::http::CreateHTTPRequestDirect(b, {}, 0, "1.0"); }, 6},
        MissingField{"LoginRequestWithoutMetadata",
                     [](Builder& b)
                     {
                         auto login = fbs::networking::http::CreateLoginPasswordDirect(b, "u", "p");
                         // The tag and the credentials fill offsets 4 and 6, which leaves the
                         // metadata at 8 as the first gap.
                         fbs::networking::http::CreateLoginRequest(
                             b, fbs::networking::http::AnyLoginType::LoginPassword, login.Union());
                     },
                     8},
        MissingField{"LoginPasswordWithoutPassword",
                     [](Builder& b) { fbs::networking::http::CreateLoginPasswordDirect(b, "u"); }, 6},
        MissingField{"LoginDeviceIdWithoutUserId",
                     [](Builder& b) { fbs::networking::http::CreateLoginDeviceIdDirect(b, "v", "d"); }, 8},
        MissingField{"CreateUserRequestWithoutOutfit",
                     [](Builder& b)
                     { fbs::networking::http::CreateCreateUserRequestDirect(b, "name", "signature"); },
                     8},
        MissingField{"PoseWithoutAnimationId", [](Builder& b) { fbs::user::CreatePose(b, 0, 1.0f); }, 4},
        MissingField{"SettingWithoutValue",
                     [](Builder& b)
                     { fbs::user::CreateSettingDirect(b, "id", fbs::user::SettingType::Bool, "label"); },
                     10},
        MissingField{"NotificationSettingWithoutIdentifier",
                     [](Builder& b) {
                         fbs::user::CreateNotificationSetting(b, 0,
                                                              fbs::user::NotificationSource::FromFriends);
                     },
                     4},
        MissingField{"RegistrationGoogleWithoutToken",
                     [](Builder& b) { fbs::user::CreateRegistrationGoogle(b); }, 4},
        MissingField{"GetMiniProfileRequestWithoutUserId",
                     [](Builder& b) { fbs::networking::socket::user::CreateGetMiniProfileRequest(b); }, 4},
        MissingField{"ChangeUsernameRequestWithoutPrice",
                     [](Builder& b)
                     { fbs::networking::socket::user::CreateChangeUsernameRequestDirect(b, "new"); },
                     6},
        MissingField{"AddRegistrationRequestWithoutContent",
                     [](Builder& b) { fbs::networking::socket::user::CreateAddRegistrationRequest(b); }, 6},
        MissingField{"SetSettingsRequestWithoutNotificationSettings",
                     [](Builder& b)
                     {
                         // An empty settings list counts as present, because a vector of length 0
                         // is written. The failure therefore moves on to the notification settings
                         // at offset 6.
                         std::vector<flatbuffers::Offset<fbs::user::Setting>> none;
                         fbs::networking::socket::user::CreateSetSettingsRequestDirect(b, &none);
                     },
                     6},
        MissingField{"AuthPinRequestWithoutPin",
                     [](Builder& b) { fbs::networking::socket::user::pin::CreateAuthPinRequest(b); }, 4},
        MissingField{"NfiItemMetadataWithoutStackId",
                     [](Builder& b) { fbs::item::CreateNFIItemMetadata(b, 0, 3); }, 4},
        MissingField{"ItemColorPaletteWithoutColors",
                     [](Builder& b) { fbs::item::CreateItemColorPalette(b); }, 4},
        MissingField{"ClothingEntityListWithoutEntities",
                     [](Builder& b) { fbs::clothing::CreateClothingEntityList(b); }, 4},
        MissingField{"ClothingDescriptorWithoutShopAttributes",
                     [](Builder& b) { fbs::clothing::CreateClothingDescriptorDirect(b, "id"); }, 18},
        MissingField{"SkinAttachmentWithoutAttachment",
                     [](Builder& b) { fbs::clothing::CreateSkinAttachmentDirect(b, "bone", "slot"); }, 8},
        MissingField{"PetEntityWithoutBehavior",
                     [](Builder& b) { fbs::pet::CreatePetEntityDirect(b, "pet"); }, 8},
        MissingField{"PetInfoWithoutOutfit",
                     [](Builder& b) { fbs::pet::CreatePetInfoDirect(b, "stack", "Rex"); }, 8},
        MissingField{"RectWithoutSize",
                     [](Builder& b)
                     {
                         auto origin = fbs::geometry::CreateVec2(b, 1, 2);
                         fbs::geometry::CreateRect(b, origin);
                     },
                     6},
        MissingField{"RenderStateWithoutState",
                     [](Builder& b)
                     { fbs::entity::CreateRenderState(b, 0, fbs::geometry::IsoDirection::BackLeft); },
                     4},
        MissingField{"UBytesWithoutContent", [](Builder& b) { fbs::misc::CreateUBytes(b); }, 4},
        MissingField{"RoomInfoWithoutContentLanguage",
                     [](Builder& b)
                     {
                         // The room's name and address are supplied so that the check does not
                         // stop at them. The content language is in slot 14, hence 4 + 2 * 14 =
                         // 32.
                         auto address = fbs::room::CreateRoomAddressDirect(b, "room");
                         fbs::room::CreateRoomInfoDirect(b, "Room", address);
                     },
                     32},
        MissingField{"Room3DPosWithoutRot",
                     [](Builder& b)
                     {
                         auto pos = fbs::geometry::CreateVec3(b, 1, 2, 3);
                         fbs::room3D::CreateRoom3DPos(b, pos);
                     },
                     6},
        MissingField{"IndicatorWithoutContent", [](Builder& b) { fbs::room::indicator::CreateIndicator(b); },
                     6}),
    [](const testing::TestParamInfo<MissingField>& info) { return std::string(info.param.Name); });

TEST(RequiredFieldTest, OptionalFieldsMayStayAbsent)
{
    Builder b;
    auto s = b.CreateString("x");
    auto m = MetadataWithoutLocale(b, s);
    m.add_Locale(s); // every required slot present, no CarrierName and friends
    // Two steps run here: m.Finish() ends the table and makes the required-field check, then
    // b.Finish() makes that table the root.
    EXPECT_NO_THROW(b.Finish(m.Finish()));
}

// A peer may leave a "required" field out: the verifier lets such a frame
// through and the reader sees no value, not an error.
TEST(RequiredFieldTest, ReaderOfAFrameWithoutARequiredFieldGetsNull)
{
    Builder b;
    // StartTable and EndTable are used directly because the required-field check sits in the
    // generated builder's Finish. Going around it is the only way here to produce the incomplete
    // frame that a peer could send.
    const auto start = b.StartTable();
    // The VT_ constant is already a vtable offset, not a slot number. The last argument is the
    // default, and a value equal to it would be left out.
    b.AddElement<uint8_t>(fbs::networking::socket::ServerMessage::VT_TYPE,
                          static_cast<uint8_t>(fbs::networking::socket::ServerServiceType::User), 0);
    b.Finish(flatbuffers::Offset<fbs::networking::socket::ServerMessage>(b.EndTable(start)));
    // The message is read from the builder's own memory, so the builder has to outlive the
    // reference. The second half of the test uses another builder for its own frame.
    const auto& message = Zenvar::Protocol::ReadInPlace<fbs::networking::socket::ServerMessage>(
        {b.GetBufferPointer(), b.GetSize()});
    EXPECT_EQ(message.Type(), fbs::networking::socket::ServerServiceType::User);
    EXPECT_EQ(message.Payload(), nullptr);

    Builder e;
    const auto errorStart = e.StartTable();
    e.AddElement<uint8_t>(fbs::networking::ErrorResponse::VT_LOGOUT, 1, 0);
    e.Finish(flatbuffers::Offset<fbs::networking::ErrorResponse>(e.EndTable(errorStart)));
    const auto& error =
        Zenvar::Protocol::ReadInPlace<fbs::networking::ErrorResponse>({e.GetBufferPointer(), e.GetSize()});
    // The missing text reads as null while the logout flag next to it is still available, so a
    // reader can act on the flag without a message.
    EXPECT_EQ(error.Message(), nullptr);
    EXPECT_TRUE(error.Logout());
}

} // namespace
