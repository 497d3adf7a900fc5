#pragma once

#include <map>
#include <string>
#include <vector>

namespace Zenvar::Engine
{

// The engine's own crash-report service: user metadata and a buffer of the last
// log lines that would travel with a report.
class CrashReport
{
public:
    static void SetLogBufferSize(int lines);
    static int LogBufferSize();
    static void SetUserMetadata(const std::string& key, const std::string& value);
    static std::map<std::string, std::string> UserMetadata();
    static std::vector<std::string> RecentLog();
    static void RecordLogLine(const std::string& line);
    static void Clear();
};

} // namespace Zenvar::Engine
