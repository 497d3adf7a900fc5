#pragma once

#include <cstdint>
#include <span>

namespace Zenvar
{

// A sequence of bytes read and written at a position. Streams that cannot seek
// cannot report their length or position (a not-supported error).
class Stream
{
public:
    virtual ~Stream() = default;

    virtual bool CanRead() const = 0;
    virtual bool CanSeek() const = 0;
    virtual bool CanWrite() const = 0;

    virtual int64_t Length() const;
    virtual int64_t Position() const;
    virtual void SetPosition(int64_t position);

    // Reads up to buffer.size() bytes; 0 only at the end of the stream.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;
    virtual void Write(std::span<const uint8_t> buffer);

    // The next byte, or -1 at the end.
    int ReadByte();
    // Copies the rest of this stream into `destination`.
    void CopyTo(Stream& destination);

    // Releases what the stream holds; reads and writes fail afterwards.
    virtual void Dispose() {}
};

} // namespace Zenvar
