/*
 * Checks the process-wide pool of FlatBuffer builders and the wrapping of request tables in a
 * service's ClientContent. A builder travels by move: Get hands it out, a test fills and finishes
 * it, and Release or ReleaseSizedByteArray takes it back, the latter also returning the finished
 * bytes. The fixture sets aside whatever the shared pool holds, so counts and builder identities
 * inside a test depend on that test alone. The threaded test does without the fixture and tracks
 * the holders itself.
 */
#include "protocol/CreateClientContentMethod.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/Schema.h"

#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using Zenvar::FlatBufferBuilderPool;
using Zenvar::FlatBufferBuilderPtr;

namespace
{

// The pool is process-wide: each test starts from an empty pool and hands back
// what it took, so tests do not see one another's builders.
class FlatBufferBuilderPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Count has to be tested first: Get on an empty pool makes a new builder, so a loop that
        // waited for Get to fail would never end.
        while (FlatBufferBuilderPool::Count() > 0)
            _drained.push_back(FlatBufferBuilderPool::Get());
    }

    void TearDown() override
    {
        for (auto& builder : _drained)
            FlatBufferBuilderPool::Release(std::move(builder));
    }

    // Leaves the builder finished, so its size and capacity can still be read, and returns a copy
    // of the bytes that outlives the builder's release.
    static std::vector<uint8_t> FinishPose(flatbuffers::FlatBufferBuilder& builder,
                                           const std::string& animation)
    {
        builder.Finish(fbs::user::CreatePoseDirect(builder, animation.c_str(), 0.5f));
        return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
    }

    // Owns the drained builders for the length of the test, which keeps Get from handing them out.
    std::vector<FlatBufferBuilderPtr> _drained;
};

TEST_F(FlatBufferBuilderPoolTest, NewBuilderStartsWithA1024ByteBuffer)
{
    auto builder = FlatBufferBuilderPool::Get();
    EXPECT_EQ(builder->GetSize(), 0u);
    // The pose is written before the capacity is read because flatbuffers allocates its buffer on
    // the first write.
    FinishPose(*builder, "wave");
    EXPECT_EQ(FlatBufferBuilderPool::BufferCapacity(*builder), 1024u);
    FlatBufferBuilderPool::Release(std::move(builder));
}

TEST_F(FlatBufferBuilderPoolTest, HandsOutTheLastReleasedFirstThenNewOnes)
{
    auto a = FlatBufferBuilderPool::Get();
    auto b = FlatBufferBuilderPool::Get();
    // The addresses are taken before the moves, which leave a and b empty.
    auto* rawA = a.get();
    auto* rawB = b.get();
    FlatBufferBuilderPool::Release(std::move(a));
    FlatBufferBuilderPool::Release(std::move(b));
    auto first = FlatBufferBuilderPool::Get();
    auto second = FlatBufferBuilderPool::Get();
    auto third = FlatBufferBuilderPool::Get();
    // Last in, first out: a then b went in, so b comes out, then a, and the third call finds the
    // pool empty.
    EXPECT_EQ(first.get(), rawB);
    EXPECT_EQ(second.get(), rawA);
    EXPECT_NE(third.get(), rawA);
    EXPECT_NE(third.get(), rawB);
    // The list holds pointers because elements of an initializer list are const and could not be
    // moved from.
    for (auto* builder : {&first, &second, &third})
        FlatBufferBuilderPool::Release(std::move(*builder));
}

TEST_F(FlatBufferBuilderPoolTest, KeepsEveryReleasedBuilder)
{
    std::vector<FlatBufferBuilderPtr> builders;
    // All hundred are held at once; getting and releasing in a single loop would pass one builder
    // round and end with a count of 1.
    for (int i = 0; i < 100; ++i)
        builders.push_back(FlatBufferBuilderPool::Get());
    for (auto& builder : builders)
        FlatBufferBuilderPool::Release(std::move(builder));
    EXPECT_EQ(FlatBufferBuilderPool::Count(), 100u);
}

