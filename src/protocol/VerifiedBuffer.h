#pragma once

#include "protocol/InvalidMessageException.h"

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Zenvar::Protocol
{

// True when the bytes hold a well-formed buffer rooted at T: every offset,
// string, vector, sub-table and union member lies inside the bytes. Fields the
// schema marks (builder_required) may be absent.
template <class T> bool Verify(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= FLATBUFFERS_MAX_BUFFER_SIZE)
        return false;
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    return verifier.VerifyBuffer<T>(nullptr);
}

// Verifies the bytes and returns their root, read where the bytes lie: the
// table stays valid only as long as the bytes do. Throws InvalidMessageException.
template <class T> const T& ReadInPlace(std::span<const uint8_t> bytes)
{
    if (!Verify<T>(bytes))
        throw InvalidMessageException(std::string("Received buffer is not a valid ") +
                                      T::GetFullyQualifiedName());
    return *flatbuffers::GetRoot<T>(bytes.data());
}

// Reading in place from a temporary would leave the table dangling.
template <class T> const T& ReadInPlace(std::vector<uint8_t>&& bytes) = delete;

// A received buffer that owns its bytes and has passed the verifier as a
// buffer rooted at T.
template <class T> class VerifiedBuffer
{
public:
    // Throws InvalidMessageException when the bytes are not a valid T buffer.
    static VerifiedBuffer Read(std::vector<uint8_t> bytes)
    {
        VerifiedBuffer buffer;
        ReadInPlace<T>(bytes);
        buffer._bytes = std::move(bytes);
        buffer._root = flatbuffers::GetRoot<T>(buffer._bytes.data());
        return buffer;
    }

    // A nested buffer held in a [ubyte] field: its bytes are copied out of the
    // outer buffer and verified as their own root. An absent field is no buffer.
    static VerifiedBuffer ReadNested(const flatbuffers::Vector<uint8_t>* nested)
    {
        if (!nested)
            throw InvalidMessageException(std::string("Nested buffer of ") + T::GetFullyQualifiedName() +
                                          " is absent");
        return Read(std::vector<uint8_t>(nested->begin(), nested->end()));
    }

    VerifiedBuffer(const VerifiedBuffer& other) : _bytes(other._bytes), _root(RootOf(_bytes)) {}
    VerifiedBuffer(VerifiedBuffer&& other) noexcept = default;
    VerifiedBuffer& operator=(const VerifiedBuffer& other)
    {
        _bytes = other._bytes;
        _root = RootOf(_bytes);
        return *this;
    }
    VerifiedBuffer& operator=(VerifiedBuffer&& other) noexcept = default;

    const T& Root() const { return *_root; }
    const T* operator->() const { return _root; }
    const T& operator*() const { return *_root; }
    const std::vector<uint8_t>& Bytes() const { return _bytes; }

private:
    VerifiedBuffer() = default;
    static const T* RootOf(const std::vector<uint8_t>& bytes)
    {
        return flatbuffers::GetRoot<T>(bytes.data());
    }

    std::vector<uint8_t> _bytes;
    const T* _root = nullptr;
};

} // namespace Zenvar::Protocol
