/*
 * Serves reads and writes from memory through one position shared by both. Bytes picks the
 * storage, the owned vector or the caller's view, so reading code needs no separate cases, while
 * writing is limited to the vector. After Dispose, reads, writes and position calls throw.
 */
#include "core/MemoryStream.h"

#include "core/CoreExceptions.h"

#include <algorithm>
#include <cstring>

namespace Zenvar
{

MemoryStream::MemoryStream(size_t capacity)
{
    _owned.reserve(capacity);
}

MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : _owned(std::move(bytes)) {}

// The unnamed bool is not read; it only sets this overload apart, and View passes it.
MemoryStream::MemoryStream(std::span<const uint8_t> view, bool) : _view(view), _readOnly(true) {}

MemoryStream MemoryStream::View(std::span<const uint8_t> bytes)
{
    return MemoryStream(bytes, true);
}

std::span<const uint8_t> MemoryStream::Bytes() const
{
    return _readOnly ? _view : std::span<const uint8_t>(_owned);
}

void MemoryStream::ThrowIfDisposed() const
{
    if (_disposed)
        throw ObjectDisposedException("MemoryStream");
}

int64_t MemoryStream::Length() const
{
    ThrowIfDisposed();
    return static_cast<int64_t>(Bytes().size());
}

int64_t MemoryStream::Position() const
{
    ThrowIfDisposed();
    return static_cast<int64_t>(_position);
}

void MemoryStream::SetPosition(int64_t position)
{
    ThrowIfDisposed();
    if (position < 0)
        throw ArgumentOutOfRangeException(WithParameter("Non-negative number required.", "value"));
    _position = static_cast<size_t>(position);
}

size_t MemoryStream::Read(std::span<uint8_t> buffer)
{
    ThrowIfDisposed();
    auto bytes = Bytes();
    // Returning early also keeps the subtraction below from wrapping when the position lies past
    // the end.
    if (_position >= bytes.size())
        return 0;
    size_t n = std::min(buffer.size(), bytes.size() - _position);
    if (n > 0)
        std::memcpy(buffer.data(), bytes.data() + _position, n);
    _position += n;
    return n;
}

void MemoryStream::Write(std::span<const uint8_t> buffer)
{
    ThrowIfDisposed();
    if (_readOnly)
        throw NotSupportedException("Stream does not support writing.");
    size_t end = _position + buffer.size();
    // Resizing fills any gap with zeros: with 2 bytes and position 5, writing 3 bytes gives length
    // 8 and zeros at 2 to 4.
    if (end > _owned.size())
        _owned.resize(end);
    // An empty span may hold a null pointer, which memcpy must not receive even for zero bytes.
    if (!buffer.empty())
        std::memcpy(_owned.data() + _position, buffer.data(), buffer.size());
    _position = end;
}

std::vector<uint8_t> MemoryStream::ToArray() const
{
    auto bytes = Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> MemoryStream::TakeBuffer()
{
    // A view's bytes belong to the caller, so they are copied, and the view and position stay as
    // they were.
    if (_readOnly)
        return ToArray();
    std::vector<uint8_t> out = std::move(_owned);
    // A moved-from vector has no guaranteed content, so clearing it makes the length 0 to match
    // the reset position.
    _owned.clear();
    _position = 0;
    return out;
}

void MemoryStream::Dispose()
{
    _disposed = true;
    _owned = {};
    _view = {};
}

} // namespace Zenvar
