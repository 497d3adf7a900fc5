#pragma once

#include "session/ApplicationState.h"

#include <memory>
#include <string>
#include <vector>

namespace Zenvar
{

class RemoteEnvironment;

// The application root's facts that the session reads: the application's
// identity, the configured environments and the one selected, and its native
// state. The application root fills them at start; every read is safe from any
// thread (the session's reader thread reads the native state and the video-ad
// service).
class UIApplication
{
public:
    UIApplication() = delete;

    // The application identifier (bundle id).
    static std::string ProductId();
    static void SetProductId(std::string productId);
    // The operating system's name as the server knows it.
    static std::string OS();
    static void SetOS(std::string os);
    // The device's vendor id; may be empty.
    static std::string VendorId();
    static void SetVendorId(std::string vendorId);
    // The device's unique identifier as the platform gives it (the logout names the
    // device by it): on the desktop a hash of the machine id and the product id.
    static std::string DeviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(std::string identifier);
    // The application's build id (from its build manifest).
    static std::string BuildId();
    static void SetBuildId(std::string buildId);

    // The configured environments; the selected one is the one whose name the
    // settings store (default "Production"), else the first.
    static std::vector<std::shared_ptr<RemoteEnvironment>> Environments();
    static void SetEnvironments(std::vector<std::shared_ptr<RemoteEnvironment>> environments);
    static std::shared_ptr<RemoteEnvironment> SelectedEnvironment();

    // Background while the application is paused, else the last state reported.
    static NativeApplicationState NativeState();
    // The platform reports a state: raises NativeApplicationStateChanged.
    static void SetNativeState(NativeApplicationState state);
    // The engine pauses or resumes the application: raises AppPauseChanged.
    static void SetPaused(bool paused);

    // The first video-ad service of the configured offerwalls, or none.
    static std::shared_ptr<IVideoAdService> VideoAdService();
    static void SetVideoAdService(std::shared_ptr<IVideoAdService> service);

    // Whether the purchase manager reports a purchase under way (false without one).
    static bool IsPurchaseInProgress();
};

} // namespace Zenvar
