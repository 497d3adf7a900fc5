/*
 * Builds the client's configuration in layers: machine-reported defaults first, then whatever
 * valid members a JSON text supplies, so a partial or malformed text still yields a full set of
 * values. Load passes a file's contents through FromJson, and the result takes effect only once it
 * is given to SetCurrent. The configuration in force is shared state behind a mutex and is handed
 * out by copy.
 */
#include "session/DeviceConfiguration.h"

#include "platform/engine/Debug.h"
#include "session/UIApplication.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace Zenvar
{

namespace
{
std::mutex s_mutex;
std::optional<DeviceConfiguration> s_current;

void ReadText(const nlohmann::json& json, const char* name, std::string& field)
{
    auto it = json.find(name);
    if (it == json.end())
        return;
    if (it->is_string())
        field = it->get<std::string>();
    else
        Engine::Debug::LogWarning(std::string("DeviceConfiguration: '") + name + "' is not a text; ignored");
}

void ReadSize(const nlohmann::json& json, const char* name, int32_t& field)
{
    auto it = json.find(name);
    if (it == json.end())
        return;
    // The kind is tested first because get throws on a value that is not a number. The range is
    // checked in 64 bits before the narrowing: 65535 is taken, while 0, -1, 65536 and 1280.0 leave
    // the field as it was.
    if (it->is_number_integer() && it->get<int64_t>() > 0 && it->get<int64_t>() <= 65535)
        field = static_cast<int32_t>(it->get<int64_t>());
    else
        Engine::Debug::LogWarning(std::string("DeviceConfiguration: '") + name +
                                  "' is not a screen size; ignored");
}
} // namespace

DeviceConfiguration DeviceConfiguration::Defaults()
{
    DeviceConfiguration configuration;
    utsname name{};
    if (uname(&name) == 0)
    {
        configuration.OperatingSystem = std::string(name.sysname) + " " + name.release;
        configuration.DeviceName = name.nodename;
    }
    else
    {
        configuration.OperatingSystem = "Linux";
        configuration.DeviceName = "Desktop";
    }
    return configuration;
}

DeviceConfiguration DeviceConfiguration::FromJson(const std::string& text)
{
    DeviceConfiguration configuration = Defaults();
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object either, so the one check below covers syntax errors as well as arrays and bare
    // values.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
    {
        Engine::Debug::LogWarning(
            "DeviceConfiguration: the configuration is not a JSON object; using the defaults");
        return configuration;
    }
    ReadText(json, "ClientVersion", configuration.ClientVersion);
    ReadText(json, "Os", configuration.Os);
    ReadText(json, "OperatingSystem", configuration.OperatingSystem);
    ReadText(json, "DeviceModel", configuration.DeviceModel);
    ReadText(json, "DeviceName", configuration.DeviceName);
    ReadText(json, "VendorId", configuration.VendorId);
    ReadText(json, "BundleId", configuration.BundleId);
    ReadSize(json, "ScreenWidth", configuration.ScreenWidth);
    ReadSize(json, "ScreenHeight", configuration.ScreenHeight);
    return configuration;
}

DeviceConfiguration DeviceConfiguration::Load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Defaults();
    std::ostringstream text;
    text << in.rdbuf();
    return FromJson(text.str());
}

DeviceConfiguration DeviceConfiguration::Current()
{
    {
        // The copy is made under the lock, and the inner scope releases it before Defaults asks
        // the system for its names.
        std::lock_guard lock(s_mutex);
        if (s_current)
            return *s_current;
    }
    return Defaults();
}

void DeviceConfiguration::SetCurrent(DeviceConfiguration configuration)
{
    // The three identity texts must be read before the move below takes them out of the parameter.
    // UIApplication is called before the lock is taken, so its code never runs with this mutex
    // held.
    UIApplication::SetProductId(configuration.BundleId);
    UIApplication::SetOS(configuration.Os);
    UIApplication::SetVendorId(configuration.VendorId);
    std::lock_guard lock(s_mutex);
    s_current = std::move(configuration);
}

} // namespace Zenvar
