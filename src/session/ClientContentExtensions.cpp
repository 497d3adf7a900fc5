/*
 * Turns a finished content table into a request ready to send, with one new id shared by envelope
 * and request.
 */
#include "session/ClientContentExtensions.h"

#include "core/ObjectId.h"
#include "protocol/Envelope.h"
#include "protocol/generated/fbs.networking.socket_generated.h"

namespace Zenvar
{

std::string ClientContentExtensions::ServiceName(ClientServiceType service)
{
    return fbs::networking::socket::EnumNameClientServiceType(service);
}

ClientRequest ClientContentExtensions::FinishContent(ClientServiceType service, FlatBufferBuilderPtr fbb,
                                                     flatbuffers::uoffset_t content, std::type_index contentType)
{
    // The table's type does not matter here, as finishing needs only its offset.
    fbb->Finish(flatbuffers::Offset<void>(content));
    // The builder is given away here, so the buffer must be finished before and fbb left alone
    // afterwards.
    auto bytes = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(fbb));
    ClientRequest request;
    request.Id = ObjectId::GenerateNewId().ToString();
    request.Payload = Protocol::Envelope::BuildClientMessage(service, bytes, request.Id);
    request.ClientServiceType = service;
    request.PayloadType = contentType;
    return request;
}

} // namespace Zenvar
