/*
 * Reads the build manifest from a settable path and forms the build id from it. Load reopens the
 * file on each call and hands its text to FromJson; BuildId pads the number Load returns. The path
 * is the only shared state and is guarded by a mutex.
 */
#include "session/BuildManifest.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Zenvar
{

namespace
{
std::mutex s_mutex;
std::filesystem::path s_file;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// An integer as the system's integer parse takes it: surrounding white space and a
// sign allowed, nothing else.
std::optional<int32_t> ParseInt32(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    // from_chars takes a leading minus but no plus, so a plus is skipped by hand.
    if (begin < end && text[begin] == '+')
        ++begin;
    if (begin == end || text[begin] == '+')
        return std::nullopt;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    // A number out of range sets ec, while "12a" parses as 12 but leaves ptr at the "a"; both are
    // refused.
    if (ec != std::errc() || ptr != text.data() + end)
        return std::nullopt;
    return value;
}
} // namespace

BuildManifest BuildManifest::FromJson(const std::string& text)
{
    BuildManifest manifest;
    // The false turns exceptions off: malformed text gives a discarded value, which fails the
    // object test below.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return BuildManifest{};
    for (auto [key, field] :
         {std::pair{"scmCommitId", &manifest.scmCommitId}, std::pair{"buildNumber", &manifest.buildNumber}})
    {
        auto it = json.find(key);
        if (it == json.end())
            continue;
        // Returns a fresh default, so a commit id already read is not kept beside a bad build
        // number.
        if (!it->is_string())
            return BuildManifest{};
        *field = it->get<std::string>();
    }
    return manifest;
}

BuildManifest BuildManifest::Load()
{
    std::ifstream in(ManifestFile(), std::ios::binary);
    if (!in)
        return BuildManifest{};
    std::ostringstream text;
    text << in.rdbuf();
    return FromJson(text.str());
}

std::string BuildManifest::BuildId()
{
    std::string number = Load().buildNumber;
    auto value = ParseInt32(number);
    if (!value)
        return number;
    char buffer[16];
    // Widened before the sign is dropped, because -2147483648 has no positive counterpart in 32
    // bits.
    const int64_t wide = *value;
    // The minus is written apart so that the width counts digits only: -7 gives -00007, where a
    // plain %05lld would give -0007.
    std::snprintf(buffer, sizeof buffer, wide < 0 ? "-%05lld" : "%05lld",
                  static_cast<long long>(wide < 0 ? -wide : wide));
    return buffer;
}

std::filesystem::path BuildManifest::ManifestFile()
{
    std::lock_guard lock(s_mutex);
    return s_file;
}

void BuildManifest::SetManifestFile(std::filesystem::path file)
{
    std::lock_guard lock(s_mutex);
    s_file = std::move(file);
}

} // namespace Zenvar
