#pragma once

#include "platform/base/Delegate.h"
#include "platform/base/Exceptions.h"

#include <exception>
#include <string>

namespace Zenvar::Engine
{

enum class LogType
{
    Log,
    Warning,
    Error,
    Exception,
};

// The engine's log. Lines go to stderr and to every installed handler (tests
// capture lines through a handler). Secrets never reach it: callers redact them.
class Debug
{
public:
    using Handler = Delegate<void(LogType, const std::string&)>;

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static void LogException(std::exception_ptr exception);
    static void LogException(const std::exception& exception);

    static void AddHandler(const Handler& handler);
    static void RemoveHandler(const Handler& handler);

    // Whether lines are also written to stderr (on by default).
    static void SetConsoleOutput(bool enabled);
};

} // namespace Zenvar::Engine
