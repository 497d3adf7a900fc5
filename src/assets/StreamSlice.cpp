/*
 * Serves a fixed window of an owned stream, keeping its own position and seeking the inner stream
 * before each read.
 */
#include "assets/StreamSlice.h"

#include "platform/base/Exceptions.h"

#include <algorithm>

namespace Zenvar
{

StreamSlice::StreamSlice(std::unique_ptr<Stream> stream, int64_t offset, int64_t length)
    : _stream(std::move(stream)), _offset(offset), _length(length)
{
}

void StreamSlice::SetPosition(int64_t position)
{
    if (position < 0)
        throw ArgumentOutOfRangeException("Non-negative number required. (Parameter 'value')");
    _position = position;
}

size_t StreamSlice::Read(std::span<uint8_t> buffer)
{
    if (!_stream)
        throw ObjectDisposedException("StreamSlice");
    // SetPosition accepts positions past the end; they read as end of stream.
    if (_position >= _length)
        return 0;
    // With length 10, position 8 and a buffer of 4, min(4, 2) asks for 2 bytes.
    auto count =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()), _length - _position));
    _stream->SetPosition(_offset + _position);
    size_t n = _stream->Read(buffer.first(count));
    _position += static_cast<int64_t>(n);
    return n;
}

void StreamSlice::Dispose()
{
    if (_stream)
    {
        _stream->Dispose();
        _stream.reset();
    }
}

} // namespace Zenvar
