/*
 * Indexes a binary asset once and then serves its chunks by id in whatever order they are asked
 * for. The constructor walks the chunk headers and records where each chunk's data lies, skipping
 * the data itself; later reads look the id up and seek there. The stream and its position are
 * shared by all reads, so one read moves the place where another would continue.
 */
#include "assets/BinaryAssetReader.h"

#include "assets/BinaryAssetFormat.h"
#include "assets/KeyNotFoundException.h"
#include "core/CoreExceptions.h"
#include "core/StreamExtensions.h"

#include <algorithm>

namespace Zenvar::Assets
{

BinaryAssetReader::BinaryAssetReader(std::unique_ptr<Stream> stream)
{
    if (!stream)
        throw ArgumentNullException("stream");
    _stream = std::move(stream);
    _reader = std::make_unique<BinaryReader>(*_stream, true);
    // A constructor that throws gets no destructor call, so the stream is closed here before the
    // error goes on.
    try
    {
        InitializeChunks();
    }
    catch (...)
    {
        _stream->Dispose();
        throw;
    }
}

BinaryAssetReader::~BinaryAssetReader()
{
    Dispose();
}

void BinaryAssetReader::InitializeChunks()
{
    const int64_t length = _stream->Length();
    int64_t position = _stream->Position();
    // Measured from the current position, since the asset need not start at offset zero of the
    // stream.
    if (length - position < static_cast<int64_t>(sizeof(BinaryAssetFormat::Header)))
        throw InvalidDataException("File is not a Binary asset");
    auto header = StreamExtensions::ReadStruct<BinaryAssetFormat::Header>(*_reader);
    if (!std::equal(std::begin(header.magicNumber), std::end(header.magicNumber),
                    BinaryAssetFormat::MagicNumber.begin()))
        throw InvalidDataException("File is not a Binary asset");
    if (header.version != BinaryAssetFormat::Version)
        throw InvalidDataException("Unsupported Binary asset version " + std::to_string(header.version));
    _assetType = header.assetType;
    _assetVersion = header.assetVersion;

    position += sizeof(BinaryAssetFormat::Header);
    // Example from position 0: the 13-byte header puts the first chunk header at 13 and its data
    // at 21; a size of 10 leads to the next header at 31, and a length of 31 ends the walk there.
    while (position < length)
    {
        if (length - position < static_cast<int64_t>(sizeof(BinaryAssetFormat::ChunkHeader)))
            throw InvalidDataException("Binary asset ends inside a chunk header at offset " +
                                       std::to_string(position));
        auto chunk = StreamExtensions::ReadStruct<BinaryAssetFormat::ChunkHeader>(*_reader);
        position += sizeof(BinaryAssetFormat::ChunkHeader);
        // With 10 bytes left, a size of 10 passes and 11 throws.
        if (static_cast<int64_t>(chunk.size) > length - position)
            throw InvalidDataException("Binary asset chunk " + std::to_string(chunk.id) +
                                       " runs past the end of the stream");
        if (!_chunks.emplace(chunk.id, Chunk{position, chunk.size}).second)
            throw ArgumentException("An item with the same key has already been added. Key: " +
                                    std::to_string(chunk.id));
        position += chunk.size;
        _stream->SetPosition(position);
    }
}

const BinaryAssetReader::Chunk* BinaryAssetReader::Find(uint32_t chunkId) const
{
    auto it = _chunks.find(chunkId);
    return it == _chunks.end() ? nullptr : &it->second;
}

std::vector<uint8_t> BinaryAssetReader::ReadBytes(uint32_t chunkId)
{
    const Chunk* chunk = Find(chunkId);
    if (!chunk)
        throw KeyNotFoundException("ChunkId '" + std::to_string(chunkId) + "' not found");
    _stream->SetPosition(chunk->Offset);
    std::vector<uint8_t> bytes(chunk->Size);
    if (_stream->Read(bytes) != bytes.size())
        throw EndOfStreamException();
    return bytes;
}

nlohmann::json BinaryAssetReader::ReadJson(uint32_t chunkId)
{
    auto bytes = ReadBytes(chunkId);
    auto json = nlohmann::json::parse(bytes.begin(), bytes.end());
    // Valid JSON of another kind, such as an array, is refused here; malformed text already throws
    // in parse.
    if (!json.is_object())
        throw InvalidDataException("Binary asset chunk " + std::to_string(chunkId) +
                                   " does not hold a JSON object");
    return json;
}

BinaryReader* BinaryAssetReader::TryRead(uint32_t chunkId)
{
    const Chunk* chunk = Find(chunkId);
    if (!chunk)
        return nullptr;
    // The returned reader is the shared one, owned by this object, and it does not stop at the
    // chunk's end. Use it before the next read or Dispose.
    _stream->SetPosition(chunk->Offset);
    return _reader.get();
}

void BinaryAssetReader::Dispose()
{
    if (_stream)
    {
        _stream->Dispose();
        _stream.reset();
        _reader.reset();
    }
}

} // namespace Zenvar::Assets
