#pragma once

#include "assets/AtomicFileWriter.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Zenvar::Crypto
{
class Digest;
}

namespace Zenvar
{

// A downloaded body kept in a cache file with its MD5 digest in the side file
// "<path>.md5", which the next request sends back ("if-none-match") so that the
// server answers 304 while the body has not changed. The asset HTTP client and
// the download workers both keep their files this way.
//
// The body is written through the atomic file writer; on Commit the old side file
// goes first, then the body is moved into place, then the new side file: a crash
// never leaves a digest that names another body.
class CachedDownload
{
public:
    // `path` is a file system path; `withDigest` keeps the side file.
    CachedDownload(std::string path, bool withDigest);
    ~CachedDownload();
    CachedDownload(const CachedDownload&) = delete;
    CachedDownload& operator=(const CachedDownload&) = delete;

    void Write(std::span<const uint8_t> bytes);
    void Commit();
    // Drops the body; the cached file and its side file stay as they were.
    void Abandon();

    static std::string DigestPath(const std::string& path) { return path + ".md5"; }
    // The digest the side file of `path` holds; none without one, or when it holds
    // anything but 32 lowercase hexadecimal digits.
    static std::optional<std::string> StoredDigest(const std::string& path);
    // The revalidation header's value ("\"<digest>\"") for `path`, if it has a digest.
    static std::optional<std::string> IfNoneMatch(const std::string& path);

private:
    std::string _path;
    AtomicFileWriter _body;
    std::unique_ptr<Crypto::Digest> _digest;
};

} // namespace Zenvar
