/*
 * Writes chunks whose size is stored ahead of their data, in two ways. WriteBytes and WriteJson
 * know the size beforehand and write header and data straight through; BeginWrite writes a
 * placeholder that EndWrite later fills in. _chunkId holds a value just while such a chunk is
 * open, and no other chunk may start until it is closed.
 */
#include "assets/BinaryAssetWriter.h"

#include "assets/BinaryAssetFormat.h"
#include "core/JsonWriter.h"
#include "core/StreamExtensions.h"
#include "platform/base/Exceptions.h"

#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace Zenvar::Assets
{

BinaryAssetWriter::BinaryAssetWriter(Stream& stream, AssetType assetType, uint32_t assetVersion,
                                     bool leaveOpen)
    : _stream(&stream), _writer(std::make_unique<BinaryWriter>(stream, true)), _leaveOpen(leaveOpen)
{
    BinaryAssetFormat::Header header{};
    std::memcpy(header.magicNumber, BinaryAssetFormat::MagicNumber.data(), 4);
    header.version = BinaryAssetFormat::Version;
    header.assetType = assetType;
    header.assetVersion = assetVersion;
    StreamExtensions::WriteStruct(*_writer, header);
}

BinaryAssetWriter::~BinaryAssetWriter()
{
    Dispose();
}

void BinaryAssetWriter::ThrowIfDisposed() const
{
    if (!_writer)
        throw ObjectDisposedException("BinaryAssetWriter");
}

void BinaryAssetWriter::WriteChunkHeader(uint32_t size, uint32_t id)
{
    StreamExtensions::WriteStruct(*_writer, BinaryAssetFormat::ChunkHeader{size, id});
}

void BinaryAssetWriter::WriteBytes(uint32_t chunkId, std::span<const uint8_t> bytes)
{
    ThrowIfDisposed();
    if (_chunkId)
        throw InvalidOperationException("A chunk is still open");
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        throw ArgumentException("A chunk holds at most 4 GiB");
    WriteChunkHeader(static_cast<uint32_t>(bytes.size()), chunkId);
    _writer->Write(bytes);
}

void BinaryAssetWriter::WriteJson(uint32_t chunkId, const nlohmann::json& json)
{
    JsonWriter text;
    text.WriteToken(json);
    const std::string& utf8 = text.ToString();
    WriteBytes(chunkId, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
}

BinaryWriter& BinaryAssetWriter::BeginWrite(uint32_t chunkId)
{
    ThrowIfDisposed();
    if (_chunkId)
        throw InvalidOperationException("A chunk is still open");
    _chunkId = chunkId;
    // EndWrite returns to this offset to rewrite the header, and counts the data from the one
    // taken after the placeholder.
    _chunkHeaderOffset = _stream->Position();
    WriteChunkHeader(0, chunkId);
    _chunkDataOffset = _stream->Position();
    return *_writer;
}

void BinaryAssetWriter::EndWrite()
{
    ThrowIfDisposed();
    if (!_chunkId)
        throw InvalidOperationException("No chunk is open");
    // The size comes from the stream position, so the caller must leave it at the end of the data.
    // With a header at 13 and data at 21, five bytes end at 26: size 5 goes into the header at 13
    // and writing resumes at 26.
    int64_t end = _stream->Position();
    int64_t size = end - _chunkDataOffset;
    if (size > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
        throw InvalidOperationException("A chunk holds at most 4 GiB");
    _stream->SetPosition(_chunkHeaderOffset);
    WriteChunkHeader(static_cast<uint32_t>(size), *_chunkId);
    _stream->SetPosition(end);
    _chunkId.reset();
}

void BinaryAssetWriter::Dispose()
{
    // An empty _writer marks the object as disposed, which makes a second call return at once.
    if (!_writer)
        return;
    _writer.reset();
    if (!_leaveOpen)
        _stream->Dispose();
    _stream = nullptr;
}

} // namespace Zenvar::Assets
