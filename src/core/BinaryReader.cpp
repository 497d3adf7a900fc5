/*
 * Turns a byte stream into typed values. Fixed-size reads go through FillBuffer, which gathers the
 * exact byte count in a small member buffer before the value is assembled, while bulk reads go
 * straight to the caller's memory and may come back short. Strings combine both paths: a
 * variable-length prefix, then a bulk read that must be complete.
 */
#include "core/BinaryReader.h"

#include "core/CoreExceptions.h"
#include "core/Utf16.h"

#include <bit>
#include <cstring>

namespace Zenvar
{

namespace
{

template <class T> T LittleEndian(const uint8_t* p)
{
    using U = std::make_unsigned_t<T>;
    U v = 0;
    // The first byte is the lowest: 0x34, 0x12 gives 0x34 | 0x1200 = 0x1234, whatever the byte
    // order of the machine.
    for (size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<U>(v | static_cast<U>(static_cast<U>(p[i]) << (8 * i)));
    return static_cast<T>(v);
}

} // namespace

// The returned pointer is to the shared member buffer, so its content lasts only until the next
// call.
const uint8_t* BinaryReader::FillBuffer(size_t count)
{
    if (_disposed)
        throw ObjectDisposedException("BinaryReader");
    size_t got = 0;
    // A stream may deliver fewer bytes than asked for, so reading repeats until the count is
    // reached. If the end comes first, the bytes already taken stay consumed.
    while (got < count)
    {
        size_t n = _stream.Read(std::span<uint8_t>(_buffer + got, count - got));
        if (n == 0)
            throw EndOfStreamException();
        got += n;
    }
    return _buffer;
}

uint8_t BinaryReader::ReadByte()
{
    return FillBuffer(1)[0];
}
int16_t BinaryReader::ReadInt16()
{
    return LittleEndian<int16_t>(FillBuffer(2));
}
uint16_t BinaryReader::ReadUInt16()
{
    return LittleEndian<uint16_t>(FillBuffer(2));
}
int32_t BinaryReader::ReadInt32()
{
    return LittleEndian<int32_t>(FillBuffer(4));
}
uint32_t BinaryReader::ReadUInt32()
{
    return LittleEndian<uint32_t>(FillBuffer(4));
}
int64_t BinaryReader::ReadInt64()
{
    return LittleEndian<int64_t>(FillBuffer(8));
}
uint64_t BinaryReader::ReadUInt64()
{
    return LittleEndian<uint64_t>(FillBuffer(8));
}

float BinaryReader::ReadSingle()
{
    // Assembles the bits here instead of calling the virtual ReadUInt32, so a subclass that
    // changes integer byte order leaves floats alone.
    return std::bit_cast<float>(LittleEndian<uint32_t>(FillBuffer(4)));
}
double BinaryReader::ReadDouble()
{
    return std::bit_cast<double>(LittleEndian<uint64_t>(FillBuffer(8)));
}

size_t BinaryReader::Read(std::span<uint8_t> buffer)
{
    if (_disposed)
        throw ObjectDisposedException("BinaryReader");
    size_t got = 0;
    while (got < buffer.size())
    {
        size_t n = _stream.Read(buffer.subspan(got));
        // Unlike FillBuffer, running out of data is no error here; the caller compares the
        // returned count.
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

std::vector<uint8_t> BinaryReader::ReadBytes(int count)
{
    if (count < 0)
        throw ArgumentOutOfRangeException(WithParameter("Non-negative number required.", "count"));
    // Grown in steps, so that a count read from bad input cannot claim memory that
    // the stream does not back.
    std::vector<uint8_t> out;
    size_t want = static_cast<size_t>(count);
    while (out.size() < want)
    {
        // A request for 100000 bytes is read as 65536 and then 34464.
        size_t chunk = std::min<size_t>(want - out.size(), 65536);
        size_t start = out.size();
        out.resize(start + chunk);
        size_t n = Read(std::span<uint8_t>(out.data() + start, chunk));
        // Drops the part of the chunk that the stream could not fill, so the result holds only
        // bytes really read.
        out.resize(start + n);
        if (n < chunk)
            break;
    }
    return out;
}

int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t result = 0;
    for (int shift = 0; shift < 35; shift += 7)
    {
        uint8_t b = ReadByte();
        // The fifth byte lands at bit 28, where only four bits of a 32-bit value remain. Anything
        // above 0x0F would overflow or announce a sixth byte, so it is rejected.
        if (shift == 28 && b > 0x0F)
            break;
        // Each byte carries seven bits, lowest group first, and its top bit says that more follow:
        // 0xAC, 0x02 gives 44 | (2 << 7) = 300.
        result |= static_cast<uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return static_cast<int32_t>(result);
    }
    throw FormatException("Too many bytes in what should have been a 7-bit encoded integer.");
}

std::string BinaryReader::ReadString()
{
    int32_t length = Read7BitEncodedInt();
    if (length < 0)
        throw IOException("BinaryReader encountered an invalid string length of " + std::to_string(length) +
                          " characters.");
    auto bytes = ReadBytes(length);
    // ReadBytes returns short data quietly, so a truncated text has to be detected here.
    if (bytes.size() != static_cast<size_t>(length))
        throw EndOfStreamException();
    // Decoding replaces invalid sequences, as the platform's UTF-8 decoder does.
    return Utf16::SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void BinaryReader::Dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    if (!_leaveOpen)
        _stream.Dispose();
}

} // namespace Zenvar
