#include "assets/DownloadHandlerCache.h"

#include "core/ByteArrayUtility.h"
#include "core/CoreExceptions.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/Debug.h"

#include <atomic>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace Zenvar::Http
{

const std::vector<uint8_t> DownloadHandlerCache::FinalBlock;

struct DownloadHandlerCache::Digest
{
    Crypto::Digest md5{Crypto::DigestAlgorithm::Md5};
    void Update(std::span<const uint8_t> bytes) { md5.Update(bytes); }
    std::string FinishHex()
    {
        Update(FinalBlock);
        return ByteArrayUtility::ToHashString(md5.Finish());
    }
};

namespace
{
// A name beside the target that no other handler (of this or another process) uses.
std::string PartialName(const std::string& path)
{
    static std::atomic<uint64_t> counter{0};
    static const uint64_t salt = std::random_device{}();
    return path + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(salt % 1000000) + "-" +
           std::to_string(counter++);
}

// Writes a small file whole or not at all.
void ReplaceFile(const std::string& path, const std::string& text)
{
    std::string partial = PartialName(path);
    {
        auto out = FileStream::Create(partial);
        out->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        out->Flush();
    }
    std::filesystem::rename(partial, path);
}
} // namespace

DownloadHandlerCache::DownloadHandlerCache(std::string path, bool useMD5)
    : _path(std::move(path)), _useMD5(useMD5)
{
}

DownloadHandlerCache::~DownloadHandlerCache()
{
    Dispose();
}

bool DownloadHandlerCache::ReceiveData(std::span<const uint8_t> data, size_t dataLength)
{
    if (dataLength > data.size())
        throw ArgumentOutOfRangeException("The data length exceeds the block. (Parameter 'dataLength')");
    if (!_stream)
    {
        auto directory = std::filesystem::path(_path).parent_path();
        if (!directory.empty())
            std::filesystem::create_directories(directory);
        if (_useMD5)
            _md5 = std::make_unique<Digest>();
        _partialPath = PartialName(_path);
        _stream = FileStream::Create(_partialPath);
    }
    auto block = data.first(dataLength);
    _stream->Write(block);
    if (_md5)
        _md5->Update(block);
    return true;
}

void DownloadHandlerCache::CompleteContent(int64_t responseCode)
{
    if (!_stream)
        return;
    if (responseCode != 200)
    {
        // Not the resource: the cached file and its side file stay as they are.
        Dispose();
        return;
    }
    _stream->Flush();
    _stream->Dispose();
    _stream.reset();
    std::filesystem::rename(_partialPath, _path);
    _partialPath.clear();
    if (_md5)
    {
        ReplaceFile(_path + ".md5", _md5->FinishHex());
        _md5.reset();
    }
}

void DownloadHandlerCache::Dispose()
{
    _md5.reset();
    if (_stream)
    {
        _stream->Dispose();
        _stream.reset();
    }
    if (!_partialPath.empty())
    {
        ::unlink(_partialPath.c_str());
        _partialPath.clear();
    }
}

} // namespace Zenvar::Http
