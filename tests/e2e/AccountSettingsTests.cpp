/*
 * Runs account settings operations and the web login token request from the client to the test
 * server and back, checking both the client's cached state and what the server received. The
 * fixture binds the two extra modules before a test body runs, and the tests then call StartOrFail
 * when they need a session. Run turns an asynchronous operation into a plain bool or a thrown
 * exception, and LastRequest reads the matching request out of the server's record. Checks made
 * before StartOrFail cover the state in which no account data has arrived yet.
 */
#include "protocol/Schema.h"
#include "SessionFixture.h"

#include "protocol/VerifiedBuffer.h"
#include "session/AccountSettings.h"
#include "session/RequestErrorException.h"
#include "session/WebPageManager.h"
#include "session/WebPageUrlBuilder.h"

namespace
{

using namespace Zenvar;
using namespace Zenvar::Testing;
namespace socket = fbs::networking::socket;
namespace user = fbs::networking::socket::user;

// Adds the settings and web page modules to the session fixture. They are bound in the constructor
// and unbound in the destructor, so a test body sees them bound throughout.
class AccountSettingsE2E : public SessionFixture
{
protected:
    AccountSettingsE2E()
    {
        // The order matters: modules are bound from front to back and unbound from back to front.
        extra = {std::make_shared<AccountSettings>(), std::make_shared<WebPageManager>()};
        for (auto& module : extra)
        {
            // Each bind is finished before the next one starts. The lambda holds its own shared
            // pointer, so the module stays alive while the task runs.
            auto bind = LaunchVoid([module](AsyncContext ctx) { return module->BindAsync(ctx); });
            // EXPECT rather than ASSERT, because a fatal assertion returns from the function,
            // which a constructor does not allow.
            EXPECT_TRUE(Finish(bind));
        }
        settings = AccountSettings::Instance();
    }
    ~AccountSettingsE2E() override
    {
        // This body runs before the base fixture's destructor, so the modules are unbound while
        // the base's members still exist.
        for (auto it = extra.rbegin(); it != extra.rend(); ++it)
            (*it)->Unbind();
    }

    // Finishes the operation and hands back its result. A stored error is rethrown here, on the
    // caller's side, which is what lets EXPECT_THROW wrap a call to Run. An operation that left no
    // value counts as false.
    bool Run(std::function<Task<bool>(AsyncContext)> operation)
    {
        auto out = Launch<bool>(std::move(operation));
        EXPECT_TRUE(Finish(out));
        if (out->error)
            std::rethrow_exception(out->error);
        return out->value.value_or(false);
    }

    // The last request of that member the server received, read back.
    template <class TRequest> const TRequest* LastRequest(uint8_t tag)
    {
        // The copy is kept in a member because the returned pointer reads from its payload bytes.
        // The next call replaces the copy, so an earlier pointer must not be used after it.
        _received = server->Received();
        for (auto it = _received.rbegin(); it != _received.rend(); ++it)
        {
            // The cast is not checked against the tag: the caller has to pass the tag that belongs
            // to TRequest. The service is compared too, since a tag number has meaning only within
            // its own service.
            if (it->Service == socket::ClientServiceType::User && it->Tag == tag)
                return static_cast<const TRequest*>(
                    Protocol::ReadInPlace<user::ClientContent>(it->Payload).Content());
        }
        return nullptr;
    }

