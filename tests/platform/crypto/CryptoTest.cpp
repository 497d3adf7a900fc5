/*
 * Checks the crypto wrappers against known answers and against their own inverse. Hex and Bytes
 * bridge between text and byte spans, so the expected values can stay readable strings. Digests
 * and HMACs are compared with fixed hex results, with the digest input fed whole, byte by byte and
 * through the one-shot calls. AES-GCM is sealed once with random inputs, opened again, and then
 * opened with one input changed at a time, where each attempt has to fail.
 */
#include "platform/crypto/AesGcm.h"
#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zenvar::Crypto;

namespace
{

// Each byte gives two lower-case digits, high half first, so 0xd4 becomes "d4". The case matters,
// because results are compared as plain strings.
std::string Hex(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Returns a view, not a copy: the text must outlive the span. A literal or a named string does.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

TEST(Digest, KnownDigestsWholeAndInPieces)
{
    struct Case
    {
        DigestAlgorithm algorithm;
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {DigestAlgorithm::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {DigestAlgorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {DigestAlgorithm::Md5, "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {DigestAlgorithm::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {DigestAlgorithm::Sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const Case& c : cases)
    {
        std::string_view text = c.text;
        Digest whole(c.algorithm);
        whole.Update(text);
        EXPECT_EQ(Hex(whole.Finish()), c.digest) << c.text;

        // Byte by byte, and again on the same object: it starts over after Finish.
        Digest pieces(c.algorithm);
        for (int round = 0; round < 2; ++round)
        {
            // For the empty text this loop makes no Update call at all, so Finish must also work
            // on an object that was never fed.
            for (char ch : text)
                pieces.Update(std::string_view(&ch, 1));
            EXPECT_EQ(Hex(pieces.Finish()), c.digest) << c.text << " round " << round;
        }
    }
    EXPECT_EQ(Hex(Digest::Md5(Bytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(Digest::Sha256(Bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Digest, HmacSha256OfTheStandardCases)
{
    EXPECT_EQ(Hex(HmacSha256(Bytes("Jefe"), Bytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // A key longer than the block is hashed first.
    std::string longKey(131, '\xaa');
    // 131 bytes is more than SHA-256's 64-byte block, whereas the four-byte key above is shorter
    // and gets padded.
    EXPECT_EQ(Hex(HmacSha256(Bytes(longKey), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"))),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(AesGcm, SealedTextOpensOnlyWithTheSameKeyNonceAndData)
{
    std::array<uint8_t, AesGcm::KeySize> key{};
    std::array<uint8_t, AesGcm::NonceSize> nonce{};
    // The published AES-256-GCM case of an all-zero key and nonce and no text.
    EXPECT_EQ(Hex(AesGcm::Seal(key, nonce, {})), "530f8afbc74536b9a963b4f1c4cb738b");

    AesGcm::FillRandom(key);
    AesGcm::FillRandom(nonce);
    const std::string plain = "a session token of some length";
    const std::string associated = "login";
    auto sealed = AesGcm::Seal(key, nonce, Bytes(plain), Bytes(associated));
    // The ciphertext is as long as the text, and the tag follows it.
    ASSERT_EQ(sealed.size(), plain.size() + AesGcm::TagSize);
    auto opened = AesGcm::Open(key, nonce, sealed, Bytes(associated));
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::string(opened->begin(), opened->end()), plain);

    // Each copy differs from the good input in a single bit, so a refusal below can be put down to
    // that one input.
    auto otherKey = key;
    otherKey[0] ^= 1;
    auto otherNonce = nonce;
    otherNonce[11] ^= 1;
    auto alteredText = sealed;
    // Byte 3 lies in the 30 bytes of ciphertext, while back() below lies in the tag at the end.
    alteredText[3] ^= 1;
    auto alteredTag = sealed;
    alteredTag.back() ^= 1;
    EXPECT_FALSE(AesGcm::Open(otherKey, nonce, sealed, Bytes(associated)));
    EXPECT_FALSE(AesGcm::Open(key, otherNonce, sealed, Bytes(associated)));
    EXPECT_FALSE(AesGcm::Open(key, nonce, alteredText, Bytes(associated)));
    EXPECT_FALSE(AesGcm::Open(key, nonce, alteredTag, Bytes(associated)));
    EXPECT_FALSE(AesGcm::Open(key, nonce, sealed, Bytes("other")));
    // One byte short of a tag cannot hold a valid message, so the length alone must lead to a
    // refusal.
    EXPECT_FALSE(AesGcm::Open(key, nonce, std::span<const uint8_t>(sealed).first(AesGcm::TagSize - 1)));
}
