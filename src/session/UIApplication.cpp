/*
 * Keeps the application's process-wide facts in one lazily created struct behind a single mutex;
 * the static getters copy values out and the setters replace them. A few members do more than
 * that. The device identifier is derived on first use and then cached, the selected environment is
 * worked out anew on each call, and state changes are dispatched as signals once the lock is
 * released.
 */
#include "session/UIApplication.h"

#include "core/ByteArrayUtility.h"
#include "core/ModuleInjector.h"
#include "platform/crypto/Digest.h"
#include "session/RemoteEnvironment.h"
#include "session/SessionSignals.h"
#include "session/Settings.h"

#include <fstream>
#include <mutex>

namespace Zenvar
{

namespace
{

struct Facts
{
    std::mutex mutex;
    std::string productId = "com.zenvar.desktop";
    std::string os = "linux";
    std::string vendorId;
    std::string deviceUniqueIdentifier;
    std::string buildId = "unknown";
    std::vector<std::shared_ptr<RemoteEnvironment>> environments;
    NativeApplicationState nativeState = NativeApplicationState::Unknown;
    // Kept apart from nativeState so that resuming brings the reported state back: with Active
    // reported, pausing makes NativeState return Background and resuming makes it return Active
    // again.
    bool paused = false;
    std::shared_ptr<IVideoAdService> videoAdService;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
Facts& F()
{
    static Facts facts;
    return facts;
}

// Returns by value on purpose: the copy is made while the lock is held, whereas a reference would
// be read after its release.
template <class T> T Read(T Facts::*field)
{
    auto& f = F();
    std::lock_guard lock(f.mutex);
    return f.*field;
}

// The mutex is not recursive, so neither this nor Read may be called with it held.
template <class T> void Write(T Facts::*field, T value)
{
    auto& f = F();
    std::lock_guard lock(f.mutex);
    f.*field = std::move(value);
}

} // namespace

const char* ToString(NativeApplicationState state)
{
    switch (state)
    {
    case NativeApplicationState::Unknown:
        return "Unknown";
    case NativeApplicationState::Active:
        return "Active";
    case NativeApplicationState::Inactive:
        return "Inactive";
    case NativeApplicationState::Foreground:
        return "Foreground";
    case NativeApplicationState::Background:
        return "Background";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::string UIApplication::ProductId()
{
    return Read(&Facts::productId);
}
void UIApplication::SetProductId(std::string productId)
{
    Write(&Facts::productId, std::move(productId));
}
std::string UIApplication::OS()
{
    return Read(&Facts::os);
}
void UIApplication::SetOS(std::string os)
{
    Write(&Facts::os, std::move(os));
}
std::string UIApplication::VendorId()
{
    return Read(&Facts::vendorId);
}
void UIApplication::SetVendorId(std::string vendorId)
{
    Write(&Facts::vendorId, std::move(vendorId));
}
std::string UIApplication::DeviceUniqueIdentifier()
{
    {
        // The lock must end with this block, because ProductId and SetDeviceUniqueIdentifier below
        // take it again.
        auto& f = F();
        std::lock_guard lock(f.mutex);
        if (!f.deviceUniqueIdentifier.empty())
            return f.deviceUniqueIdentifier;
    }
    // When the file cannot be read this stays empty, and the identifier then depends on the
    // product id alone.
    std::string machine;
    std::ifstream("/etc/machine-id") >> machine;
    const auto seed = machine + ":" + ProductId();
    auto digest = Crypto::Digest::Sha256(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(seed.data()), seed.size()));
    // Keeps the first 16 of the digest's 32 bytes. The result is cached, so a product id set after
    // this call no longer affects it.
    std::string identifier = ByteArrayUtility::ToHashString(std::span<const uint8_t>(digest).first(16));
    SetDeviceUniqueIdentifier(identifier);
    return identifier;
}
void UIApplication::SetDeviceUniqueIdentifier(std::string identifier)
{
    Write(&Facts::deviceUniqueIdentifier, std::move(identifier));
}
std::string UIApplication::BuildId()
{
    return Read(&Facts::buildId);
}
void UIApplication::SetBuildId(std::string buildId)
{
    Write(&Facts::buildId, std::move(buildId));
}

std::vector<std::shared_ptr<RemoteEnvironment>> UIApplication::Environments()
{
    return Read(&Facts::environments);
}
void UIApplication::SetEnvironments(std::vector<std::shared_ptr<RemoteEnvironment>> environments)
{
    Write(&Facts::environments, std::move(environments));
}
std::shared_ptr<RemoteEnvironment> UIApplication::SelectedEnvironment()
{
    // Nothing is cached, so a change to the list or the stored name takes effect on the next call.
    return RemoteEnvironment::Select(Environments(), Settings::RemoteEnvironment());
}

NativeApplicationState UIApplication::NativeState()
{
    auto& f = F();
    std::lock_guard lock(f.mutex);
    return f.paused ? NativeApplicationState::Background : f.nativeState;
}
void UIApplication::SetNativeState(NativeApplicationState state)
{
    Write(&Facts::nativeState, state);
    // Sent after Write has released the lock, so a handler may call the getters. The signal
    // carries the reported state even while paused, when NativeState still answers Background.
    Signal<>::Dispatch(Signals::NativeApplicationStateChanged(state));
}
void UIApplication::SetPaused(bool paused)
{
    Write(&Facts::paused, paused);
    Signal<>::Dispatch(Signals::AppPauseChanged(paused));
}

std::shared_ptr<IVideoAdService> UIApplication::VideoAdService()
{
    return Read(&Facts::videoAdService);
}
void UIApplication::SetVideoAdService(std::shared_ptr<IVideoAdService> service)
{
    Write(&Facts::videoAdService, std::move(service));
}

bool UIApplication::IsPurchaseInProgress()
{
    try
    {
        return ModuleInjector::GetModule<IPurchaseProgress>().IsPurchaseInProgress();
    }
    catch (const InvalidOperationException&)
    {
        // Covers a lookup that finds no module, and equally an InvalidOperationException thrown by
        // the module itself; other exceptions pass through.
        return false;
    }
}

} // namespace Zenvar
