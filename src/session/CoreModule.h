#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "platform/engine/Vector2Int.h"

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fbs::networking
{
struct ClientMetadata;
}

namespace Zenvar
{

namespace Engine
{
class RoutineHandle;
class Routine;
} // namespace Engine

// Knows the facts about the running client that the server wants to see and writes
// them as the client metadata of logins and new accounts; watches the screen's size
// once per frame. The facts are set once by the load and read without locking.
class CoreModule final : public Module<CoreModule>, public IModule
{
public:
    static constexpr uint32_t ClientAPIVersion = 100;

    const std::string& ClientVersion() const { return _clientVersion; }
    uint32_t APIVersion() const { return _apiVersion; }

    // Builds the table into the caller's builder; the caller stores the offset in its
    // request and finishes the buffer.
    flatbuffers::Offset<fbs::networking::ClientMetadata>
    AppendMetadata(flatbuffers::FlatBufferBuilder& fbb) const;

    // The engine's persisted key-value store: a stored empty text reads as none; a
    // flag is true only when the stored integer is exactly 1.
    static std::optional<std::string> GetUserDefault(const std::string& key);
    static bool GetUserDefaultBool(const std::string& key);
    static void SetUserDefault(const std::string& key, const std::string& value);

    // The device's two-letter language and country codes; installed by the
    // localization module (empty texts until then).
    struct Locale
    {
        std::string LanguageCode;
        std::string CountryCode;
    };
    static void SetLocaleProvider(std::function<Locale()> provider);
    // The screen's size in pixels; installed by the window. Until then the configured
    // device's screen size.
    static void SetScreenSizeProvider(std::function<Engine::Vector2Int()> provider);
    static Engine::Vector2Int ScreenSize();

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;
    static Engine::Routine ScreenSizeRoutine();

    std::string _operatingSystem;
    std::string _deviceModel;
    std::string _deviceName;
    std::string _applicationIdentifier;
    std::shared_ptr<Engine::RoutineHandle> _screenSizeRoutine;
    std::string _clientVersion;
    uint32_t _apiVersion = 0;
};

} // namespace Zenvar
