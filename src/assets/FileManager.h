#pragma once

#include "assets/ArchiveBundle.h"
#include "assets/FileProtocol.h"
#include "assets/IFileManager.h"
#include "core/IModule.h"
#include "core/Module.h"

#include <memory>
#include <mutex>
#include <string>

namespace Zenvar
{

// Resolves the path schemes and serves the built-in archive, which it copies from
// the streaming-assets folder to the temporary cache folder and opens at load.
class FileManager final : public Module<FileManager>, public IModule, public IFileManager
{
public:
    static constexpr const char* CacheProtocol = "cache:///";
    static constexpr const char* BuiltinProtocol = "builtin:///";
    static constexpr const char* DefaultProtocol = "file:///";
    // The built-in archive's name in the streaming assets, and its copy under the cache.
    static constexpr const char* BuiltinArchiveName = "cdn.zvassets";
    static constexpr const char* BuiltinArchiveCopy = "cdn/cdn.zvassets";

    static const ClassInfo& StaticClassInfo()
    {
        static const ClassInfo info =
            ClassInfo::Make<FileManager>(&GenericClassInfo()).ModuleInterface<IFileManager>();
        return info;
    }

    struct ParsedPath
    {
        FileProtocol Protocol;
        std::string Path;
    };
    // The one place where schemes are understood. The rest of a "cache:///" or
    // "builtin:///" path stays inside its root: one that is absolute, has a ".."
    // component or a NUL is an argument error.
    static ParsedPath ParsePath(const std::string& path);

    std::vector<uint8_t> ReadAllBytes(const std::string& path) override;
    Task<std::vector<uint8_t>> ReadAllBytesAsync(AssetReference assetReference) override;
    std::string ReadAllText(const std::string& path) override;
    Task<std::string> ReadAllTextAsync(AssetReference assetReference) override;
    std::unique_ptr<Stream> Create(const std::string& path) override;
    std::unique_ptr<Stream> OpenRead(const std::string& path) override;
    bool DoesExist(const std::string& path) override;
    void Delete(const std::string& path) override;
    int64_t GetFileSize(const std::string& path) override;

    // The opened built-in archive, or none before load or when it could not be opened.
    std::shared_ptr<Assets::ArchiveBundle> Builtin() const;

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    static std::string TempPath();
    std::vector<uint8_t> ReadBuiltin(const std::string& path) const;

    mutable std::mutex _lock;
    std::shared_ptr<Assets::ArchiveBundle> _builtin;
};

} // namespace Zenvar
