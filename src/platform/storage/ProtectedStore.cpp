/*
 * Seals text values with AES-256-GCM on their way into a KeyValueStore and opens them on the way
 * back. SetString and GetString both get the key through Key(), which loads the key file beside
 * the store on first use, or creates it, and then keeps the bytes in memory. A sealed value is one
 * byte block: format byte, nonce, ciphertext, tag; both methods must agree on that layout and on
 * passing the key name as associated data. Failures to read or make the key throw, while a value
 * that does not open is logged and reads as none.
 */
#include "platform/storage/ProtectedStore.h"

#include "platform/engine/Debug.h"
#include "platform/storage/StorageException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zenvar::Storage
{

namespace
{

// Sizes for AES-256-GCM. With the format byte they fix the sealed layout 1 + 12 + text + 16, so a
// 5-byte text takes 34 bytes and an empty one 29. Changing any of them makes values already on
// disk unreadable.
constexpr size_t KeySize = 32;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
// First byte of each sealed value; GetString refuses any other, so a new layout needs a new
// number.
constexpr uint8_t FormatVersion = 1;

std::mutex s_defaultMutex;
std::shared_ptr<ProtectedStore> s_default;

// Frees the OpenSSL context on each way out, exceptions included. The allocation can yield null,
// which is why both cipher chains test ctx first.
struct CipherContext
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Loops because read may deliver fewer bytes than asked. A signal (EINTR) is retried; end of file
// before `size` bytes counts as failure, as does any other error.
bool ReadWhole(int fd, uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Carries on after a partial write from the first unwritten byte, so true means that all `size`
// bytes were accepted by the kernel; durability still needs the fsync in CreateKeyFile.
bool WriteWhole(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads errno, so it must be called before another system call can overwrite the error being
// reported.
std::string SystemError(const std::string& what, const std::filesystem::path& path)
{
    return "ProtectedStore: " + what + " " + path.string() + ": " + std::strerror(errno);
}

// Reads an existing key file; none when it does not exist.
std::optional<std::string> ReadKeyFile(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
    {
        // Only a missing file lets Key() go on to create one. Any other error throws, since a new
        // key could not open the values sealed with the present one.
        if (errno == ENOENT)
            return std::nullopt;
        throw StorageException(SystemError("cannot open the key file", path));
    }
    struct stat st
    {
    };
    std::string key(KeySize, '\0');
    // Accepts only a regular file of exactly 32 bytes owned by the current user. The checks use
    // the open descriptor, so they concern the same file that is then read, even if the path is
    // renamed meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(KeySize) &&
              st.st_uid == ::getuid() && ReadWhole(fd, reinterpret_cast<uint8_t*>(key.data()), KeySize);
    // 077 masks the group and other bits: 0644 leaves 044 and is narrowed, 0600 leaves 0 and
    // passes.
    if (ok && (st.st_mode & 077) != 0)
    {
        // Someone widened its mode: take it back to the owner alone.
        Engine::Debug::LogWarning(
            "ProtectedStore: the key file was readable by others; its mode is set to 0600");
        ::fchmod(fd, 0600);
    }
    ::close(fd);
    if (!ok)
        throw StorageException("ProtectedStore: the key file " + path.string() +
                               " is not a key of this user");
    return key;
}

// Makes a random key, stores it durably and returns it, or returns the key of another process that
// put its file in place first.
std::string CreateKeyFile(const std::filesystem::path& path)
{
    uint8_t key[KeySize];
    if (RAND_bytes(key, KeySize) != 1)
        throw StorageException("ProtectedStore: no random bytes for a new key");
    // Written whole under a temporary name and linked into place, so that a crash
    // never leaves a short key and two processes never make two keys.
    auto temp = path;
    // The process id keeps concurrent processes on separate temporary files. A leftover from an
    // earlier process with the same id is removed first, because O_EXCL refuses an existing name.
    temp += ".tmp." + std::to_string(::getpid());
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw StorageException(SystemError("cannot create the key file", temp));
    bool ok = WriteWhole(fd, key, KeySize) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
    {
        ::unlink(temp.c_str());
        throw StorageException(SystemError("cannot write the key file", temp));
    }
    // link fails when the target exists, where rename would replace it and lose a key that may
    // already have sealed values.
    int linked = ::link(temp.c_str(), path.c_str());
    int linkErrno = errno;
    ::unlink(temp.c_str());
    if (linked != 0)
    {
        // Another process linked its key first: that key is the one to use, and the one generated
        // here is dropped.
        if (linkErrno == EEXIST)
        {
            if (auto existing = ReadKeyFile(path))
                return *existing;
        }
        // unlink and ReadKeyFile may have changed errno, so the error of link is put back for the
        // message.
        errno = linkErrno;
        throw StorageException(SystemError("cannot create the key file", path));
    }
    // Syncing the directory makes the new name itself durable, not just the file's contents. It is
    // best effort: a failure here does not fail the creation.
    int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return std::string(reinterpret_cast<const char*>(key), KeySize);
}

} // namespace

ProtectedStore::ProtectedStore(std::shared_ptr<KeyValueStore> store) : _store(std::move(store))
{
    if (!_store)
        throw ArgumentNullException("store");
}

std::shared_ptr<ProtectedStore> ProtectedStore::Default()
{
    std::lock_guard lock(s_defaultMutex);
    auto store = KeyValueStore::Default();
    // Builds a new wrapper when the default key-value store has been replaced, so that secrets do
    // not go on being read from the old one.
    if (!s_default || s_default->Store() != store)
        s_default = std::make_shared<ProtectedStore>(store);
    return s_default;
}

void ProtectedStore::SetDefault(std::shared_ptr<ProtectedStore> store)
{
    std::lock_guard lock(s_defaultMutex);
    s_default = std::move(store);
}

// The returned reference stays valid after the lock is released because _key is filled once and
// not changed again. If reading or creating the file throws, _key stays empty and the next call
// tries again.
const std::string& ProtectedStore::Key()
{
    std::lock_guard lock(_keyMutex);
    if (_key.empty())
    {
        auto path = _store->Path().parent_path() / KeyFileName;
        auto existing = ReadKeyFile(path);
        _key = existing ? *existing : CreateKeyFile(path);
    }
    return _key;
}

std::optional<std::string> ProtectedStore::GetString(const std::string& key)
{
    auto kind = _store->KindOf(key);
    if (!kind)
        return std::nullopt;
    if (*kind == ValueKind::String)
        return _store->GetString(key);
    // An integer or float under this key gives no sealed bytes and so reads as none.
    auto sealed = _store->GetSealed(key);
    if (!sealed)
        return std::nullopt;
    const auto& bytes = *sealed;
    // The smallest valid block is 29 bytes (empty text). This check must precede the size
    // arithmetic below, which would wrap around on a shorter one.
    if (bytes.size() < 1 + NonceSize + TagSize || bytes[0] != FormatVersion)
    {
        Engine::Debug::LogWarning("ProtectedStore: the sealed value of " + key + " is malformed");
        return std::nullopt;
    }
    const std::string& secretKey = Key();
    const uint8_t* nonce = bytes.data() + 1;
    const uint8_t* cipher = nonce + NonceSize;
    size_t cipherSize = bytes.size() - 1 - NonceSize - TagSize;
    const uint8_t* tag = cipher + cipherSize;

    CipherContext c;
    std::string plain(cipherSize, '\0');
    int len = 0;
    // The order is fixed by GCM: cipher, nonce length, key and nonce, associated data (null
    // output), ciphertext, expected tag, final check. Only the final call verifies the tag, so
    // `plain` must not be used unless the whole chain succeeded.
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const uint8_t*>(secretKey.data()),
                                 nonce) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const uint8_t*>(key.data()),
                                static_cast<int>(key.size())) == 1 &&
              EVP_DecryptUpdate(c.ctx, reinterpret_cast<uint8_t*>(plain.data()), &len, cipher,
                                static_cast<int>(cipherSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TagSize, const_cast<uint8_t*>(tag)) == 1 &&
              EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<uint8_t*>(plain.data()) + len, &len) == 1;
    if (!ok)
    {
        Engine::Debug::LogWarning("ProtectedStore: the sealed value of " + key + " does not open");
        return std::nullopt;
    }
    return plain;
}

// Sealing happens before the task exists, so a key or cipher failure is thrown from the call
// itself rather than through the task.
Task<> ProtectedStore::SetString(const std::string& key, const std::string& value)
{
    const std::string& secretKey = Key();
    std::vector<uint8_t> out(1 + NonceSize + value.size() + TagSize);
    out[0] = FormatVersion;
    uint8_t* nonce = out.data() + 1;
    uint8_t* cipher = nonce + NonceSize;
    // Each write draws a fresh nonce, even for an unchanged value: GCM loses its protection when a
    // nonce repeats under the same key.
    if (RAND_bytes(nonce, NonceSize) != 1)
        throw StorageException("ProtectedStore: no random bytes for a nonce");
    CipherContext c;
    int len = 0;
    int total = 0;
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const uint8_t*>(secretKey.data()),
                                 nonce) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const uint8_t*>(key.data()),
                                static_cast<int>(key.size())) == 1 &&
              EVP_EncryptUpdate(c.ctx, cipher, &len, reinterpret_cast<const uint8_t*>(value.data()),
                                static_cast<int>(value.size())) == 1;
    total = len;
    // GCM adds no padding, so the ciphertext is as long as the value and the tag goes right behind
    // it. The tag can be fetched only after the final call.
    ok = ok && EVP_EncryptFinal_ex(c.ctx, cipher + total, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TagSize, cipher + value.size()) == 1;
    if (!ok)
        throw StorageException("ProtectedStore: cannot seal the value of " + key);
    return _store->SetSealed(key, std::move(out));
}

Task<> ProtectedStore::DeleteKey(const std::string& key)
{
    return _store->DeleteKey(key);
}

} // namespace Zenvar::Storage
