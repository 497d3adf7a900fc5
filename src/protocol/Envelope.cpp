/*
 * Packs payloads into socket frames and opens received ones. Both builders borrow a pooled
 * builder, write the id and payload, finish the message, and hand the builder back while copying
 * the bytes out. Reading passes the frame's bytes to a verified buffer.
 */
#include "protocol/Envelope.h"

#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/generated/fbs.networking.socket_generated.h"

namespace Zenvar::Protocol::Envelope
{

namespace
{

flatbuffers::Offset<flatbuffers::String> CreateId(flatbuffers::FlatBufferBuilder& builder,
                                                  std::optional<std::string_view> id)
{
    // A zero offset leaves the field out, so Id() in the header reads it back as none. An id that
    // is present but empty is still written.
    if (!id)
        return 0;
    return builder.CreateString(id->data(), id->size());
}

} // namespace

std::vector<uint8_t> BuildClientMessage(ClientServiceType type, std::span<const uint8_t> payload,
                                        std::optional<std::string_view> id)
{
    auto builder = FlatBufferBuilderPool::Get();
    // The vector and the id must both be complete before the message table is started.
    const auto payloadOffset = builder->CreateVector(payload.data(), payload.size());
    const auto idOffset = CreateId(*builder, id);
    const auto message =
        fbs::networking::socket::CreateClientMessage(*builder, idOffset, type, payloadOffset);
    // Finish writes the root offset, so it must come before the bytes are copied out.
    builder->Finish(message);
    return FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
}

std::vector<uint8_t> BuildServerMessage(ServerServiceType type, std::span<const uint8_t> payload,
                                        std::optional<std::string_view> id)
{
    auto builder = FlatBufferBuilderPool::Get();
    const auto idOffset = CreateId(*builder, id);
    const auto payloadOffset = builder->CreateVector(payload.data(), payload.size());
    const auto message =
        fbs::networking::socket::CreateServerMessage(*builder, idOffset, type, payloadOffset);
    builder->Finish(message);
    return FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
}

ServerFrame ReadServerMessage(std::vector<uint8_t> frame)
{
    // The frame takes over the vector, so a caller that moves it in avoids a copy.
    return ServerFrame::Read(std::move(frame));
}

ClientFrame ReadClientMessage(std::vector<uint8_t> frame)
{
    return ClientFrame::Read(std::move(frame));
}

} // namespace Zenvar::Protocol::Envelope