TEST_F(FlatBufferBuilderPoolTest, ReleasedBuilderComesBackEmptyWithItsGrownBuffer)
{
    auto builder = FlatBufferBuilderPool::Get();
    auto* raw = builder.get();
    // 65536 characters cannot fit in the initial 1024 bytes, so the buffer has to grow.
    FinishPose(*builder, std::string(64 * 1024, 'x'));
    const size_t grown = FlatBufferBuilderPool::BufferCapacity(*builder);
    ASSERT_GE(grown, 64u * 1024u);
    FlatBufferBuilderPool::Release(std::move(builder));

    auto again = FlatBufferBuilderPool::Get();
    // The same address shows that the capacity checked below belongs to the reused builder and not
    // to a new one.
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->GetSize(), 0u);
    EXPECT_EQ(FlatBufferBuilderPool::BufferCapacity(*again), grown);
    // A message of the size already seen does not grow the buffer again.
    FinishPose(*again, std::string(64 * 1024, 'y'));
    EXPECT_EQ(FlatBufferBuilderPool::BufferCapacity(*again), grown);
    FlatBufferBuilderPool::Release(std::move(again));
}

TEST_F(FlatBufferBuilderPoolTest, ReleasedBuilderForgetsItsSharedStrings)
{
    auto builder = FlatBufferBuilderPool::Get();
    // A builder remembers the offsets of its shared strings. If that memory outlived the release,
    // the second call would return an offset to text no longer in the buffer.
    builder->CreateSharedString("<unknown>");
    FlatBufferBuilderPool::Release(std::move(builder));
    auto again = FlatBufferBuilderPool::Get();
    const auto shared = again->CreateSharedString("<unknown>");
    again->Finish(fbs::user::CreatePose(*again, shared));
    const auto* pose = flatbuffers::GetRoot<fbs::user::Pose>(again->GetBufferPointer());
    EXPECT_EQ(pose->AnimationId()->str(), "<unknown>");
    FlatBufferBuilderPool::Release(std::move(again));
}

TEST_F(FlatBufferBuilderPoolTest, ReleaseSizedByteArrayReturnsExactlyTheFinishedBufferAsACopy)
{
    auto builder = FlatBufferBuilderPool::Get();
    const auto finished = FinishPose(*builder, "wave");
    const auto bytes = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
    EXPECT_EQ(bytes, finished);
    EXPECT_EQ(FlatBufferBuilderPool::Count(), 1u);

    // The same builder now writes a longer message over its buffer; bytes would change with it if
    // it were a view and not a copy.
    auto reused = FlatBufferBuilderPool::Get();
    FinishPose(*reused, "a different and rather longer animation name");
    EXPECT_EQ(bytes, finished);
    EXPECT_EQ(flatbuffers::GetRoot<fbs::user::Pose>(bytes.data())->AnimationId()->str(), "wave");
    FlatBufferBuilderPool::Release(std::move(reused));
}

TEST_F(FlatBufferBuilderPoolTest, ReleasingNoBuilderFailsAndLeavesThePoolAsItWas)
{
    // Puts one builder in the pool, so that a count of 1 after the failures shows nothing was
    // added or lost.
    FlatBufferBuilderPool::Release(FlatBufferBuilderPool::Get());
    EXPECT_THROW(FlatBufferBuilderPool::Release(nullptr), Zenvar::NullReferenceException);
    EXPECT_THROW(FlatBufferBuilderPool::ReleaseSizedByteArray(nullptr), Zenvar::NullReferenceException);
    EXPECT_EQ(FlatBufferBuilderPool::Count(), 1u);
    // The lock was given back: the pool still works.
    FlatBufferBuilderPool::Release(FlatBufferBuilderPool::Get());
    EXPECT_EQ(FlatBufferBuilderPool::Count(), 1u);
}

TEST_F(FlatBufferBuilderPoolTest, ExtensionsForwardToThePool)
{
    auto builder = FlatBufferBuilderPool::Get();
    const auto finished = FinishPose(*builder, "sit");
    EXPECT_EQ(Zenvar::FlatBufferBuilderExtensions::ReleaseSizedByteArray(std::move(builder)), finished);
    // Get takes the builder returned by the call above and Release puts it back, so the count
    // stays at 1.
    Zenvar::FlatBufferBuilderExtensions::Release(FlatBufferBuilderPool::Get());
    EXPECT_EQ(FlatBufferBuilderPool::Count(), 1u);
}

