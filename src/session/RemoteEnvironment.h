#pragma once

#include "core/Regex.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

// One server side the client can talk to, as configured with the application
// (resources/config/environments.json).
class RemoteEnvironment
{
public:
    RemoteEnvironment() = default;

    const std::string& Name() const { return _name; }
    const std::string& HttpUrl() const { return _httpUrl; }
    const std::string& WebSocketUrl() const { return _webSocketUrl; }
    const std::string& CdnUrl() const { return _cdnUrl; }
    const std::string& DescriptorUrl() const { return _descriptorUrl; }
    const std::string& VoiceProvider() const { return _voiceProvider; }
    bool IsAdminOnly() const { return _adminOnly; }
    const std::vector<std::string>& Analytics() const { return _analytics; }
    const std::vector<std::string>& Features() const { return _features; }

    // The name in lower case; web pages use it as a sub-domain, "production" meaning none.
    const std::string& HostPrefix() const { return _hostPrefix; }
    void SetHostPrefix(std::string prefix) { _hostPrefix = std::move(prefix); }

    // False without a pattern; otherwise whether it matches anywhere in the host (any case).
    bool CheckHostMatch(const std::string& host) const;
    // Ordinal: the exact feature name.
    bool HasFeature(const std::string& feature) const;

    // Reads the configured environments; throws ArgumentException for a file that is not
    // a JSON list of environments, or an environment without a name or whose socket URL
    // does not end with "?" or "&".
    static std::vector<std::shared_ptr<RemoteEnvironment>> LoadAll(const std::filesystem::path& file);
    static std::vector<std::shared_ptr<RemoteEnvironment>> FromJson(const std::string& json);

    // The environment named `name`, else the first one (none for an empty list).
    static std::shared_ptr<RemoteEnvironment>
    Select(const std::vector<std::shared_ptr<RemoteEnvironment>>& all, const std::string& name);

    // The environment of the running session, set by the session module.
    static std::shared_ptr<RemoteEnvironment> Current();
    static void SetCurrent(std::shared_ptr<RemoteEnvironment> environment);

private:
    // What enabling the asset does: compile the host pattern and derive the prefix.
    void OnEnable();

    std::string _name;
    std::string _httpUrl;
    std::string _webSocketUrl;
    std::string _cdnUrl;
    std::string _descriptorUrl;
    std::string _hostMatch;
    std::string _voiceProvider;
    bool _adminOnly = false;
    std::vector<std::string> _analytics;
    std::vector<std::string> _features;
    std::shared_ptr<Regex> _hostMatchRegex;
    std::string _hostPrefix;
};

} // namespace Zenvar
