/*
 * Encodes values as bytes and passes them to the borrowed stream. Numbers are first converted to
 * an unsigned type of the same width, so one template can serve them all, and each number reaches
 * the stream in a single write. Every write fails once the writer is disposed.
 */
#include "core/BinaryWriter.h"

#include "platform/base/Exceptions.h"

#include <bit>

namespace Zenvar
{

template <class U> void BinaryWriter::WriteLittleEndian(U value)
{
    if (_disposed)
        throw ObjectDisposedException("BinaryWriter");
    uint8_t bytes[sizeof(U)];
    // Casting keeps the low eight bits of each shift: 0x1234 is stored as 0x34, 0x12.
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    _stream.Write(bytes);
}

void BinaryWriter::Write(uint8_t value)
{
    WriteLittleEndian(value);
}
void BinaryWriter::Write(int16_t value)
{
    WriteLittleEndian(static_cast<uint16_t>(value));
}
void BinaryWriter::Write(uint16_t value)
{
    WriteLittleEndian(value);
}
void BinaryWriter::Write(int32_t value)
{
    WriteLittleEndian(static_cast<uint32_t>(value));
}
void BinaryWriter::Write(uint32_t value)
{
    WriteLittleEndian(value);
}
void BinaryWriter::Write(int64_t value)
{
    WriteLittleEndian(static_cast<uint64_t>(value));
}
void BinaryWriter::Write(uint64_t value)
{
    WriteLittleEndian(value);
}
void BinaryWriter::Write(float value)
{
    WriteLittleEndian(std::bit_cast<uint32_t>(value));
}
void BinaryWriter::Write(double value)
{
    WriteLittleEndian(std::bit_cast<uint64_t>(value));
}

void BinaryWriter::Write(std::span<const uint8_t> bytes)
{
    if (_disposed)
        throw ObjectDisposedException("BinaryWriter");
    _stream.Write(bytes);
}

void BinaryWriter::Write(std::string_view text)
{
    // The prefix counts bytes, not characters, and must precede the text because the reader uses
    // it to know where the text ends.
    Write7BitEncodedInt(static_cast<int32_t>(text.size()));
    Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    // Unsigned, so that the shift brings in zeros and the loop ends for negative values too; -1
    // takes five bytes.
    auto v = static_cast<uint32_t>(value);
    while (v >= 0x80)
    {
        // Emits the low seven bits with the continuation bit set: 300 gives 0xAC, leaving 2 as the
        // final byte.
        Write(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    Write(static_cast<uint8_t>(v));
}

void BinaryWriter::Dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    if (!_leaveOpen)
        _stream.Dispose();
}

} // namespace Zenvar
