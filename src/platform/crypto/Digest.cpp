/*
 * Computes MD5 and SHA-256 digests through OpenSSL, either piecewise with a Digest object or in
 * one call with the static helpers, which run that same object once. Update feeds the context, and
 * Finish copies the result into the object and readies the context for the next message.
 * HmacSha256 stands apart and keeps no state.
 */
#include "platform/crypto/Digest.h"

#include "platform/base/Exceptions.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace Zenvar::Crypto
{

// Defined here so that the header needs no OpenSSL types.
struct Digest::Context
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

namespace
{
const EVP_MD* Algorithm(DigestAlgorithm algorithm)
{
    return algorithm == DigestAlgorithm::Md5 ? EVP_md5() : EVP_sha256();
}
} // namespace

Digest::Digest(DigestAlgorithm algorithm) : _context(std::make_unique<Context>()), _algorithm(algorithm)
{
    if (!_context->ctx || EVP_DigestInit_ex(_context->ctx, Algorithm(algorithm), nullptr) != 1)
        throw InvalidOperationException(algorithm == DigestAlgorithm::Md5 ? "MD5 is unavailable"
                                                                          : "SHA-256 is unavailable");
}

// Defaulted here because destroying the unique_ptr needs the complete Context. A moved-from Digest
// has no context and can only be destroyed or assigned to.
Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::Update(std::span<const uint8_t> bytes)
{
    if (!bytes.empty() && EVP_DigestUpdate(_context->ctx, bytes.data(), bytes.size()) != 1)
        throw InvalidOperationException("The digest could not take more data");
}

void Digest::Update(std::string_view text)
{
    // Only the characters count, with no terminator or length: "ab" then "c" digests like "abc".
    Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The returned span points into this object, so the next Finish overwrites it and it must not
// outlive the Digest.
std::span<const uint8_t> Digest::Finish()
{
    unsigned int length = 0;
    uint8_t digest[EVP_MAX_MD_SIZE];
    if (EVP_DigestFinal_ex(_context->ctx, digest, &length) != 1 ||
        EVP_DigestInit_ex(_context->ctx, Algorithm(_algorithm), nullptr) != 1)
        throw InvalidOperationException("The digest could not be finished");
    // 16 for MD5 and 32 for SHA-256; Size() reports 0 until the first Finish.
    _size = std::min<size_t>(length, MaxSize);
    std::copy_n(digest, _size, _result.begin());
    return std::span<const uint8_t>(_result.data(), _size);
}

std::array<uint8_t, 16> Digest::Md5(std::span<const uint8_t> bytes)
{
    Digest digest(DigestAlgorithm::Md5);
    digest.Update(bytes);
    std::array<uint8_t, 16> out{};
    auto result = digest.Finish();
    // Copied out because the span dies with the local digest.
    std::copy_n(result.begin(), out.size(), out.begin());
    return out;
}

std::array<uint8_t, 32> Digest::Sha256(std::span<const uint8_t> bytes)
{
    Digest digest(DigestAlgorithm::Sha256);
    digest.Update(bytes);
    std::array<uint8_t, 32> out{};
    auto result = digest.Finish();
    std::copy_n(result.begin(), out.size(), out.begin());
    return out;
}

std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data)
{
    std::array<uint8_t, 32> out{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(),
              &length) ||
        length != out.size())
        throw InvalidOperationException("HMAC-SHA256 is unavailable");
    return out;
}

} // namespace Zenvar::Crypto
