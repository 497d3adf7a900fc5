#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace Zenvar::Crypto
{

enum class DigestAlgorithm
{
    Md5,
    Sha256,
};

// A digest computed block by block.
class Digest
{
public:
    static constexpr size_t MaxSize = 32;

    explicit Digest(DigestAlgorithm algorithm);
    ~Digest();
    Digest(Digest&&) noexcept;
    Digest& operator=(Digest&&) noexcept;

    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view text);
    // The digest of everything given so far; the object starts over afterwards.
    std::span<const uint8_t> Finish();

    size_t Size() const { return _size; }

    static std::array<uint8_t, 16> Md5(std::span<const uint8_t> bytes);
    static std::array<uint8_t, 32> Sha256(std::span<const uint8_t> bytes);

private:
    struct Context;
    std::unique_ptr<Context> _context;
    DigestAlgorithm _algorithm;
    size_t _size = 0;
    std::array<uint8_t, MaxSize> _result{};
};

// HMAC-SHA256 of `data` under `key`.
std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data);

} // namespace Zenvar::Crypto
