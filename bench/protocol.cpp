// Building a typical request through the builder pool, and verifying and
// reading a typical server frame.

#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/Schema.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace fbs;
using Zenvar::FlatBufferBuilderPool;
namespace Envelope = Zenvar::Protocol::Envelope;

// A request as the client sends it: the request table under its service's
// content root on one pooled builder, then the frame on a second one.
void BuildRequest(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto builder = FlatBufferBuilderPool::Get();
        // FlatBuffers are written from the inside out: the request must be complete before the
        // content table that refers to it is begun.
        const auto request =
            networking::socket::user::CreateGetUserProfileRequestDirect(*builder, "5f1e0c2a9b3d4e5f60718293");
        // Union() drops the table's type, so the compiler cannot check the tag against it. The two
        // must be changed together, or a reader would take the table for another type.
        builder->Finish(networking::socket::user::CreateClientContent(
            *builder, networking::socket::user::AnyClientContent::GetUserProfileRequest, request.Union()));
        // Hands the builder back to the pool, so it must not be used after this line. The finished
        // bytes live on in content, which the envelope wraps.
        const auto content = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
        auto frame = Envelope::BuildClientMessage(networking::socket::ClientServiceType::User, content,
                                                  "65a1f0c2d3e4f5a6b7c8d9e0");
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BuildRequest);

// Builds the server frame from its leaves upwards, entities first and the content root last, as
// each table needs the finished offsets of its children. The outfit size sets the number of
// entities and with it the length of the frame.
std::vector<uint8_t> ProfileFrame(int outfitSize)
{
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<clothing::ClothingEntity>> entities;
    for (int i = 0; i < outfitSize; ++i)
        entities.push_back(clothing::CreateClothingEntityDirect(
            b, ("clothing-descriptor-" + std::to_string(i)).c_str(), 0, static_cast<int8_t>(i % 3)));
    const auto outfit = clothing::CreateClothingEntityListDirect(b, &entities);
    const auto user = user::CreateUserDirect(b, "5f1e0c2a9b3d4e5f60718293", "SomePlayer", outfit,
                                             user::Privilege::Normal, -30);
    const auto room = room::CreateRoomAddressDirect(b, "65a1f0c2d3e4f5a6b7c8d9e0", room::RoomType::Iso,
                                                    "lobby", "The Lobby");
    const auto status = user::CreateUserStatus(b, user, room, true, true);
    const auto profile =
        user::CreateProfileDirect(b, status, "Hello there, this is my profile text.", 120, 340, 280);
    const auto response = networking::socket::user::CreateGetUserProfileResponse(b, profile);
    b.Finish(networking::socket::user::CreateServerContent(
        b, networking::socket::user::AnyServerContent::GetUserProfileResponse, response.Union()));
    // Copies the finished bytes out of the builder, whose own buffer goes away when this function
    // returns.
    const std::vector<uint8_t> content(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    return Envelope::BuildServerMessage(networking::socket::ServerServiceType::User, content,
                                        "65a1f0c2d3e4f5a6b7c8d9e0");
}

// What the receive pipeline does with one frame: verify the frame, copy its
// payload and verify it as the service's content, then read the reply.
void VerifyAndReadServerFrame(benchmark::State& state)
{
    // Built once before the loop, so that only the receiving side is timed. The argument is the
    // outfit size, 12 or 60.
    const auto bytes = ProfileFrame(static_cast<int>(state.range(0)));
    size_t read = 0;
    for (auto _ : state)
    {
        const auto frame = Envelope::ReadServerMessage(bytes);
        const auto content = Envelope::ReadPayload<networking::socket::user::ServerContent>(*frame);
        // The typed accessor below gives null for any other content type, so the tag is checked
        // before it is used.
        if (content->Content_type() == networking::socket::user::AnyServerContent::GetUserProfileResponse)
        {
            const auto* profile = content->Content_as_GetUserProfileResponse()->Profile();
            read += profile->UserStatus()->User()->Username()->size() + profile->NumFollowers();
            // Visits every entity so that the cost of reading grows with the outfit. For 12
            // entities the ids add 10 * 21 + 2 * 22 = 254 to the sum.
            for (const auto* entity : *profile->UserStatus()->User()->Outfit()->Entities())
                read += entity->DescriptorId()->size();
        }
    }
    // The sum depends on every field read, so keeping it alive stops the compiler from removing
    // the reads.
    benchmark::DoNotOptimize(read);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    // Shows the frame's length in the report, where the argument gives only the number of
    // entities.
    state.counters["frame_bytes"] = static_cast<double>(bytes.size());
}
// Two outfit sizes, one five times the other, help to tell the cost per entity from the fixed cost
// of a frame.
BENCHMARK(VerifyAndReadServerFrame)->Arg(12)->Arg(60);

} // namespace

BENCHMARK_MAIN();
