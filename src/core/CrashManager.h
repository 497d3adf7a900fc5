#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Zenvar
{

// A crash-report service: breadcrumbs and metadata keys travel with its reports.
class ICrashReportHandler
{
public:
    virtual ~ICrashReportHandler() = default;
    virtual void Log(const std::string& message) = 0;
    virtual void LogWarning(const std::string& message) = 0;
    virtual void LogError(const std::string& message) = 0;
    virtual void SetMetaData(const std::string& key, const std::string& value) = 0;
    virtual void Dispose() = 0;
};

// Writes to the engine's log and the engine's own crash-report metadata.
class EngineCrashReportHandler final : public ICrashReportHandler
{
public:
    static constexpr int MaxLogSize = 25;
    EngineCrashReportHandler();
    void Log(const std::string& message) override;
    void LogWarning(const std::string& message) override;
    void LogError(const std::string& message) override;
    void SetMetaData(const std::string& key, const std::string& value) override;
    void Dispose() override {}
};

// The fan-out of breadcrumbs and metadata to every crash-report service the build has.
class CrashManager
{
public:
    static void Load();
    static void Unload();
    static bool IsLoaded();

    static void AddHandler(std::shared_ptr<ICrashReportHandler> handler);
    static void RemoveHandler(const std::shared_ptr<ICrashReportHandler>& handler);

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);

    static void SetMetaData(const std::string& key, const std::string& value);
    static void SetMetaData(const std::string& key, const char* value) { SetMetaData(key, std::string(value)); }
    static void SetMetaData(const std::string& key, bool value);
    static void SetMetaData(const std::string& key, int value);

    // True while a message is being fanned out, on the thread that logs it.
    static bool IsLoggingMessage();
};

} // namespace Zenvar
