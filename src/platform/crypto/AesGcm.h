#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Zenvar::Crypto
{

// AES-256 in Galois/counter mode: a 32-byte key, a 12-byte nonce that is never
// reused with the same key, and a 16-byte tag that authenticates the text and the
// associated data.
struct AesGcm
{
    static constexpr size_t KeySize = 32;
    static constexpr size_t NonceSize = 12;
    static constexpr size_t TagSize = 16;

    // The cipher text followed by the tag.
    static std::vector<uint8_t> Seal(std::span<const uint8_t, KeySize> key, std::span<const uint8_t, NonceSize> nonce,
                                     std::span<const uint8_t> plain, std::span<const uint8_t> associated = {});
    // The plain text; none when the tag does not match (wrong key, altered text or data).
    static std::optional<std::vector<uint8_t>> Open(std::span<const uint8_t, KeySize> key,
                                                    std::span<const uint8_t, NonceSize> nonce,
                                                    std::span<const uint8_t> sealed,
                                                    std::span<const uint8_t> associated = {});
    // Bytes from the system's secure generator.
    static void FillRandom(std::span<uint8_t> bytes);
};

} // namespace Zenvar::Crypto
