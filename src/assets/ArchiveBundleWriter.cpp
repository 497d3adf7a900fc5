/*
 * Writes an archive front to back onto a seekable stream: a header, then chunks, then an End
 * chunk. A file entry goes out as chunk header, asset header, name and data, in that order. A
 * nested bundle is a whole archive inside one chunk, and a stack of positions lets its end go back
 * and fill in the size. The BinaryWriter pointer doubles as the disposed flag.
 */
#include "assets/ArchiveBundleWriter.h"

#include "assets/ArchiveBundleFormat.h"
#include "assets/ArchiveLzma.h"
#include "core/ObjectId.h"
#include "core/StreamExtensions.h"
#include "platform/base/Exceptions.h"
#include "platform/engine/Debug.h"

#include <cstring>
#include <limits>

namespace Zenvar::Assets
{

// Only a pointer to the stream is kept, and the destructor may still write through it, so the
// stream must stay alive until Dispose has run.
ArchiveBundleWriter::ArchiveBundleWriter(Stream& stream, AssetType assetType, uint32_t assetVersion,
                                         bool leaveOpen)
    : _stream(&stream), _writer(std::make_unique<BinaryWriter>(stream, true)), _leaveOpen(leaveOpen)
{
    WriteArchiveHeader(assetType, assetVersion);
}

ArchiveBundleWriter::~ArchiveBundleWriter()
{
    try
    {
        Dispose();
    }
    catch (...)
    {
        Engine::Debug::LogException(std::current_exception());
    }
}

void ArchiveBundleWriter::ThrowIfDisposed() const
{
    if (!_writer)
        throw ObjectDisposedException("ArchiveBundleWriter");
}

void ArchiveBundleWriter::WriteArchiveHeader(AssetType assetType, uint32_t assetVersion)
{
    ArchiveHeader header{};
    std::memcpy(header.magicNumber, ArchiveBundleFormat::MagicNumber.data(), 4);
    header.version = ArchiveBundleFormat::Version;
    header.assetType = assetType;
    header.assetVersion = assetVersion;
    StreamExtensions::WriteStruct(*_writer, header);
}

void ArchiveBundleWriter::WriteChunkHeader(uint8_t type, uint32_t uncompressedSize, uint32_t compressedSize)
{
    ChunkHeader chunk{};
    chunk.chunkType = static_cast<ChunkType>(type);
    chunk.uncompressedSize = uncompressedSize;
    chunk.compressedSize = compressedSize;
    StreamExtensions::WriteStruct(*_writer, chunk);
}

void ArchiveBundleWriter::WriteAssetHeader(const uint8_t (&id)[12], AssetType assetType,
                                           uint32_t assetVersion)
{
    AssetHeader asset{};
    std::memcpy(asset.id, id, sizeof(asset.id));
    asset.assetType = assetType;
    asset.assetVersion = assetVersion;
    StreamExtensions::WriteStruct(*_writer, asset);
}

void ArchiveBundleWriter::WriteName(const std::string& name)
{
    // The 16-bit length relies on CheckName having run: 65,535 bytes still fit, while 65,536 would
    // wrap to 0 and leave the name's bytes to be read as data.
    _writer->Write(static_cast<uint16_t>(name.size()));
    _writer->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
}

namespace
{
void CheckName(const std::string& name)
{
    if (name.size() > std::numeric_limits<uint16_t>::max())
        throw ArgumentException("Entry names hold at most 65535 bytes of UTF-8; '" + name.substr(0, 64) +
                                "...' has " + std::to_string(name.size()));
}
} // namespace

void ArchiveBundleWriter::WriteFile(const std::string& id, const std::string& name,
                                    std::span<const uint8_t> data, AssetType assetType, uint32_t assetVersion,
                                    bool isCompressed)
{
    ThrowIfDisposed();
    // Name and data size are checked before the first write, so an entry refused for either leaves
    // the stream as it was.
    CheckName(name);
    if (data.size() > std::numeric_limits<uint32_t>::max())
        throw ArgumentException("Entry '" + name + "' is larger than 4 GiB");
    std::vector<uint8_t> compressed;
    if (isCompressed)
    {
        // Encoded in memory up front because the chunk header, which goes out first, carries the
        // encoded size. The result begins with the 5 properties bytes, so even empty input gives a
        // non-zero size and cannot be mistaken for plain data, which is marked by 0.
        compressed = ArchiveLzma::Encode(data);
        if (compressed.size() > std::numeric_limits<uint32_t>::max())
            throw ArgumentException("Entry '" + name + "' compresses to more than 4 GiB");
    }
    WriteChunkHeader(static_cast<uint8_t>(ChunkType::File), static_cast<uint32_t>(data.size()),
                     static_cast<uint32_t>(compressed.size()));
    uint8_t idBytes[12];
    ObjectId(id).ToByteArray(idBytes, 0);
    WriteAssetHeader(idBytes, assetType, assetVersion);
    WriteName(name);
    if (isCompressed)
        _writer->Write(std::span<const uint8_t>(compressed));
    else
        _writer->Write(data);
}

void ArchiveBundleWriter::WriteBundleStart(const std::string& name, AssetType assetType,
                                           uint32_t assetVersion)
{
    ThrowIfDisposed();
    CheckName(name);
    Chunk chunk{};
    chunk.HeaderPosition = _stream->Position();
    WriteChunkHeader(static_cast<uint8_t>(ChunkType::Bundle), 0, 0);
    const uint8_t emptyId[12] = {};
    WriteAssetHeader(emptyId, assetType, assetVersion);
    WriteName(name);
    // The nested size counts from here, behind the asset header and the name. For a chunk starting
    // at 13 with the name "a" this is 13 + 25 + 17 + 3 = 58.
    chunk.DataPosition = _stream->Position();
    _stack.push_back(chunk);
    WriteArchiveHeader(assetType, assetVersion);
}

void ArchiveBundleWriter::WriteBundleEnd()
{
    ThrowIfDisposed();
    if (_stack.empty())
        throw InvalidOperationException("No nested bundle is open");
    WriteChunkHeader(static_cast<uint8_t>(ChunkType::End), 0, 0);
    Chunk chunk = _stack.back();
    _stack.pop_back();
    int64_t end = _stream->Position();
    // The size takes in the nested archive's own header and End chunk: with data from 58, an empty
    // one ends at 58 + 13 + 25 = 96, which gives 38.
    int64_t size = end - chunk.DataPosition;
    if (size > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
        throw InvalidOperationException("A nested bundle is larger than 4 GiB");
    // The rewritten header is as long as the placeholder, so the asset header behind it stays
    // intact. The position must then return to the end, or the next chunk would overwrite the
    // nested archive.
    _stream->SetPosition(chunk.HeaderPosition);
    WriteChunkHeader(static_cast<uint8_t>(ChunkType::Bundle), static_cast<uint32_t>(size), 0);
    _stream->SetPosition(end);
}

void ArchiveBundleWriter::Dispose()
{
    // Lets the destructor run after an explicit Dispose without writing a second End chunk.
    if (!_writer)
        return;
    // A nested bundle left open would leave its size at 0 and the file unreadable.
    while (!_stack.empty())
        WriteBundleEnd();
    WriteChunkHeader(static_cast<uint8_t>(ChunkType::End), 0, 0);
    _writer.reset();
    if (!_leaveOpen)
        _stream->Dispose();
    _stream = nullptr;
}

} // namespace Zenvar::Assets
