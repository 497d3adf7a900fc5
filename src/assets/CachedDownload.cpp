/*
 * Stores a downloaded body and, on request, its MD5 as hex text in a side file, from which a later
 * request can build an If-None-Match value. The digest is fed as the body is written and finished
 * in Commit.
 */
#include "assets/CachedDownload.h"

#include "assets/FileStream.h"
#include "core/Hex.h"
#include "core/StreamExtensions.h"
#include "platform/crypto/Digest.h"

#include <unistd.h>

namespace Zenvar
{

CachedDownload::CachedDownload(std::string path, bool withDigest)
    : _path(std::move(path)), _body(_path),
      _digest(withDigest ? std::make_unique<Crypto::Digest>(Crypto::DigestAlgorithm::Md5) : nullptr)
{
}

CachedDownload::~CachedDownload() = default;

void CachedDownload::Write(std::span<const uint8_t> bytes)
{
    _body.Write(bytes);
    if (_digest)
        _digest->Update(bytes);
}

void CachedDownload::Commit()
{
    // The old digest goes first and the new one comes last, so a stop in between leaves a body
    // without a digest rather than with another body's.
    if (_digest)
        ::unlink(DigestPath(_path).c_str());
    _body.Commit();
    if (_digest)
        AtomicFileWriter::WriteAll(DigestPath(_path), Hex::Encode(_digest->Finish()));
}

void CachedDownload::Abandon()
{
    _body.Abandon();
}

std::optional<std::string> CachedDownload::StoredDigest(const std::string& path)
{
    try
    {
        auto file = FileStream::OpenRead(DigestPath(path));
        std::string digest = StreamExtensions::ReadAllText(*file, -1);
        // An MD5 is 16 bytes, hence 32 hex digits; other content counts as no digest.
        if (Hex::IsLowercase(digest, 32))
            return digest;
    }
    catch (const std::exception&)
    {
        // No side file, or one that cannot be read: nothing to revalidate with.
    }
    return std::nullopt;
}

std::optional<std::string> CachedDownload::IfNoneMatch(const std::string& path)
{
    auto digest = StoredDigest(path);
    if (!digest)
        return std::nullopt;
    return "\"" + *digest + "\"";
}

} // namespace Zenvar
