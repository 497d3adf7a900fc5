#pragma once

#include "core/Stream.h"

#include <vector>

namespace Zenvar
{

// A stream over bytes in memory: either a growable buffer of its own, or a
// read-only view of bytes that the caller keeps alive while the stream is used.
class MemoryStream final : public Stream
{
public:
    // An empty, growable, writable stream.
    explicit MemoryStream(size_t capacity = 0);
    // A writable stream that starts with these bytes, positioned at 0.
    explicit MemoryStream(std::vector<uint8_t> bytes);
    // A read-only view.
    static MemoryStream View(std::span<const uint8_t> bytes);

    bool CanRead() const override { return !_disposed; }
    bool CanSeek() const override { return !_disposed; }
    bool CanWrite() const override { return !_disposed && !_readOnly; }

    int64_t Length() const override;
    int64_t Position() const override;
    // Any non-negative position is allowed; reads beyond the end read nothing.
    void SetPosition(int64_t position) override;

    size_t Read(std::span<uint8_t> buffer) override;
    void Write(std::span<const uint8_t> buffer) override;

    // A copy of the stream's bytes.
    std::vector<uint8_t> ToArray() const;
    // Hands out the owned buffer (trimmed to the length) without copying; the stream is empty afterwards.
    std::vector<uint8_t> TakeBuffer();

    void Dispose() override;

private:
    MemoryStream(std::span<const uint8_t> view, bool);
    std::span<const uint8_t> Bytes() const;
    void ThrowIfDisposed() const;

    std::vector<uint8_t> _owned;
    std::span<const uint8_t> _view;
    bool _readOnly = false;
    bool _disposed = false;
    size_t _position = 0;
};

} // namespace Zenvar
