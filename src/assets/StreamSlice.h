#pragma once

#include "core/Stream.h"

#include <cstdint>
#include <memory>

namespace Zenvar
{

// A read-only window of `length` bytes of another stream, starting at `offset`;
// positions are relative to the window. It owns the stream it reads.
class StreamSlice final : public Stream
{
public:
    StreamSlice(std::unique_ptr<Stream> stream, int64_t offset, int64_t length);

    bool CanRead() const override { return static_cast<bool>(_stream); }
    bool CanSeek() const override { return static_cast<bool>(_stream); }
    bool CanWrite() const override { return false; }
    int64_t Length() const override { return _length; }
    int64_t Position() const override { return _position; }
    void SetPosition(int64_t position) override;
    size_t Read(std::span<uint8_t> buffer) override;
    void Dispose() override;

private:
    std::unique_ptr<Stream> _stream;
    int64_t _offset;
    int64_t _length;
    int64_t _position = 0;
};

} // namespace Zenvar
