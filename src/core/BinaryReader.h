#pragma once

#include "core/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zenvar
{

// Reads primitive values from a stream in little-endian order; texts are UTF-8
// with a 7-bit encoded byte-length prefix. The stream is borrowed; Dispose closes
// it unless the reader was made to leave it open. A read past the end fails with
// an end-of-stream error.
class BinaryReader
{
public:
    explicit BinaryReader(Stream& stream, bool leaveOpen = false) : _stream(stream), _leaveOpen(leaveOpen) {}
    virtual ~BinaryReader() = default;

    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    Stream& BaseStream() const { return _stream; }

    uint8_t ReadByte();
    int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
    bool ReadBoolean() { return ReadByte() != 0; }
    virtual int16_t ReadInt16();
    virtual uint16_t ReadUInt16();
    virtual int32_t ReadInt32();
    virtual uint32_t ReadUInt32();
    virtual int64_t ReadInt64();
    virtual uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // Up to `count` bytes: fewer only at the end of the stream. A negative count fails.
    std::vector<uint8_t> ReadBytes(int count);
    // Reads up to buffer.size() bytes, returning how many were read.
    size_t Read(std::span<uint8_t> buffer);
    std::string ReadString();
    int32_t Read7BitEncodedInt();

    // Closes the stream unless it is left open.
    void Dispose();

protected:
    // Exactly `count` (at most 8) bytes into the internal buffer, or an end-of-stream error.
    const uint8_t* FillBuffer(size_t count);

private:
    Stream& _stream;
    bool _leaveOpen;
    bool _disposed = false;
    uint8_t _buffer[8] = {};
};

} // namespace Zenvar
