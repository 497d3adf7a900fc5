/*
 * Encrypts and authenticates byte buffers with AES-256-GCM through OpenSSL's EVP interface. Seal
 * produces the cipher text with its tag appended, and Open splits that same layout and checks the
 * tag. The nonce is not part of the output, so the caller has to keep it and pass it to Open
 * again, along with the same associated data. Seal reports failure by throwing, Open by returning
 * no value.
 */
#include "platform/crypto/AesGcm.h"

#include "platform/base/Exceptions.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace Zenvar::Crypto
{

namespace
{
// Frees the context on each way out, including a throw. Allocation can yield null, so users test
// `ctx` first.
struct CipherContext
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};
} // namespace

std::vector<uint8_t> AesGcm::Seal(std::span<const uint8_t, KeySize> key, std::span<const uint8_t, NonceSize> nonce,
                                  std::span<const uint8_t> plain, std::span<const uint8_t> associated)
{
    CipherContext c;
    // GCM keeps the text length, so 5 plain bytes give 5 + 16 = 21 bytes.
    std::vector<uint8_t> out(plain.size() + TagSize);
    int n = 0;
    int total = 0;
    // The cipher is chosen first, then the nonce length, and only then are key and nonce loaded,
    // because the length must be known when the nonce is read.
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce.data()) == 1;
    // A null output pointer marks the input as associated data, which must go in before any text.
    if (ok && !associated.empty())
        ok = EVP_EncryptUpdate(c.ctx, nullptr, &n, associated.data(), static_cast<int>(associated.size())) == 1;
    if (ok && !plain.empty())
    {
        ok = EVP_EncryptUpdate(c.ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size())) == 1;
        total = n;
    }
    // The tag exists only after the final step.
    ok = ok && EVP_EncryptFinal_ex(c.ctx, out.data() + total, &n) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TagSize, out.data() + plain.size()) == 1;
    if (!ok)
        throw InvalidOperationException("AES-GCM encryption failed");
    return out;
}

std::optional<std::vector<uint8_t>> AesGcm::Open(std::span<const uint8_t, KeySize> key,
                                                 std::span<const uint8_t, NonceSize> nonce,
                                                 std::span<const uint8_t> sealed,
                                                 std::span<const uint8_t> associated)
{
    // Also keeps the subtraction below from wrapping. Exactly 16 bytes is valid and opens to an
    // empty text.
    if (sealed.size() < TagSize)
        return std::nullopt;
    const size_t size = sealed.size() - TagSize;
    CipherContext c;
    std::vector<uint8_t> out(size);
    int n = 0;
    int total = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce.data()) == 1;
    if (ok && !associated.empty())
        ok = EVP_DecryptUpdate(c.ctx, nullptr, &n, associated.data(), static_cast<int>(associated.size())) == 1;
    if (ok && size > 0)
    {
        ok = EVP_DecryptUpdate(c.ctx, out.data(), &n, sealed.data(), static_cast<int>(size)) == 1;
        total = n;
    }
    // The tag is checked by the final step; nothing is returned before it passes.
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TagSize, const_cast<uint8_t*>(sealed.data() + size)) == 1 &&
         EVP_DecryptFinal_ex(c.ctx, out.data() + total, &n) == 1;
    // A failed setup gives the same empty result as a wrong tag.
    if (!ok)
        return std::nullopt;
    return out;
}

void AesGcm::FillRandom(std::span<uint8_t> bytes)
{
    if (!bytes.empty() && RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw InvalidOperationException("The secure random generator failed");
}

} // namespace Zenvar::Crypto
