#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar
{

// Binary helpers: the CCZ texture container, LZMA, hex strings and MD5.
struct ByteArrayUtility
{
    // The largest uncompressed length a CCZ header may declare (a 4096x4096 RGBA
    // texture is 64 MiB).
    static constexpr uint32_t MaxCczLength = 128u * 1024 * 1024;

    // Inflates the CCZ container that starts at `offset`: signature "CCZ!", zlib
    // compression (type 0), version 0..2, then raw deflate data after the two zlib
    // header bytes. The three header checks fail with an invalid-operation error; a
    // truncated header with an end-of-stream error; corrupt deflate data, a declared
    // length above MaxCczLength, or a body that inflates to any other length than
    // the declared one with an invalid-data error. The zlib checksum is not read.
    static std::vector<uint8_t> DecompressCCZ(std::span<const uint8_t> bytes, int offset = 0);

    // ".xz" gives DecompressLZMA, ".ccz" DecompressCCZ (exact case); any other
    // extension returns the input as it is; no input gives none.
    static std::optional<std::vector<uint8_t>> Decompress(std::optional<std::vector<uint8_t>> bytes,
                                                          std::string_view extension);

    // An LZMA-alone stream: 5 bytes of properties, an 8-byte size that is not read,
    // then LZMA data ending with its end marker. Bad data fails with an invalid-data error.
    static std::vector<uint8_t> DecompressLZMA(std::span<const uint8_t> compressedBytes);
    // Raw LZMA data (with its end marker) of the encoder's default settings; no
    // properties or size header are written.
    static std::vector<uint8_t> CompressLZMA(std::span<const uint8_t> bytes);

    // Two lowercase hexadecimal digits per byte.
    static std::string ToHashString(std::span<const uint8_t> data);
    // The MD5 digest as 32 lowercase hexadecimal digits; none for empty input or on
    // any failure (which is logged).
    static std::optional<std::string> ToMD5Hash(std::span<const uint8_t> bytes);
};

} // namespace Zenvar