    std::vector<std::shared_ptr<Module<>>> extra;
    AccountSettings* settings = nullptr;

private:
    std::vector<Dev::ReceivedMessage> _received;
};

TEST_F(AccountSettingsE2E, SessionBeginBringsTheAccountsSettings)
{
    // Both lists are unset before the first session, which differs from being present and empty.
    EXPECT_FALSE(settings->NotificationSettings());
    EXPECT_FALSE(settings->PrivacySettings());
    StartOrFail();
    EXPECT_FALSE(settings->PinEnabled());
    EXPECT_TRUE(settings->ShowEnablePinWarning());
    ASSERT_TRUE(settings->NotificationSettings());
    const auto& notifications = *settings->NotificationSettings();
    ASSERT_EQ(notifications.size(), 2u);
    // Sorted by display name.
    EXPECT_EQ(notifications[0]->DisplayName(), "Messages");
    EXPECT_EQ(notifications[1]->DisplayName(), "Sales");
    EXPECT_TRUE(notifications[1]->IsFromShop());
    ASSERT_TRUE(settings->PrivacySettings());
    EXPECT_EQ(settings->PrivacySettings()->size(), 2u);
    EXPECT_EQ((*settings->PrivacySettings())[0].Identifier, "hide_online_status");
}

TEST_F(AccountSettingsE2E, PinLockFollowsTheServersAnswers)
{
    StartOrFail();
    auto* s = settings;
    // The warning is the inverse of the PIN state here: enabling turns it off, and disabling
    // further down brings it back.
    EXPECT_TRUE(Run([s](AsyncContext ctx) { return s->EnablePinLockAsync(ctx, "1234"); }));
    EXPECT_TRUE(s->PinEnabled());
    EXPECT_FALSE(s->ShowEnablePinWarning());

    // A wrong PIN is no failure: false, and nothing changes.
    EXPECT_FALSE(Run([s](AsyncContext ctx) { return s->DisablePinLockAsync(ctx, "9999"); }));
    EXPECT_TRUE(s->PinEnabled());
    EXPECT_FALSE(Run([s](AsyncContext ctx) { return s->AuthPinAsync(ctx, "9999"); }));
    EXPECT_TRUE(Run([s](AsyncContext ctx) { return s->AuthPinAsync(ctx, "1234"); }));

    EXPECT_TRUE(Run([s](AsyncContext ctx) { return s->DisablePinLockAsync(ctx, "1234"); }));
    EXPECT_FALSE(s->PinEnabled());
    EXPECT_TRUE(s->ShowEnablePinWarning());

    // A lost PIN leaves the state to the next session begin.
    EXPECT_TRUE(Run([s](AsyncContext ctx) { return s->DisableLostPinAsync(ctx); }));
    EXPECT_FALSE(s->PinEnabled());
}

TEST_F(AccountSettingsE2E, AnErrorReplyFailsTheOperationAndChangesNothing)
{
    StartOrFail();
    Dev::ErrorReply refusal;
    refusal.Message = "Not now";
    // Set after the session has started, so the refusal meets the PIN request made below.
    server->AnswerWithError(socket::ClientServiceType::User,
                            static_cast<uint8_t>(user::AnyClientContent::pin_EnablePinRequest), refusal);
    auto* s = settings;
    // Run rethrows what the operation stored, so the server's refusal surfaces as this exception
    // type.
    EXPECT_THROW(Run([s](AsyncContext ctx) { return s->EnablePinLockAsync(ctx, "1234"); }),
                 RequestErrorException);
    EXPECT_FALSE(s->PinEnabled());
    EXPECT_TRUE(s->ShowEnablePinWarning());
}

TEST_F(AccountSettingsE2E, SetSettingsSendsPrivacyBackAndNotificationsWithoutTheirTexts)
{
    auto* s = settings;
    // Builds an operation that fits Run. What the await yields is discarded, so true means just
    // that SetSettingsAsync came back without throwing.
    const auto set = [s](std::vector<AccountSettings::NotificationSettingPtr> values)
    {
        return [s, values](AsyncContext ctx) -> Task<bool>
        {
            auto send = s->SetSettingsAsync(ctx, values);
            co_await send;
            co_return true;
        };
    };
    // Before the first session begins there is nothing to send back.
    EXPECT_THROW(Run(set({})), InvalidOperationException);
    // The exception came before anything was sent, not after a refusal by the server.
    EXPECT_TRUE(server->Received().empty());

    StartOrFail();
    // Index 0 is "Messages", because the list is sorted by display name. The entry is changed in
    // place and then passed on by itself.
    auto shown = (*settings->NotificationSettings())[0];
    shown->SetEnabled(false);
    EXPECT_TRUE(Run(set({shown})));
    const auto tag = static_cast<uint8_t>(user::AnyClientContent::SetSettingsRequest);
    const auto* sent = LastRequest<user::SetSettingsRequest>(tag);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(sent->PrivacySettings());
    // The call passed notification settings alone, yet both privacy settings travel with it, taken
    // from what the session begin delivered.
    ASSERT_EQ(sent->PrivacySettings()->size(), 2u);
    EXPECT_EQ(sent->PrivacySettings()->Get(1)->Identifier()->str(), "private_profile");
    EXPECT_EQ(sent->PrivacySettings()->Get(1)->Value()->str(), "false");
    ASSERT_TRUE(sent->NotificationSettings());
    // One entry, not the two the account has: what goes out is the list passed in, not the stored
    // one.
    ASSERT_EQ(sent->NotificationSettings()->size(), 1u);
    const auto* notification = sent->NotificationSettings()->Get(0);
    EXPECT_EQ(notification->Identifier()->str(), "messages");
    EXPECT_EQ(notification->Source(), fbs::user::NotificationSource::Off);
    // An absent FlatBuffers string reads as a null pointer, so these checks mean the texts were
    // left out, not sent empty.
    EXPECT_FALSE(notification->Display());
    EXPECT_FALSE(notification->Example());

    // An empty list goes out as an empty but present vector.
    EXPECT_TRUE(Run(set({})));
    const auto* empty = LastRequest<user::SetSettingsRequest>(tag);
    ASSERT_TRUE(empty && empty->NotificationSettings());
    EXPECT_EQ(empty->NotificationSettings()->size(), 0u);
    // The client's own list now matches what was sent: present, with no entries.
    EXPECT_TRUE(settings->NotificationSettings()->empty());
}

TEST_F(AccountSettingsE2E, LogoutNeedsAStoredLogin)
{
    auto* s = settings;
    EXPECT_THROW(Run([s](AsyncContext ctx) { return s->LogoutUserAsync(ctx); }), InvalidOperationException);

    StartOrFail();
    // Taken before the logout, so the same token can be checked against the server and the
    // client's storage afterwards.
    const auto token = Settings::LoginSessionToken();
    EXPECT_TRUE(Run([s](AsyncContext ctx) { return s->LogoutUserAsync(ctx); }));
    // The server forgot the token; the stored login stays for the session manager to clear.
    EXPECT_FALSE(server->Accounts().CheckToken(account.Id, token));
    EXPECT_EQ(Settings::LoginSessionToken(), token);
}

TEST_F(AccountSettingsE2E, WebLoginTokenComesFromTheServer)
{
    StartOrFail();
    auto out = Launch<std::string>([](AsyncContext ctx)
                                   { return WebPageManager::Instance()->CreateLoginToken(ctx, "/shop"); });
    ASSERT_TRUE(Finish(out));
    ASSERT_TRUE(out->value);
    EXPECT_EQ(out->value->size(), 32u);
    // The redirect path travels in the request to the server, while the URL built below is given
    // just the host prefix and the returned token.
    const auto* sent = LastRequest<user::CreateWebLoginTokenRequest>(
        static_cast<uint8_t>(user::AnyClientContent::CreateWebLoginTokenRequest));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->RedirectUrl()->str(), "/shop");
    EXPECT_EQ(WebPageUrlBuilder::BuildTokenUrl(environment->HostPrefix(), *out->value),
              "https://local.zenvar.example/account/token?token=" + *out->value);
}

} // namespace