TEST(CreateClientContentMethodTest, UnregisteredTableFailsWithNotImplemented)
{
    flatbuffers::FlatBufferBuilder builder;
    // Built outside the EXPECT_THROW, so the expected exception can only come from Invoke.
    const auto request = fbs::networking::socket::user::CreateGetUserProfileRequestDirect(builder, "user");
    using Method = Zenvar::FlatBufferBuilderExtensions::CreateClientContentMethod<
        fbs::networking::socket::user::GetUserProfileRequest>;
    EXPECT_THROW(Method::Invoke(builder, request), Zenvar::NotImplementedException);
}

TEST(CreateClientContentMethodTest, RegisteredTablesAreWrappedInTheirServiceContent)
{
    namespace room = fbs::networking::socket::room;
    namespace iso = fbs::networking::socket::room::iso;
    using Zenvar::FlatBufferBuilderExtensions::CreateClientContentMethod;
    {
        flatbuffers::FlatBufferBuilder builder;
        const auto leave = room::CreateLeaveCurrentRoomEventDirect(builder, "room-1");
        // The raw offset is retyped as ClientContent, the root type under which the buffer is read
        // back.
        builder.Finish(flatbuffers::Offset<room::ClientContent>(
            CreateClientContentMethod<room::LeaveCurrentRoomEvent>::Invoke(builder, leave).o));
        const auto* content = flatbuffers::GetRoot<room::ClientContent>(builder.GetBufferPointer());
        // Compared as a plain number, so a renumbered union fails here even if its names stay the
        // same.
        EXPECT_EQ(static_cast<int>(content->Content_type()), 2);
        EXPECT_NE(content->Content_as_LeaveCurrentRoomEvent(), nullptr);
    }
    {
        flatbuffers::FlatBufferBuilder builder;
        // The request is made as an empty table by hand, and the raw end offset is given its type.
        const auto start = builder.StartTable();
        const flatbuffers::Offset<iso::GetRoomListRequest> list(builder.EndTable(start));
        builder.Finish(flatbuffers::Offset<iso::ClientContent>(
            CreateClientContentMethod<iso::GetRoomListRequest>::Invoke(builder, list).o));
        const auto* content = flatbuffers::GetRoot<iso::ClientContent>(builder.GetBufferPointer());
        EXPECT_EQ(static_cast<int>(content->Content_type()), 11);
    }
}

// Builders taken and given back from several threads at once are never handed
// to two holders at the same time.
TEST(ConcurrencyFlatBufferBuilderPoolTest, NeverHandsOneBuilderToTwoThreads)
{
    // Guards held alone and is separate from any locking in the pool, so the bookkeeping does not
    // rely on what is being tested.
    std::mutex heldLock;
    std::set<flatbuffers::FlatBufferBuilder*> held;
    std::atomic<int> conflicts{0};
    auto work = [&](int seed)
    {
        for (int i = 0; i < 2000; ++i)
        {
            auto builder = FlatBufferBuilderPool::Get();
            {
                std::lock_guard guard(heldLock);
                // insert reports false when the address is already present, which means another
                // thread still holds this builder.
                if (!held.insert(builder.get()).second)
                    ++conflicts;
            }
            // The name is unique to thread and round, such as pose-2-17, so text written by
            // another holder shows up when the pose is read back.
            const std::string name = "pose-" + std::to_string(seed) + "-" + std::to_string(i);
            builder->Finish(fbs::user::CreatePoseDirect(*builder, name.c_str()));
            const auto* pose = flatbuffers::GetRoot<fbs::user::Pose>(builder->GetBufferPointer());
            if (pose->AnimationId()->str() != name)
                ++conflicts;
            {
                // Erased before the builder goes back. In the other order another thread could get
                // it and insert it first, and a conflict would be counted that never happened.
                std::lock_guard guard(heldLock);
                held.erase(builder.get());
            }
            // Odd rounds use one way back and even rounds the other, so both run against each
            // other.
            if (i % 2)
                FlatBufferBuilderPool::Release(std::move(builder));
            else
                FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t);
    // The threads use the locals above by reference, so they must end before conflicts is read and
    // the test returns.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(conflicts.load(), 0);
}

} // namespace
