/*
 * Passes log messages and metadata to a process-wide list of crash-report handlers. Load creates
 * the list with the engine's handler in it, AddHandler and RemoveHandler change it, and Unload
 * empties it and disposes the handlers. Outside that window everything that needs the list throws,
 * so callers that may run early or late should ask IsLoaded first.
 */
#include "core/CrashManager.h"

#include "platform/base/Exceptions.h"
#include "platform/engine/CrashReport.h"
#include "platform/engine/Debug.h"

#include <algorithm>
#include <optional>

namespace Zenvar
{

namespace
{
// Between Load and Unload; a call outside that window is a null reference.
std::optional<std::vector<std::shared_ptr<ICrashReportHandler>>> s_handlers;
thread_local bool t_isLoggingMessage = false;

std::vector<std::shared_ptr<ICrashReportHandler>>& Handlers()
{
    if (!s_handlers)
        throw NullReferenceException();
    return *s_handlers;
}

// The list is fetched before the flag is raised, so a call while unloaded throws with the flag
// untouched. A handler that throws ends the pass, and those after it don't get the message.
template <class F> void FanOut(F&& call)
{
    auto& handlers = Handlers();
    t_isLoggingMessage = true;
    try
    {
        for (auto& h : handlers)
            call(*h);
    }
    catch (...)
    {
        // Lowered here too, or this thread would report IsLoggingMessage as true after the failed
        // call.
        t_isLoggingMessage = false;
        throw;
    }
    t_isLoggingMessage = false;
}
} // namespace

EngineCrashReportHandler::EngineCrashReportHandler() { Engine::CrashReport::SetLogBufferSize(MaxLogSize); }
void EngineCrashReportHandler::Log(const std::string& message) { Engine::Debug::Log(message); }
void EngineCrashReportHandler::LogWarning(const std::string& message) { Engine::Debug::LogWarning(message); }
void EngineCrashReportHandler::LogError(const std::string& message) { Engine::Debug::LogError(message); }
void EngineCrashReportHandler::SetMetaData(const std::string& key, const std::string& value)
{
    Engine::CrashReport::SetUserMetadata(key, value);
}

void CrashManager::Load()
{
    s_handlers.emplace();
    s_handlers->push_back(std::make_shared<EngineCrashReportHandler>());
}

void CrashManager::Unload()
{
    if (!s_handlers)
        return;
    // The list is taken out and cleared before any Dispose, so IsLoaded is already false while the
    // handlers shut down.
    auto handlers = std::move(*s_handlers);
    s_handlers.reset();
    for (auto& h : handlers)
        h->Dispose();
}

bool CrashManager::IsLoaded() { return s_handlers.has_value(); }

void CrashManager::AddHandler(std::shared_ptr<ICrashReportHandler> handler) { Handlers().push_back(std::move(handler)); }

void CrashManager::RemoveHandler(const std::shared_ptr<ICrashReportHandler>& handler)
{
    auto& handlers = Handlers();
    // Matches by pointer identity and removes the first entry found; an unknown handler is
    // ignored, and Dispose is not called.
    auto it = std::find(handlers.begin(), handlers.end(), handler);
    if (it != handlers.end())
        handlers.erase(it);
}

void CrashManager::Log(const std::string& message)
{
    FanOut([&](ICrashReportHandler& h) { h.Log(message); });
}

void CrashManager::LogWarning(const std::string& message)
{
    FanOut([&](ICrashReportHandler& h) { h.LogWarning(message); });
}

void CrashManager::LogError(const std::string& message)
{
    FanOut([&](ICrashReportHandler& h) { h.LogError(message); });
}

void CrashManager::SetMetaData(const std::string& key, const std::string& value)
{
    // Doesn't go through FanOut, so IsLoggingMessage isn't raised for metadata.
    for (auto& h : Handlers())
        h->SetMetaData(key, value);
}

// The conditional yields a const char*, which picks the header's const char* overload rather than
// this one again.
void CrashManager::SetMetaData(const std::string& key, bool value) { SetMetaData(key, value ? "True" : "False"); }

void CrashManager::SetMetaData(const std::string& key, int value) { SetMetaData(key, std::to_string(value)); }

bool CrashManager::IsLoggingMessage() { return t_isLoggingMessage; }

} // namespace Zenvar
