/*
 * Builds the list of server environments from JSON text, picks one by name and publishes the one
 * in use. LoadAll reads a file and hands its text to FromJson, which fills each object, checks it
 * and calls OnEnable before adding it to the list, so host matching and the prefix are ready on
 * what it returns. The environment in use is one shared pointer for the process, read and replaced
 * under a mutex.
 */
#include "session/RemoteEnvironment.h"

#include "platform/base/Exceptions.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Zenvar
{

namespace
{
std::mutex s_currentMutex;
std::shared_ptr<RemoteEnvironment> s_current;

// A missing key or a value of another type gives an empty string, so only the text fields checked
// in FromJson are mandatory.
std::string Text(const nlohmann::json& j, const char* key)
{
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Entries that are not strings are skipped: ["a", 1, "b"] gives a and b.
std::vector<std::string> Texts(const nlohmann::json& j, const char* key)
{
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it != j.end() && it->is_array())
        for (const auto& v : *it)
            if (v.is_string())
                out.push_back(v.get<std::string>());
    return out;
}
} // namespace

// Must run after _name and _hostMatch are set, since both derived fields are computed from them
// here.
void RemoteEnvironment::OnEnable()
{
    _hostMatchRegex =
        _hostMatch.empty() ? nullptr : std::make_shared<Regex>(_hostMatch, RegexOptions::IgnoreCase);
    _hostPrefix = _name;
    // tolower needs a value that fits an unsigned char, so the lambda's parameter type keeps
    // negative char values out.
    std::transform(_hostPrefix.begin(), _hostPrefix.end(), _hostPrefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

bool RemoteEnvironment::CheckHostMatch(const std::string& host) const
{
    return _hostMatchRegex && _hostMatchRegex->IsMatch(host);
}

bool RemoteEnvironment::HasFeature(const std::string& feature) const
{
    return std::find(_features.begin(), _features.end(), feature) != _features.end();
}

std::vector<std::shared_ptr<RemoteEnvironment>> RemoteEnvironment::FromJson(const std::string& text)
{
    // With exceptions turned off, broken JSON comes back as a discarded value, and the check below
    // turns it into the same ArgumentException as a valid non-list.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array())
        throw ArgumentException("The environments are not a JSON list.");
    std::vector<std::shared_ptr<RemoteEnvironment>> out;
    for (const auto& item : json)
    {
        if (!item.is_object())
            throw ArgumentException("An environment is not a JSON object.");
        auto env = std::make_shared<RemoteEnvironment>();
        env->_name = Text(item, "name");
        env->_httpUrl = Text(item, "httpUrl");
        env->_webSocketUrl = Text(item, "webSocketUrl");
        env->_cdnUrl = Text(item, "cdnUrl");
        env->_descriptorUrl = Text(item, "descriptorUrl");
        env->_hostMatch = Text(item, "hostMatch");
        env->_voiceProvider = Text(item, "voiceProvider");
        env->_adminOnly = item.value("adminOnly", false);
        env->_analytics = Texts(item, "analytics");
        env->_features = Texts(item, "features");
        if (env->_name.empty())
            throw ArgumentException("An environment has no name.");
        // Session::SocketUrl appends its first field without a separator, so the base has to bring
        // one: a base ending in ? gives ?userId=.
        const auto& ws = env->_webSocketUrl;
        if (ws.empty() || (ws.back() != '?' && ws.back() != '&'))
            throw ArgumentException("The socket URL of environment " + env->_name + " must end with ? or &.");
        env->OnEnable();
        out.push_back(std::move(env));
    }
    return out;
}

std::vector<std::shared_ptr<RemoteEnvironment>> RemoteEnvironment::LoadAll(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw ArgumentException("Cannot read the environments file " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    return FromJson(text.str());
}

std::shared_ptr<RemoteEnvironment>
RemoteEnvironment::Select(const std::vector<std::shared_ptr<RemoteEnvironment>>& all, const std::string& name)
{
    for (const auto& e : all)
        if (e->Name() == name)
            return e;
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<RemoteEnvironment> RemoteEnvironment::Current()
{
    std::lock_guard lock(s_currentMutex);
    return s_current;
}

void RemoteEnvironment::SetCurrent(std::shared_ptr<RemoteEnvironment> environment)
{
    std::lock_guard lock(s_currentMutex);
    s_current = std::move(environment);
}

} // namespace Zenvar
