#include "session/ClientContentExtensions.h"

#include "core/ObjectId.h"
#include "protocol/Envelope.h"

namespace Zenvar
{

namespace socket = fbs::networking::socket;

namespace
{

// The envelope around a finished content buffer: a fresh id, the service, the payload.
ClientRequest MakeEnvelope(socket::ClientServiceType envelope, std::vector<uint8_t> payload,
                           std::type_index payloadType)
{
    ClientRequest request;
    request.Id = ObjectId::GenerateNewId().ToString();
    request.Payload = Protocol::Envelope::BuildClientMessage(envelope, payload, request.Id);
    request.ClientServiceType = envelope;
    request.PayloadType = payloadType;
    return request;
}

// Finishes the service's content table around the request table and moves the
// bytes out; the builder goes back to the pool only once the content is finished.
template <class TContent, class TTag, class Create>
ClientRequest WrapIn(socket::ClientServiceType service, FlatBufferBuilderPtr fbb, TTag tag,
                     flatbuffers::uoffset_t offset, Create create)
{
    if (!fbb)
        throw NullReferenceException();
    const auto content = create(*fbb, tag, flatbuffers::Offset<void>(offset));
    fbb->Finish(content);
    auto bytes = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(fbb));
    return MakeEnvelope(service, std::move(bytes), typeid(TContent));
}

} // namespace

#define ZENVAR_CONTENT_WRAPPER(ns, service)                                                                  \
    ClientRequest ClientContentExtensions::ToClientRequest(                                                  \
        FlatBufferBuilderPtr fbb, ns::AnyClientContent contentType, flatbuffers::uoffset_t offset)           \
    {                                                                                                        \
        return WrapIn<ns::ClientContent>(                                                                    \
            socket::ClientServiceType::service, std::move(fbb), contentType, offset,                         \
            [](flatbuffers::FlatBufferBuilder& b, ns::AnyClientContent t, flatbuffers::Offset<void> o)       \
            { return ns::CreateClientContent(b, t, o); });                                                   \
    }

ZENVAR_CONTENT_WRAPPER(socket::user, User)
ZENVAR_CONTENT_WRAPPER(socket::system, System)
ZENVAR_CONTENT_WRAPPER(socket::feed, Feed)
ZENVAR_CONTENT_WRAPPER(socket::inbox, Inbox)
ZENVAR_CONTENT_WRAPPER(socket::room, Room)
ZENVAR_CONTENT_WRAPPER(socket::room::iso, IsoRoom)
ZENVAR_CONTENT_WRAPPER(socket::shop, Shop)
ZENVAR_CONTENT_WRAPPER(socket::crew, Crew)
ZENVAR_CONTENT_WRAPPER(socket::events, Event)
ZENVAR_CONTENT_WRAPPER(socket::room3D, Room3D)

#undef ZENVAR_CONTENT_WRAPPER

ClientRequest ClientContentExtensions::Wrap(ClientServiceType service, uint8_t tag,
                                            flatbuffers::uoffset_t offset, FlatBufferBuilderPtr fbb)
{
    switch (service)
    {
    case ClientServiceType::User:
        return ToClientRequest(std::move(fbb), static_cast<socket::user::AnyClientContent>(tag), offset);
    case ClientServiceType::System:
        return ToClientRequest(std::move(fbb), static_cast<socket::system::AnyClientContent>(tag), offset);
    case ClientServiceType::Feed:
        return ToClientRequest(std::move(fbb), static_cast<socket::feed::AnyClientContent>(tag), offset);
    case ClientServiceType::Inbox:
        return ToClientRequest(std::move(fbb), static_cast<socket::inbox::AnyClientContent>(tag), offset);
    case ClientServiceType::Room:
        return ToClientRequest(std::move(fbb), static_cast<socket::room::AnyClientContent>(tag), offset);
    case ClientServiceType::IsoRoom:
        return ToClientRequest(std::move(fbb), static_cast<socket::room::iso::AnyClientContent>(tag), offset);
    case ClientServiceType::Shop:
        return ToClientRequest(std::move(fbb), static_cast<socket::shop::AnyClientContent>(tag), offset);
    case ClientServiceType::Crew:
        return ToClientRequest(std::move(fbb), static_cast<socket::crew::AnyClientContent>(tag), offset);
    case ClientServiceType::Event:
        return ToClientRequest(std::move(fbb), static_cast<socket::events::AnyClientContent>(tag), offset);
    case ClientServiceType::Room3D:
        return ToClientRequest(std::move(fbb), static_cast<socket::room3D::AnyClientContent>(tag), offset);
    default:
        throw NotImplementedException(std::string("The client sends no content on service '") +
                                      socket::EnumNameClientServiceType(service) + "'");
    }
}

} // namespace Zenvar
