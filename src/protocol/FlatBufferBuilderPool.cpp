#include "protocol/FlatBufferBuilderPool.h"

#include "platform/base/Exceptions.h"

#include <mutex>

namespace Zenvar
{

namespace
{

struct Pool
{
    std::mutex lock;
    std::vector<FlatBufferBuilderPtr> idle;
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

// Reaches the builder's protected buffer through a member pointer, which the
// language allows from a derived class without an object of that class.
struct BuilderAccess : flatbuffers::FlatBufferBuilder
{
    static size_t Capacity(const flatbuffers::FlatBufferBuilder& builder)
    {
        return (builder.*(&BuilderAccess::buf_)).capacity();
    }
};

} // namespace

FlatBufferBuilderPtr FlatBufferBuilderPool::Get()
{
    auto& pool = ThePool();
    {
        std::lock_guard guard(pool.lock);
        if (!pool.idle.empty())
        {
            auto builder = std::move(pool.idle.back());
            pool.idle.pop_back();
            return builder;
        }
    }
    return std::make_unique<flatbuffers::FlatBufferBuilder>(InitialBufferSize);
}

void FlatBufferBuilderPool::Release(FlatBufferBuilderPtr builder)
{
    auto& pool = ThePool();
    std::lock_guard guard(pool.lock);
    if (!builder)
        throw NullReferenceException();
    // Clear keeps the grown buffer and forgets the shared strings.
    builder->Clear();
    pool.idle.push_back(std::move(builder));
}

std::vector<uint8_t> FlatBufferBuilderPool::ReleaseSizedByteArray(FlatBufferBuilderPtr builder)
{
    if (!builder)
        throw NullReferenceException();
    const uint8_t* head = builder->GetCurrentBufferPointer();
    std::vector<uint8_t> bytes(head, head + builder->GetSize());
    Release(std::move(builder));
    return bytes;
}

size_t FlatBufferBuilderPool::Count()
{
    auto& pool = ThePool();
    std::lock_guard guard(pool.lock);
    return pool.idle.size();
}

size_t FlatBufferBuilderPool::BufferCapacity(const flatbuffers::FlatBufferBuilder& builder)
{
    return BuilderAccess::Capacity(builder);
}

} // namespace Zenvar
