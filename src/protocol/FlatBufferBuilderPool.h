#pragma once

#include <flatbuffers/flatbuffers.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zenvar
{

using FlatBufferBuilderPtr = std::unique_ptr<flatbuffers::FlatBufferBuilder>;

// The one process-wide pool of message builders. A builder handed out belongs
// to its caller until it is released; a released builder is cleared and keeps
// the buffer it has grown to, so a message of a size already seen is built
// without growing again. The most recently released builder is handed out next.
class FlatBufferBuilderPool
{
public:
    static constexpr size_t InitialBufferSize = 1024;

    FlatBufferBuilderPool() = delete;

    // An empty builder: the last one released, or a new one whose buffer starts
    // at 1024 bytes (allocated on its first write).
    static FlatBufferBuilderPtr Get();

    // Clears the builder and returns it to the pool. Throws NullReferenceException
    // for no builder.
    static void Release(FlatBufferBuilderPtr builder);

    // Copies out the finished buffer, then releases the builder. Throws
    // NullReferenceException for no builder, before the pool is touched.
    static std::vector<uint8_t> ReleaseSizedByteArray(FlatBufferBuilderPtr builder);

    // The number of idle builders in the pool.
    static size_t Count();

    // The bytes the builder's buffer holds (0 before its first write).
    static size_t BufferCapacity(const flatbuffers::FlatBufferBuilder& builder);
};

// The hand-back as operations on the builder itself; each forwards to the pool.
namespace FlatBufferBuilderExtensions
{

inline void Release(FlatBufferBuilderPtr builder)
{
    FlatBufferBuilderPool::Release(std::move(builder));
}

inline std::vector<uint8_t> ReleaseSizedByteArray(FlatBufferBuilderPtr builder)
{
    return FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
}

} // namespace FlatBufferBuilderExtensions

} // namespace Zenvar
