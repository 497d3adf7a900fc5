#pragma once

#include "core/Stream.h"

#include <cstdint>
#include <string_view>

namespace Zenvar
{

// Writes primitive values to a stream in little-endian order; texts are UTF-8 with
// a 7-bit encoded byte-length prefix. The stream is borrowed; Dispose closes it
// unless the writer was made to leave it open.
class BinaryWriter
{
public:
    explicit BinaryWriter(Stream& stream, bool leaveOpen = false) : _stream(stream), _leaveOpen(leaveOpen) {}
    virtual ~BinaryWriter() = default;

    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    Stream& BaseStream() const { return _stream; }

    void Write(uint8_t value);
    void Write(int8_t value) { Write(static_cast<uint8_t>(value)); }
    void Write(bool value) { Write(static_cast<uint8_t>(value ? 1 : 0)); }
    void Write(int16_t value);
    void Write(uint16_t value);
    void Write(int32_t value);
    void Write(uint32_t value);
    void Write(int64_t value);
    void Write(uint64_t value);
    void Write(float value);
    void Write(double value);
    void Write(std::span<const uint8_t> bytes);
    void Write(std::string_view text);
    void Write(const char* text) { Write(std::string_view(text)); }
    void Write7BitEncodedInt(int32_t value);

    void Dispose();

private:
    template <class U> void WriteLittleEndian(U value);

    Stream& _stream;
    bool _leaveOpen;
    bool _disposed = false;
};

} // namespace Zenvar
