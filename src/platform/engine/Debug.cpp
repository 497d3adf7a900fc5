/*
 * Funnels each log call through Write, which prints the line, records it for crash reports and
 * then calls the handlers in the order they were added, on the logging thread. One mutex guards
 * the handler list and the console output.
 */
#include "platform/engine/Debug.h"

#include "platform/engine/CrashReport.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace Zenvar::Engine
{

namespace
{
std::mutex s_mutex;
std::vector<Debug::Handler>& Handlers()
{
    static std::vector<Debug::Handler> handlers;
    return handlers;
}
std::atomic<bool> s_console{true};

const char* Prefix(LogType type)
{
    switch (type)
    {
    case LogType::Warning:
        return "warning: ";
    case LogType::Error:
        return "error: ";
    case LogType::Exception:
        return "exception: ";
    default:
        return "";
    }
}

void Write(LogType type, const std::string& message)
{
    std::vector<Debug::Handler> handlers;
    {
        std::lock_guard lock(s_mutex);
        // Handlers run from a copy after the lock is released, because the mutex is not recursive
        // and a handler may itself log, add or remove one. A handler removed meanwhile can still
        // receive this line.
        handlers = Handlers();
        if (s_console.load())
            std::fprintf(stderr, "%s%s\n", Prefix(type), message.c_str());
    }
    // The recorded line has no severity prefix; handlers get the type separately.
    CrashReport::RecordLogLine(message);
    for (auto& h : handlers)
        h(type, message);
}
} // namespace

void Debug::Log(const std::string& message)
{
    Write(LogType::Log, message);
}
void Debug::LogWarning(const std::string& message)
{
    Write(LogType::Warning, message);
}
void Debug::LogError(const std::string& message)
{
    Write(LogType::Error, message);
}
void Debug::LogException(std::exception_ptr exception)
{
    Write(LogType::Exception, DescribeException(exception));
}
void Debug::LogException(const std::exception& exception)
{
    Write(LogType::Exception, ExceptionTypeName(exception) + ": " + exception.what());
}

void Debug::AddHandler(const Handler& handler)
{
    std::lock_guard lock(s_mutex);
    Handlers().push_back(handler);
}

void Debug::RemoveHandler(const Handler& handler)
{
    std::lock_guard lock(s_mutex);
    auto& hs = Handlers();
    for (auto it = hs.begin(); it != hs.end(); ++it)
    {
        // Only the first match goes, so a handler added twice must be removed twice.
        if (*it == handler)
        {
            hs.erase(it);
            return;
        }
    }
}

void Debug::SetConsoleOutput(bool enabled)
{
    s_console = enabled;
}

} // namespace Zenvar::Engine
