/*
 * Holds the account's PIN state and its notification and privacy settings. They are filled from
 * the session-begin signal, which is listened to between load and unload; the PIN state and the
 * notification settings also change here once the matching request has been answered. Each request
 * takes a builder from the pool, writes strings before the table that refers to them, and moves
 * the builder into the send. Logging out goes through the HTTP manager, the other requests through
 * the session.
 */
#include "session/AccountSettings.h"

#include "core/Collator.h"
#include "core/CultureInfo.h"
#include "core/ModuleInjector.h"
#include "protocol/generated/fbs.networking.socket.user_generated.h"
#include "session/HttpManager.h"
#include "session/SessionRequests.h"
#include "session/Settings.h"
#include "session/UIApplication.h"

#include <algorithm>

namespace Zenvar
{

namespace user = fbs::networking::socket::user;
namespace pin = fbs::networking::socket::user::pin;

namespace
{

std::string Text(const flatbuffers::String* text)
{
    return text ? text->str() : std::string();
}

Session& TheSession()
{
    return Module<>::Get<Session>();
}

// Display names in the order of the current culture; equal names keep their order.
void SortByDisplayName(std::vector<std::shared_ptr<NotificationSetting>>& settings)
{
    const Collator collator = Collator::ForCurrentCulture();
    std::stable_sort(settings.begin(), settings.end(),
                     [&](const auto& a, const auto& b) { return collator.Less(a->DisplayName(), b->DisplayName()); });
}

} // namespace

Task<> AccountSettings::LoadAsync(AsyncContext)
{
    Signal<>::AddListener(_onSessionBegin);
    co_return;
}

void AccountSettings::Unload()
{
    Signal<>::RemoveListener(_onSessionBegin);
}

void AccountSettings::OnSessionBegin(const Signals::SessionBegin& signal)
{
    const auto* metadata = signal.UserSessionMetaData;
    // Without metadata the values of an earlier session, if there was one, stay as they are.
    if (!metadata)
        return;
    _showEnablePinWarning = metadata->ShowEnablePinWarning();
    _pinEnabled = metadata->PinEnabled();

    // The list is built and sorted aside, then replaces the old one whole. A missing vector gives
    // an empty list, not the previous one.
    std::vector<NotificationSettingPtr> notifications;
    if (const auto* records = metadata->NotificationSettings())
    {
        for (const auto* record : *records)
            notifications.push_back(std::make_shared<NotificationSetting>(*record));
    }
    SortByDisplayName(notifications);
    _notificationSettings = std::move(notifications);

    std::vector<PrivacySetting> privacy;
    if (const auto* records = metadata->PrivacySettings())
    {
        for (const auto* record : *records)
            privacy.push_back(
                {Text(record->Identifier()), record->Type(), Text(record->Display()), Text(record->Value())});
    }
    // Assigning even an empty list marks the privacy settings as known, which is what
    // SetSettingsAsync tests for.
    _privacySettings = std::move(privacy);
}

Task<bool> AccountSettings::EnablePinLockAsync(AsyncContext ctx, std::string pinText)
{
    auto fbb = FlatBufferBuilderPool::Get();
    // FlatBuffers cannot create a string while a table is being built, so the text goes in first
    // and the table gets its offset.
    const auto text = fbb->CreateString(pinText);
    const auto request = pin::CreateEnablePinRequest(*fbb, text);
    auto send =
        TheSession().SendAsync<pin::EnablePinRequest, pin::EnablePinResponse>(ctx, std::move(fbb), request);
    co_await send;
    // Reached only when the await returns; if it throws, both fields keep their values. The
    // reply's content is not read.
    _showEnablePinWarning = false;
    _pinEnabled = true;
    co_return true;
}

Task<bool> AccountSettings::DisablePinLockAsync(AsyncContext ctx, std::string pinText)
{
    auto fbb = FlatBufferBuilderPool::Get();
    const auto text = fbb->CreateString(pinText);
    const auto request = pin::CreateDisablePinRequest(*fbb, text);
    auto send =
        TheSession().SendAsync<pin::DisablePinRequest, pin::DisablePinResponse>(ctx, std::move(fbb), request);
    const auto reply = co_await send;
    // Any code but Success leaves both fields as they were.
    if (reply->ResponseCode() != pin::AuthPinResponseCodeType::Success)
        co_return false;
    _showEnablePinWarning = true;
    _pinEnabled = false;
    co_return true;
}

Task<bool> AccountSettings::AuthPinAsync(AsyncContext ctx, std::string pinText)
{
    auto fbb = FlatBufferBuilderPool::Get();
    const auto text = fbb->CreateString(pinText);
    const auto request = pin::CreateAuthPinRequest(*fbb, text);
    auto send =
        TheSession().SendAsync<pin::AuthPinRequest, pin::AuthPinResponse>(ctx, std::move(fbb), request);
    const auto reply = co_await send;
    co_return reply->ResponseCode() == pin::AuthPinResponseCodeType::Success;
}

Task<bool> AccountSettings::DisableLostPinAsync(AsyncContext ctx)
{
    auto fbb = FlatBufferBuilderPool::Get();
    const auto request = pin::CreateDisableLostPinRequest(*fbb);
    auto send = TheSession().SendAsync<pin::DisableLostPinRequest, pin::DisableLostPinResponse>(
        ctx, std::move(fbb), request);
    co_await send;
    co_return true;
}

// The list is taken by value because it has to outlive the suspension, after which it becomes the
// stored one. None of its pointers may be null, as each is dereferenced.
Task<> AccountSettings::SetSettingsAsync(AsyncContext ctx,
                                         std::vector<NotificationSettingPtr> notificationSettings)
{
    if (!_privacySettings)
        throw InvalidOperationException("The account's settings are not known before the session begins");
    auto fbb = FlatBufferBuilderPool::Get();
    std::vector<flatbuffers::Offset<fbs::user::Setting>> privacy;
    // The request carries both lists, so the privacy settings go back as they were received at
    // session begin. They are all read before the await, so a session-begin signal arriving during
    // it cannot disturb this loop.
    for (const auto& setting : *_privacySettings)
    {
        const auto identifier = fbb->CreateString(setting.Identifier);
        const auto display = fbb->CreateString(setting.Display);
        const auto value = fbb->CreateString(setting.Value);
        privacy.push_back(fbs::user::CreateSetting(*fbb, identifier, setting.Type, display, value));
    }
    std::vector<flatbuffers::Offset<fbs::user::NotificationSetting>> notifications;
    for (const auto& setting : notificationSettings)
    {
        // The display texts stay behind: the server knows them.
        const auto identifier = fbb->CreateString(setting->Identifier());
        notifications.push_back(fbs::user::CreateNotificationSetting(*fbb, identifier, setting->Source()));
    }
    const auto privacyVector = fbb->CreateVector(privacy);
    const auto notificationVector = fbb->CreateVector(notifications);
    const auto request = user::CreateSetSettingsRequest(*fbb, privacyVector, notificationVector);
    auto send = TheSession().SendAsync<user::SetSettingsRequest, user::SetSettingsResponse>(
        ctx, std::move(fbb), request);
    co_await send;
    // Stored only after the reply, and in the caller's order: unlike at session begin, the list is
    // not sorted by display name.
    _notificationSettings = std::move(notificationSettings);
}

Task<bool> AccountSettings::LogoutUserAsync(AsyncContext ctx)
{
    auto fbb = FlatBufferBuilderPool::Get();
    const auto userId = Settings::LoginUserId();
    // A null offset leaves the field out of the table, while CreateString on an empty id would
    // store an empty string and the field would count as present.
    const auto userIdText =
        userId.empty() ? flatbuffers::Offset<flatbuffers::String>() : fbb->CreateString(userId);
    const auto device = fbb->CreateString(UIApplication::DeviceUniqueIdentifier());
    // UserId is required: without a stored login the request cannot be built.
    const auto request = fbs::networking::http::CreateLogoutRequest(*fbb, userIdText, device);
    auto send = Module<>::Get<HttpManager>().SendAsync(
        ctx, std::move(fbb), fbs::networking::http::HTTPRequestContent::LogoutRequest, request.o);
    co_await send;
    // A missing module shows up as an InvalidOperationException from the lookup and leaves this
    // pointer null. Logout() is called outside the try so that an exception of the same type
    // thrown by it is not mistaken for a missing module.
    IAnalyticsLogout* analytics = nullptr;
    try
    {
        analytics = &ModuleInjector::GetModule<IAnalyticsLogout>();
    }
    catch (const InvalidOperationException&)
    {
        // No analytics in this build.
    }
    if (analytics)
        analytics->Logout();
    co_return true;
}

} // namespace Zenvar
