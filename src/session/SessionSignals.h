#pragma once

#include "core/Signal.h"
#include "protocol/SchemaTypes.h"
#include "session/RegistrationStatus.h"
#include "session/SessionError.h"

#include <memory>
#include <string>
#include <vector>

// The model tables that trade, quest and feed records carry. A record holds its
// table through a shared pointer that keeps the buffer the table lives in alive
// (an aliasing pointer into the frame), so a listener may keep it past the dispatch.
namespace fbs::inbox
{
struct Message;
struct Trade;
struct TradeChange;
} // namespace fbs::inbox

namespace fbs::quest
{
struct Campaign;
struct Quest;
} // namespace fbs::quest

namespace fbs::feed
{
struct Comment;
struct Post;
} // namespace fbs::feed

namespace Zenvar
{

class User;
// What a report is about; made by the reporting flow's factories.
class ReportSubject;

namespace Signals
{

// A session has begun (the first start or a restart). The metadata tables point into
// buffers that the raiser keeps alive for the dispatch.
struct SessionBegin : ISignal
{
    std::shared_ptr<Zenvar::User> User;
    const fbs::networking::socket::system::SessionMetadataEvent* MetaData = nullptr;
    const fbs::user::UserSessionMetadata* UserSessionMetaData = nullptr;
    const fbs::inbox::InboxSessionMetadata* InboxSessionMetadata = nullptr;
    bool IsRestart = false;
};

// A started session has stopped.
struct SessionEnd : ISignal
{
    std::shared_ptr<Zenvar::User> User;
    SessionError Error{};
};

struct RegistrationStatusUpdated : ISignal
{
    explicit RegistrationStatusUpdated(std::shared_ptr<const RegistrationStatus> s) : status(std::move(s)) {}
    std::shared_ptr<const RegistrationStatus> status;
};

struct AppPauseChanged : ISignal
{
    explicit AppPauseChanged(bool isPaused) : IsPaused(isPaused) {}
    bool IsPaused;
};

struct AppFocusChanged : ISignal
{
    explicit AppFocusChanged(bool hasFocus) : HasFocus(hasFocus) {}
    bool HasFocus;
};

struct PushNotificationsPermissionChanged : ISignal
{
    explicit PushNotificationsPermissionChanged(bool granted) : PermissionGranted(granted) {}
    bool PermissionGranted;
};

struct GenericError : ISignal
{
    explicit GenericError(std::string message) : ErrorMessage(std::move(message)) {}
    std::string ErrorMessage;
};

// Opens the report flow for a subject.
struct OpenReport : ISignal
{
    explicit OpenReport(std::shared_ptr<const Zenvar::ReportSubject> subject) : ReportSubject(std::move(subject)) {}
    std::shared_ptr<const Zenvar::ReportSubject> ReportSubject;
};

struct UserClicked : ISignal
{
    explicit UserClicked(std::shared_ptr<Zenvar::User> user) : User(std::move(user)) {}
    std::shared_ptr<Zenvar::User> User;
};

struct UserBannerRequest : ISignal
{
    UserBannerRequest(std::shared_ptr<Zenvar::User> user, std::string title, std::string subtitle)
        : User(std::move(user)), Title(std::move(title)), Subtitle(std::move(subtitle))
    {
    }
    std::shared_ptr<Zenvar::User> User;
    std::string Title;
    std::string Subtitle;
};

// The user properties that an update names (flags of the user's property set).
struct UserUpdated : ISignal
{
    std::shared_ptr<Zenvar::User> User;
    uint32_t Properties = 0;

    bool LastActiveChanged() const { return (Properties & 4) != 0; }
    bool OutfitChanged() const { return (Properties & 8) != 0; }
    bool SpeakerChanged() const { return (Properties & 16) != 0; }
    bool MuteChanged() const { return (Properties & 32) != 0; }
    bool DeafenChanged() const { return (Properties & 8192) != 0; }
};

struct RoomCountsChanged : ISignal
{
    int32_t AvatarCount = 0;
    int32_t MaxAvatarCount = 0;
    int32_t SpectatorCount = 0;

