#pragma once

#include "core/Signal.h"
#include "protocol/SchemaTypes.h"
#include "session/RegistrationStatus.h"
#include "session/SessionError.h"

#include <memory>

namespace Zenvar
{

class User;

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
