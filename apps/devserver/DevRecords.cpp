/*
 * Builds the FlatBuffers payloads the server sends: errors, keep-alives and the session metadata
 * of an account. A payload function fills its own builder, finishes it and returns a copy of the
 * bytes, so the result does not depend on the builder. BuildUser is the exception: it writes into
 * the caller's builder and leaves the finishing to the caller. The session metadata is built in
 * two layers, with three finished buffers embedded as byte vectors in an outer one.
 */
#include "DevRecords.h"

namespace Zenvar::Dev
{

namespace
{

// Call it after Finish, when the buffer is complete. The copy is needed because the pointer leads
// into memory that goes away with the builder.
std::vector<uint8_t> Bytes(flatbuffers::FlatBufferBuilder& fbb)
{
    return std::vector<uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

std::vector<uint8_t> UserSessionMetadata(const Account& account)
{
    flatbuffers::FlatBufferBuilder fbb;
    // FlatBuffers cannot nest the building of tables, strings and vectors, so the children are
    // written first and the parent table refers to them by offset.
    std::vector<flatbuffers::Offset<fbs::user::Setting>> privacy = {
        fbs::user::CreateSettingDirect(fbb, "hide_online_status", fbs::user::SettingType::Bool,
                                       "Hide online status", "false"),
        fbs::user::CreateSettingDirect(fbb, "private_profile", fbs::user::SettingType::Bool,
                                       "Private profile", "false"),
    };
    std::vector<flatbuffers::Offset<fbs::user::NotificationSetting>> notifications = {
        fbs::user::CreateNotificationSettingDirect(fbb, "messages",
                                                   fbs::user::NotificationSource::FromFriends, "Messages",
                                                   "A friend sent you a message"),
        fbs::user::CreateNotificationSettingDirect(
            fbb, "shop_sales", fbs::user::NotificationSource::FromEveryone, "Sales", "A sale has started"),
    };
    const auto privacyVector = fbb.CreateVector(privacy);
    const auto notificationVector = fbb.CreateVector(notifications);
    const auto user = BuildUser(fbb, account);
    const auto registration = fbs::user::CreateRegistrationStatus(fbb, 0, account.HasPassword());
    const std::vector<std::string> languages = {"de", "en"};
    const auto languageVector = fbb.CreateVectorOfStrings(languages);

    // While this table is open, only scalars and finished offsets may be added; creating a string
    // or vector here would trip an assertion in the library.
    fbs::user::UserSessionMetadataBuilder builder(fbb);
    builder.add_PrivacySettings(privacyVector);
    builder.add_NotificationSettings(notificationVector);
    builder.add_LocalUser(user);
    builder.add_AvailableContentLanguages(languageVector);
    builder.add_RegistrationStatus(registration);
    builder.add_PinEnabled(account.PinEnabled);
    builder.add_ShowEnablePinWarning(account.ShowEnablePinWarning);
    builder.add_NumSessions(1);
    fbb.Finish(builder.Finish());
    return Bytes(fbb);
}

std::vector<uint8_t> CrewSessionMetadata()
{
    flatbuffers::FlatBufferBuilder fbb;
    // No field is set, yet the result is a complete buffer with a root table, so a reader gets
    // default values.
    fbb.Finish(fbs::crew::CreateCrewSessionMetadata(fbb));
    return Bytes(fbb);
}

std::vector<uint8_t> InboxSessionMetadata()
{
    flatbuffers::FlatBufferBuilder fbb;
    fbb.Finish(fbs::inbox::CreateInboxSessionMetadata(fbb));
    return Bytes(fbb);
}

} // namespace

// The offset is valid only within fbb. Call it while no other table is being built there, since it
// creates strings and a table of its own.
flatbuffers::Offset<fbs::user::User> BuildUser(flatbuffers::FlatBufferBuilder& fbb, const Account& account)
{
    const auto id = fbb.CreateString(account.Id);
    const auto name = fbb.CreateString(account.Username);
    fbs::user::UserBuilder builder(fbb);
    builder.add_Id(id);
    builder.add_Username(name);
    // The stored number is cast without a range check.
    builder.add_Privilege(static_cast<fbs::user::Privilege>(account.Privilege));
    return builder.Finish();
}

std::vector<uint8_t> BuildErrorPayload(const ErrorReply& error)
{
    flatbuffers::FlatBufferBuilder fbb;
    fbb.Finish(fbs::networking::CreateErrorResponseDirect(fbb, error.Message.c_str(), error.Logout,
                                                          error.ForcedUpdate, error.Redirect,
                                                          error.Maintenance, error.PinAuthRequired));
    return Bytes(fbb);
}

std::vector<uint8_t> BuildKeepAlivePayload(const std::string& roomId, const std::string& instanceId)
{
    flatbuffers::FlatBufferBuilder fbb;
    // A null pointer leaves the string field out, so an empty room or instance id arrives as
    // absent rather than as an empty string.
    fbb.Finish(fbs::networking::socket::CreateKeepAliveEventDirect(
        fbb, roomId.empty() ? nullptr : roomId.c_str(), false,
        instanceId.empty() ? nullptr : instanceId.c_str()));
    return Bytes(fbb);
}

std::vector<uint8_t> BuildSessionMetadataPayload(const Account& account)
{
    const auto user = UserSessionMetadata(account);
    const auto crew = CrewSessionMetadata();
    const auto inbox = InboxSessionMetadata();
    flatbuffers::FlatBufferBuilder fbb;
    // These are three separate buffers with their own roots, so they go in as plain bytes and
    // offsets inside them stay correct.
    const auto userVector = fbb.CreateVector(user);
    const auto inboxVector = fbb.CreateVector(inbox);
    const auto crewVector = fbb.CreateVector(crew);
    // The order is user, inbox, crew. The three offsets have the same type, so the compiler would
    // not notice a swap.
    const auto event =
        fbs::networking::socket::system::CreateSessionMetadataEvent(fbb, userVector, inboxVector, crewVector);
    // The union is stored as a type tag and an untyped offset; the tag must name the table that
    // event really is, or the reader would misread it.
    fbb.Finish(fbs::networking::socket::system::CreateServerContent(
        fbb, fbs::networking::socket::system::AnyServerContent::SessionMetadataEvent, event.Union()));
    return Bytes(fbb);
}

} // namespace Zenvar::Dev