    bool IsFull() const { return AvatarCount >= MaxAvatarCount; }
};

struct RoomChatFocused : ISignal
{
    explicit RoomChatFocused(bool focused) : focusedIn(focused) {}
    bool focusedIn;
};

// Trade and quest records are values: each listener gets a copy, and the copies
// share the immutable tables.
struct TradeUpdated : ISignal
{
    explicit TradeUpdated(std::shared_ptr<const fbs::inbox::Trade> trade) : Trade(std::move(trade)) {}
    std::shared_ptr<const fbs::inbox::Trade> Trade;
};

// A local change to a trade; Message is the conversation's trade message.
struct LocalTradeUpdated : ISignal
{
    LocalTradeUpdated(std::shared_ptr<const fbs::inbox::Message> message,
                      std::shared_ptr<const fbs::inbox::TradeChange> change)
        : Message(std::move(message)), Change(std::move(change))
    {
    }
    std::shared_ptr<const fbs::inbox::Message> Message;
    std::shared_ptr<const fbs::inbox::TradeChange> Change;
};

struct CampaignUpdated : ISignal
{
    explicit CampaignUpdated(std::vector<std::shared_ptr<const fbs::quest::Campaign>> campaigns)
        : Campaigns(std::move(campaigns))
    {
    }
    std::vector<std::shared_ptr<const fbs::quest::Campaign>> Campaigns;
};

struct QuestUpdated : ISignal
{
    explicit QuestUpdated(std::shared_ptr<const fbs::quest::Quest> quest) : Quest(std::move(quest)) {}
    std::shared_ptr<const fbs::quest::Quest> Quest;
};

// Feed records are shared objects, one per dispatch: they cannot be copied, so a
// listener that keeps one keeps the raiser's object, and no listener can change it.
template <class TModel> struct SharedModelSignal : ISignal
{
    SharedModelSignal(const SharedModelSignal&) = delete;
    SharedModelSignal& operator=(const SharedModelSignal&) = delete;

protected:
    explicit SharedModelSignal(std::shared_ptr<const TModel> model) : _model(std::move(model)) {}
    const std::shared_ptr<const TModel>& Model() const { return _model; }

private:
    std::shared_ptr<const TModel> _model;
};

struct PostCreated : SharedModelSignal<fbs::feed::Post>
{
    explicit PostCreated(std::shared_ptr<const fbs::feed::Post> post) : SharedModelSignal(std::move(post)) {}
    const std::shared_ptr<const fbs::feed::Post>& Post() const { return Model(); }
};

struct PostUpdated : SharedModelSignal<fbs::feed::Post>
{
    explicit PostUpdated(std::shared_ptr<const fbs::feed::Post> post) : SharedModelSignal(std::move(post)) {}
    const std::shared_ptr<const fbs::feed::Post>& Post() const { return Model(); }
};

struct PostPinned : SharedModelSignal<fbs::feed::Post>
{
    explicit PostPinned(std::shared_ptr<const fbs::feed::Post> post) : SharedModelSignal(std::move(post)) {}
    const std::shared_ptr<const fbs::feed::Post>& Post() const { return Model(); }
};

struct PostDeleted : SharedModelSignal<fbs::feed::Post>
{
    explicit PostDeleted(std::shared_ptr<const fbs::feed::Post> post) : SharedModelSignal(std::move(post)) {}
    const std::shared_ptr<const fbs::feed::Post>& Post() const { return Model(); }
};

struct CommentCreated : SharedModelSignal<fbs::feed::Comment>
{
    explicit CommentCreated(std::shared_ptr<const fbs::feed::Comment> comment)
        : SharedModelSignal(std::move(comment))
    {
    }
    const std::shared_ptr<const fbs::feed::Comment>& Comment() const { return Model(); }
};

struct CommentUpdated : SharedModelSignal<fbs::feed::Comment>
{
    explicit CommentUpdated(std::shared_ptr<const fbs::feed::Comment> comment)
        : SharedModelSignal(std::move(comment))
    {
    }
    const std::shared_ptr<const fbs::feed::Comment>& Comment() const { return Model(); }
};

struct CommentDeleted : SharedModelSignal<fbs::feed::Comment>
{
    explicit CommentDeleted(std::shared_ptr<const fbs::feed::Comment> comment)
        : SharedModelSignal(std::move(comment))
    {
    }
    const std::shared_ptr<const fbs::feed::Comment>& Comment() const { return Model(); }
};

// Settings: the volumes and the developer and performance switches.
struct MusicVolumeChanged : ISignal
{
    explicit MusicVolumeChanged(float volume) : Volume(volume) {}
    float Volume;
};

struct SoundVolumeChanged : ISignal
{
    explicit SoundVolumeChanged(float volume) : Volume(volume) {}
    float Volume;
};

struct VideoVolumeChanged : ISignal
{
    explicit VideoVolumeChanged(float volume) : Volume(volume) {}
    float Volume;
};

struct DeveloperSettingChanged : ISignal
{
};

struct PerformanceSettingChanged : ISignal
{
};

} // namespace Signals
} // namespace Zenvar
