/*
 * Indexes an archive by walking its chunk headers once, and leaves the contents on disk until an
 * entry is opened. Initialize tracks its own position for bounds checks and keeps the table
 * reader's position in step with it. Each entry records the path, data offset and sizes, and opens
 * its own file handle, so it can still be read after the archive object is gone. Lookups go from
 * id to a slot in the entry list, which also keeps the order of the file. Loading by URL finds or
 * downloads a file and then opens it in the same way.
 */
#include "assets/ArchiveBundle.h"

#include "assets/ArchiveLzma.h"
#include "assets/FileStream.h"
#include "assets/HttpClient.h"
#include "assets/IAssetManager.h"
#include "assets/StreamSlice.h"
#include "core/CoreExceptions.h"
#include "core/MemoryStream.h"
#include "core/Module.h"

#include <algorithm>
#include <cstring>

namespace Zenvar::Assets
{

namespace
{

constexpr const char* NotAnArchive = "File is not a zenvar archive bundle";

// Reads the table through a window of the file, so that the many small records cost
// few system calls; the data between them is skipped by moving the position.
class TableReader
{
public:
    explicit TableReader(Stream& file) : _file(file), _buffer(64 * 1024) {}

    // Touches no file: the next Read refills the window only if the new position lies outside it.
    void Seek(uint64_t position) { _position = position; }

    // A read may span windows. With 65,536 bytes loaded from 0, asking for 16 at 65,530 copies 6,
    // refills at 65,536 and copies the other 10.
    void Read(uint8_t* destination, size_t count)
    {
        while (count > 0)
        {
            // Nothing is loaded at first, so the first read always refills. A seek to before the
            // window does so too.
            if (_position < _start || _position >= _start + _filled)
            {
                _start = _position;
                _file.SetPosition(static_cast<int64_t>(_start));
                // The stream may return less than a full buffer, so _filled, not the buffer's
                // size, bounds the window; zero means the file has ended.
                _filled = _file.Read(_buffer);
                if (_filled == 0)
                    throw EndOfStreamException();
            }
            size_t offset = static_cast<size_t>(_position - _start);
            size_t n = std::min(count, _filled - offset);
            std::memcpy(destination, _buffer.data() + offset, n);
            destination += n;
            count -= n;
            _position += n;
        }
    }

