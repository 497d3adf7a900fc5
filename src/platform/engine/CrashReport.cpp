/*
 * Keeps a bounded tail of log lines and a metadata map in one process-wide state. Each public
 * method holds the state's mutex while it works, and the readers return copies that stay valid
 * after the lock is released.
 */
#include "platform/engine/CrashReport.h"

#include <deque>
#include <mutex>

namespace Zenvar::Engine
{

namespace
{
struct State
{
    std::mutex mutex;
    int bufferSize = 0;
    std::deque<std::string> lines;
    std::map<std::string, std::string> metadata;
};
State& S()
{
    static State s;
    return s;
}
} // namespace

void CrashReport::SetLogBufferSize(int lines)
{
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.bufferSize = lines < 0 ? 0 : lines;
    // Shrinking drops the oldest lines first: going from five lines to a size of two removes
    // three.
    while (static_cast<int>(s.lines.size()) > s.bufferSize)
        s.lines.pop_front();
}

int CrashReport::LogBufferSize()
{
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.bufferSize;
}

void CrashReport::SetUserMetadata(const std::string& key, const std::string& value)
{
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.metadata[key] = value;
}

std::map<std::string, std::string> CrashReport::UserMetadata()
{
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.metadata;
}

std::vector<std::string> CrashReport::RecentLog()
{
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

void CrashReport::RecordLogLine(const std::string& line)
{
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The size starts at 0, so lines are discarded until SetLogBufferSize sets a positive one.
    if (s.bufferSize == 0)
        return;
    s.lines.push_back(line);
    while (static_cast<int>(s.lines.size()) > s.bufferSize)
        s.lines.pop_front();
}

void CrashReport::Clear()
{
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The buffer size is kept, so recording goes on after a clear.
    s.lines.clear();
    s.metadata.clear();
}

} // namespace Zenvar::Engine
