/*
 * Checks how a bound Settings object takes over the account settings that arrive with a session
 * begin. Notification and privacy rows are packed into a FlatBuffers buffer, a SessionBegin signal
 * pointing into that buffer is dispatched, and the two resulting lists are read back from the
 * object. The fixture installs the stores as process-wide defaults before it binds, and steps the
 * harness until the asynchronous bind has ended, so a test body starts with the object ready for
 * the signal.
 */
#include "support/EngineHarness.h"

#include "core/Async.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/ProtectedStore.h"
#include "protocol/Schema.h"
#include "session/Settings.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

struct Notification
{
    const char* identifier;
    fbs::user::NotificationSource source;
    const char* display;
};

struct Privacy
{
    const char* identifier;
    const char* display;
    const char* value;
};

// A session begin whose metadata carries the account's server-kept settings.
std::vector<uint8_t> MakeMetadata(const std::vector<Notification>& notifications,
                                  const std::vector<Privacy>& privacy)
{
    // FlatBuffers cannot nest one object inside another that is still being built, so the rows are
    // finished first and the metadata table at the end refers to them by offset.
    flatbuffers::FlatBufferBuilder fbb;
    std::vector<flatbuffers::Offset<fbs::user::NotificationSetting>> n;
    for (const auto& item : notifications)
        n.push_back(fbs::user::CreateNotificationSettingDirect(fbb, item.identifier, item.source,
                                                               item.display, "example"));
    std::vector<flatbuffers::Offset<fbs::user::Setting>> p;
    for (const auto& item : privacy)
        p.push_back(fbs::user::CreateSettingDirect(fbb, item.identifier, fbs::user::SettingType::Bool,
                                                   item.display, item.value));
    // The privacy rows go in before the notifications here, the reverse of this function's own
    // parameter order.
    fbb.Finish(fbs::user::CreateUserSessionMetadataDirect(fbb, &p, &n));
    // The builder frees its memory on return, so the finished bytes are copied out.
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

class SettingsAccountStateTest : public ::testing::Test
{
protected:
    SettingsAccountStateTest()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zenvar-account-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, which is why it gets the string's own
        // buffer and why the string holds the real path afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        _dir = pattern;
        _store = Storage::KeyValueStore::Open(_dir / "prefs.db");
        Storage::KeyValueStore::SetDefault(_store);
        Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(_store));
        bool done = false;
        Async::Run(
            [&](AsyncContext ctx) -> Task<>
            {
                co_await _settings.BindAsync(ctx);
                done = true;
            });
        EXPECT_TRUE(_harness.StepUntil([&] { return done; }));
    }
    ~SettingsAccountStateTest() override
    {
        // Unbinding comes first, while the default stores are still in place. The defaults are
        // dropped before the store closes, and the directory goes last because the open file lies
        // in it.
        _settings.Unbind();
        Storage::ProtectedStore::SetDefault(nullptr);
        Storage::KeyValueStore::SetDefault(nullptr);
        _store->Close();
        std::filesystem::remove_all(_dir);
    }

    void BeginSession(const std::vector<uint8_t>& buffer)
    {
        Signals::SessionBegin begin;
        // GetRoot copies nothing and only points into the bytes, so the caller's buffer has to
        // live until Dispatch returns. A temporary passed as the argument does.
        begin.UserSessionMetaData = flatbuffers::GetRoot<fbs::user::UserSessionMetadata>(buffer.data());
        Signal<>::Dispatch(begin);
    }

    EngineHarness _harness;
    std::filesystem::path _dir;
    std::shared_ptr<Storage::KeyValueStore> _store;
    Settings _settings;
};

TEST_F(SettingsAccountStateTest, SessionBeginFillsNotificationsByDisplayNameAndPrivacyInServerOrder)
{
    // Before a session begin the lists are absent, which is a different state from present but
    // empty.
    EXPECT_FALSE(_settings.NotificationSettings().has_value());
    EXPECT_FALSE(_settings.PrivacySettings().has_value());

    using Source = fbs::user::NotificationSource;
    // The names differ in case on purpose: a byte-wise sort would put "Messages" and "Shop offers"
    // ahead of "messages". Ignoring case leaves two ties, in which gifts stays before follows and
    // messages before mentions, as sent.
    auto buffer = MakeMetadata(
        {
            {"shop_offers", Source::Off, "Shop offers"},
            {"messages", Source::FromFriends, "messages"},
            {"gifts", Source::FromEveryone, "Gifts"},
            {"mentions", Source::FromFollows, "Messages"},
            {"follows", Source::FromEveryone, "Gifts"},
        },
        {{"private_profile", "Private profile", "true"}, {"hide_online", "Hide online", "false"}});
    BeginSession(buffer);
    buffer.assign(buffer.size(), 0); // nothing may point into the signal's buffer afterwards

    ASSERT_TRUE(_settings.NotificationSettings().has_value());
    std::vector<std::string> order;
    for (const auto& setting : *_settings.NotificationSettings())
        order.push_back(setting->Identifier());
    // Case does not order before letters do; equal names keep the server's order.
    EXPECT_EQ(order, (std::vector<std::string>{"gifts", "follows", "messages", "mentions", "shop_offers"}));
    const auto& first = *_settings.NotificationSettings()->front();
    EXPECT_EQ(first.Source(), Source::FromEveryone);
    EXPECT_EQ(first.DisplayName(), "Gifts");
    EXPECT_EQ(first.Example(), "example");

    ASSERT_TRUE(_settings.PrivacySettings().has_value());
    ASSERT_EQ(_settings.PrivacySettings()->size(), 2u);
    // Sorting by name would put "Hide online" first, so this order shows that the privacy rows are
    // left as sent.
    EXPECT_EQ(_settings.PrivacySettings()->at(0).Identifier, "private_profile");
    EXPECT_EQ(_settings.PrivacySettings()->at(0).Value, "true");
    EXPECT_EQ(_settings.PrivacySettings()->at(1).Display, "Hide online");
}

TEST_F(SettingsAccountStateTest, ARestartReplacesTheServerKeptSettingsWholesale)
{
    using Source = fbs::user::NotificationSource;
    BeginSession(
        MakeMetadata({{"gifts", Source::FromEveryone, "Gifts"}, {"messages", Source::Off, "Messages"}},
                     {{"private_profile", "Private profile", "true"}}));
    // Takes a copy of the list's element, because the list it came from is replaced by the next
    // begin.
    auto kept = _settings.NotificationSettings()->front();
    BeginSession(MakeMetadata({{"chat", Source::FromFriends, "Chat"}}, {}));
    ASSERT_EQ(_settings.NotificationSettings()->size(), 1u);
    EXPECT_EQ(_settings.NotificationSettings()->front()->Identifier(), "chat");
    // The second begin carries no privacy rows, so the earlier one must vanish rather than be
    // merged, and the list is present but empty.
    EXPECT_TRUE(_settings.PrivacySettings()->empty());
    EXPECT_EQ(kept->Identifier(), "gifts"); // a holder of the old object keeps it
}

} // namespace