    // Going through a byte array avoids any alignment demand on the file data. T must be trivially
    // copyable and match the file's layout exactly, padding and byte order included.
    template <class T> T Record()
    {
        uint8_t bytes[sizeof(T)];
        Read(bytes, sizeof(T));
        T value;
        std::memcpy(static_cast<void*>(&value), bytes, sizeof(T));
        return value;
    }

private:
    Stream& _file;
    std::vector<uint8_t> _buffer;
    uint64_t _start = 0;
    size_t _filled = 0;
    uint64_t _position = 0;
};

std::string Describe(const std::string& path)
{
    return "Archive bundle '" + path + "'";
}

} // namespace

// ---------------------------------------------------------------------------
// Entries

ArchiveBundleEntry::ArchiveBundleEntry(std::weak_ptr<ArchiveBundle> bundle,
                                       std::shared_ptr<const std::string> path, uint64_t assetOffset,
                                       const Assets::ChunkHeader& chunkHeader, ObjectId id, std::string name,
                                       Assets::AssetType assetType, uint32_t assetVersion)
    : _bundle(std::move(bundle)), _path(std::move(path)), _assetOffset(assetOffset),
      _chunkHeader(chunkHeader), _id(id), _name(std::move(name)), _assetType(assetType),
      _assetVersion(assetVersion)
{
}

// Null once the archive has been destroyed, as entries hold it only weakly.
std::shared_ptr<Bundle> ArchiveBundleEntry::Bundle() const
{
    return _bundle.lock();
}

std::unique_ptr<Stream> ArchiveBundleEntry::OpenRead() const
{
    auto file = FileStream::OpenRead(*_path);
    // A compressed size of zero marks data stored as is, so the caller gets a view of the file
    // that takes over the handle. Compressed data is decoded into memory in full before this
    // method returns.
    if (_chunkHeader.compressedSize == 0)
        return std::make_unique<StreamSlice>(std::move(file), static_cast<int64_t>(_assetOffset),
                                             static_cast<int64_t>(_chunkHeader.uncompressedSize));
    // The file is closed however the decoding ends.
    file->SetPosition(static_cast<int64_t>(_assetOffset));
    std::vector<uint8_t> bytes;
    try
    {
        bytes = ArchiveLzma::Decode(*file, _chunkHeader.compressedSize, _chunkHeader.uncompressedSize);
    }
    catch (const InvalidDataException& e)
    {
        file->Dispose();
        // The decoder knows neither the file nor the entry, so both are added to its message here.
        throw InvalidDataException(Describe(*_path) + " entry '" + _id.ToString() +
                                   "' is corrupt: " + e.what());
    }
    file->Dispose();
    return std::make_unique<MemoryStream>(std::move(bytes));
}

// The archive is already open, so the task is complete when it is handed out; its result is null
// if the archive has gone.
Task<std::shared_ptr<Bundle>> ArchiveBundleEntry::LoadBundleAsync(AsyncContext)
{
    TaskCompletionSource<std::shared_ptr<Assets::Bundle>> done;
    done.TrySetResult(Bundle());
    return done.GetTask();
}

// ---------------------------------------------------------------------------
// The archive

ArchiveBundle::ArchiveBundle(Token, std::string path)
    : _path(std::make_shared<const std::string>(std::move(path)))
{
}

// Initialize cannot run in the constructor: weak_from_this yields an empty pointer until a
// shared_ptr owns the object. If it throws, the partly filled archive is dropped and the caller
// gets nothing.
std::shared_ptr<ArchiveBundle> ArchiveBundle::Open(std::string path, bool filenames)
{
    auto bundle = std::make_shared<ArchiveBundle>(Token{}, std::move(path));
    bundle->Initialize(filenames);
    return bundle;
}

void ArchiveBundle::Initialize(bool filenames)
{
    auto file = FileStream::OpenRead(*_path);
    // Closes the file on every way out, including the throws below. Entries do not depend on this
    // handle.
    struct Closer
    {
        FileStream& file;
        ~Closer() { file.Dispose(); }
    } closer{*file};

    const uint64_t end = static_cast<uint64_t>(file->Length());
    if (end < sizeof(ArchiveHeader))
        throw InvalidDataException(NotAnArchive);
    TableReader reader(*file);
    auto header = reader.Record<ArchiveHeader>();
    if (!std::equal(std::begin(header.magicNumber), std::end(header.magicNumber),
                    ArchiveBundleFormat::MagicNumber.begin()) ||
        header.version != ArchiveBundleFormat::Version)
        throw InvalidDataException(NotAnArchive);

    // Entries get a weak pointer because the archive owns them; a shared one would form a cycle
    // and neither would be freed.
    std::weak_ptr<ArchiveBundle> self = weak_from_this();
    uint64_t position = sizeof(ArchiveHeader);
    // Each advance of position is first checked against the bytes left, so position never passes
    // end and the unsigned end - position cannot wrap. Comparing the remainder, instead of adding
    // a size to position, also keeps a huge declared size from overflowing.
    for (;;)
    {
        if (end - position < sizeof(ChunkHeader))
            throw InvalidDataException(Describe(*_path) + " ends before its end chunk");
        auto chunk = reader.Record<ChunkHeader>();
        position += sizeof(ChunkHeader);
        // The bytes the data takes up in the file: sizes of 100 compressed and 400 uncompressed
        // occupy 100, while 0 and 400 occupy 400.
        uint64_t stored = chunk.compressedSize != 0 ? chunk.compressedSize : chunk.uncompressedSize;

        if (chunk.chunkType == ChunkType::End)
            break;
        if (chunk.chunkType != ChunkType::File && chunk.chunkType != ChunkType::Bundle)
            break; // an unknown chunk ends the table: what follows is not read

        if (end - position < sizeof(AssetHeader) + sizeof(uint16_t))
            throw InvalidDataException(Describe(*_path) + " ends inside an entry header");
        auto asset = reader.Record<AssetHeader>();
        uint8_t countBytes[2];
        reader.Read(countBytes, sizeof(countBytes));
        // The length is little-endian: bytes 5 and 1 give 5 + 256 = 261.
        uint16_t nameLength = static_cast<uint16_t>(countBytes[0] | (countBytes[1] << 8));
        position += sizeof(AssetHeader) + sizeof(uint16_t);
        ObjectId id(std::span<const uint8_t>(asset.id, sizeof(asset.id)));
        if (end - position < nameLength)
            throw InvalidDataException(Describe(*_path) + " entry '" + id.ToString() +
                                       "' has a name that runs past the end of the file");
        // Stays empty when names are not wanted, though the length is still needed to find the
        // data.
        std::string name;
        if (filenames)
        {
            name.resize(nameLength);
            reader.Read(reinterpret_cast<uint8_t*>(name.data()), nameLength);
        }
        position += nameLength;
        // When the name was not read, the reader still stands at its start and must be moved past
        // it; otherwise this changes nothing.
        reader.Seek(position);
        if (end - position < stored)
            throw InvalidDataException(Describe(*_path) + " entry '" + id.ToString() +
                                       "' runs past the end of the file");
        if (chunk.compressedSize != 0)
        {
            if (chunk.compressedSize < ArchiveLzma::PropertiesSize)
                throw InvalidDataException(Describe(*_path) + " entry '" + id.ToString() +
                                           "' is too short for its compression properties");
            // Refused while the table is read, before OpenRead could hand the size to the decoder.
            // Stored entries need no such limit, since the file's own length already bounds them.
            if (chunk.uncompressedSize > MaxCompressedEntrySize)
                throw InvalidDataException(Describe(*_path) + " entry '" + id.ToString() + "' declares " +
                                           std::to_string(chunk.uncompressedSize) +
                                           " bytes, more than the limit of " +
                                           std::to_string(MaxCompressedEntrySize));
        }

        // Packed fields are copied out before they are passed on by reference.
        const AssetType assetType = asset.assetType;
        const uint32_t assetVersion = asset.assetVersion;
        // At this point position is the first byte of the entry's data, and it becomes the entry's
        // offset.
        auto entry = std::make_shared<ArchiveBundleEntry>(self, _path, position, chunk, id, std::move(name),
                                                          assetType, assetVersion);
        // A repeated id does not add a slot: the later entry replaces the earlier one in place.
        // Ids A, B, A leave two entries, the second A followed by B.
        auto [it, added] = _index.emplace(id, _entries.size());
        if (added)
            _entries.push_back(std::move(entry));
        else
            _entries[it->second] = std::move(entry);

        // Steps over the data without reading it, to the next chunk header.
        position += stored;
        reader.Seek(position);
    }
}

std::shared_ptr<IBundleEntry> ArchiveBundle::TryGetEntry(const ObjectId& id) const
{
    auto it = _index.find(id);
    return it == _index.end() ? nullptr : _entries[it->second];
}

// The list is a fresh copy, but the entries in it are shared with the archive.
std::vector<std::shared_ptr<IBundleEntry>> ArchiveBundle::Entries() const
{
    return std::vector<std::shared_ptr<IBundleEntry>>(_entries.begin(), _entries.end());
}

void ArchiveBundle::RegisterLoader()
{
    RegisterLoader(Module<>::Get<IAssetManager>());
}

void ArchiveBundle::RegisterLoader(IAssetManager& manager)
{
    manager.RegisterBundleLoader(LoaderPattern, [](AsyncContext ctx, std::string url)
                                 { return LoadAsync(std::move(ctx), std::move(url)); });
}

Task<std::shared_ptr<Bundle>> ArchiveBundle::LoadAsync(AsyncContext ctx, std::string url)
{
    static constexpr std::string_view FilePrefix = "file:///";
    std::string path;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (url.rfind(FilePrefix, 0) == 0)
        path = url.substr(FilePrefix.size());
    else
    {
        auto download = Http::HttpClient::DownloadAsync(ctx, url, true);
        Http::HttpResponse response = co_await download;
        // Entries reopen this path on every OpenRead, so the downloaded file must stay in place
        // for as long as they are in use.
        path = response.DataPath;
    }
    std::shared_ptr<Bundle> bundle = Open(path, true);
    co_return bundle;
}

} // namespace Zenvar::Assets
