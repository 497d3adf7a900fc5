#pragma once

#include "assets/Addressables.h"
#include "core/Stream.h"
#include "platform/tasks/Task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zenvar
{

// The app's one door to local files. Paths carry a scheme: "cache:///" (under the
// temporary cache folder), "builtin:///" (an entry of the built-in archive),
// "file:///" or none (a file-system path).
class IFileManager
{
public:
    virtual ~IFileManager() = default;

    virtual std::vector<uint8_t> ReadAllBytes(const std::string& path) = 0;
    // The bytes of a text asset loaded by reference.
    virtual Task<std::vector<uint8_t>> ReadAllBytesAsync(AssetReference assetReference) = 0;
    virtual std::string ReadAllText(const std::string& path) = 0;
    virtual Task<std::string> ReadAllTextAsync(AssetReference assetReference) = 0;
    virtual std::unique_ptr<Stream> Create(const std::string& path) = 0;
    virtual std::unique_ptr<Stream> OpenRead(const std::string& path) = 0;
    virtual bool DoesExist(const std::string& path) = 0;
    virtual void Delete(const std::string& path) = 0;
    virtual int64_t GetFileSize(const std::string& path) = 0;
};

} // namespace Zenvar
