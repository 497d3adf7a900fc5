/*
 * Gathers device and application details at load, watches the screen size while loaded, and writes
 * client metadata into a caller's builder. LoadAsync fills the fields that AppendMetadata copies,
 * so it has to run first; locale, system and vendor id are asked for at each append. Locale and
 * screen size come from replaceable providers that share one mutex. The user-default helpers go
 * straight to the key-value store and do not depend on loading.
 */
#include "session/CoreModule.h"

#include "core/Signal.h"
#include "platform/engine/EngineLoop.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/tasks/Tasks.h"
#include "protocol/ClientMetadataWriter.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/generated/fbs.networking_generated.h"
#include "protocol/generated/fbs_generated.h"
#include "session/CoreModuleSignals.h"
#include "session/DeviceConfiguration.h"
#include "session/UIApplication.h"

#include <mutex>

namespace Zenvar
{

namespace
{
std::mutex s_providerMutex;
std::function<CoreModule::Locale()> s_localeProvider;
std::function<Engine::Vector2Int()> s_screenSizeProvider;

CoreModule::Locale CurrentLocale()
{
    std::function<CoreModule::Locale()> provider;
    {
        // Only the copy is made under the lock. The provider runs after it is released, so it may
        // itself call the setters without a deadlock.
        std::lock_guard lock(s_providerMutex);
        provider = s_localeProvider;
    }
    return provider ? provider() : CoreModule::Locale{};
}

// The API version as the schema carries it: written and read back through a
// finished buffer, so that the value is the one the wire would carry.
uint32_t ReadAPIVersion(uint32_t version)
{
    auto builder = FlatBufferBuilderPool::Get();
    builder->Finish(fbs::CreateAPIVersion(*builder, version));
    // Read before the builder goes back to the pool, since the pointer refers to the builder's own
    // memory.
    const uint32_t read = flatbuffers::GetRoot<fbs::APIVersion>(builder->GetBufferPointer())->Version();
    FlatBufferBuilderPool::Release(std::move(builder));
    return read;
}
} // namespace

Task<> CoreModule::LoadAsync(AsyncContext)
{
    const DeviceConfiguration device = DeviceConfiguration::Current();
    _clientVersion = device.ClientVersion;
    _operatingSystem = device.OperatingSystem;
    _deviceModel = device.DeviceModel;
    _deviceName = device.DeviceName;
    _applicationIdentifier = UIApplication::ProductId();
    _apiVersion = ReadAPIVersion(ClientAPIVersion);
    // The handle is kept because Unload needs it to stop the routine, which has no end of its own.
    _screenSizeRoutine = Engine::EngineLoop::StartRoutine(ScreenSizeRoutine());
    return Tasks::CompletedTask();
}

void CoreModule::Unload()
{
    if (_screenSizeRoutine)
        Engine::EngineLoop::StopRoutine(_screenSizeRoutine);
    // With the handle cleared, a second Unload finds nothing to stop.
    _screenSizeRoutine.reset();
}

Engine::Routine CoreModule::ScreenSizeRoutine()
{
    // The size at the start is only the baseline and raises no signal.
    Engine::Vector2Int remembered = ScreenSize();
    for (;;)
    {
        // Hands control back to the engine loop on every pass; without it this loop would never
        // return.
        co_yield nullptr;
        // Compared with the last size signalled, not the last one seen. From 1080x1920, a change
        // to 1080x1800 is passed over and the baseline stays; 1200x1800 after it differs on both
        // sides and is signalled.
        const Engine::Vector2Int size = ScreenSize();
        // Only a change of both sides (a rotation, a new display) counts; one side
        // alone is left for a later frame to complete.
        if (size.x != remembered.x && size.y != remembered.y)
        {
            remembered = size;
            Signal<>::Dispatch(Signals::ScreenSizeChanged(size.x, size.y));
        }
    }
}

flatbuffers::Offset<fbs::networking::ClientMetadata>
CoreModule::AppendMetadata(flatbuffers::FlatBufferBuilder& fbb) const
{
    // Asked for on each call, so a changed language or country shows in the next metadata written.
    const Locale locale = CurrentLocale();
    Protocol::ClientDeviceInfo info;
    info.Os = UIApplication::OS();
    info.OperatingSystem = _operatingSystem;
    info.VendorId = UIApplication::VendorId();
    info.DeviceModel = _deviceModel;
    info.DeviceName = _deviceName;
    info.ApplicationIdentifier = _applicationIdentifier;
    info.LanguageCode = locale.LanguageCode;
    info.CountryCode = locale.CountryCode;
    return Protocol::AppendClientMetadata(fbb, info);
}

std::optional<std::string> CoreModule::GetUserDefault(const std::string& key)
{
    // An empty text stands for a missing key, so a stored empty text also reads as none.
    std::string value = Storage::KeyValueStore::Default()->GetString(key, "");
    if (value.empty())
        return std::nullopt;
    return value;
}

bool CoreModule::GetUserDefaultBool(const std::string& key)
{
    // Only a stored 1 counts as true; a missing key or another number gives false.
    return Storage::KeyValueStore::Default()->GetInt(key, 0) == 1;
}

void CoreModule::SetUserDefault(const std::string& key, const std::string& value)
{
    Storage::KeyValueStore::Default()->SetString(key, value);
}

void CoreModule::SetLocaleProvider(std::function<Locale()> provider)
{
    std::lock_guard lock(s_providerMutex);
    s_localeProvider = std::move(provider);
}

void CoreModule::SetScreenSizeProvider(std::function<Engine::Vector2Int()> provider)
{
    std::lock_guard lock(s_providerMutex);
    s_screenSizeProvider = std::move(provider);
}

Engine::Vector2Int CoreModule::ScreenSize()
{
    std::function<Engine::Vector2Int()> provider;
    {
        std::lock_guard lock(s_providerMutex);
        provider = s_screenSizeProvider;
    }
    if (provider)
        return provider();
    // Without a provider the size is taken anew from the device configuration on each call.
    const DeviceConfiguration device = DeviceConfiguration::Current();
    return {device.ScreenWidth, device.ScreenHeight};
}

} // namespace Zenvar
