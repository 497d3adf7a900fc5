#pragma once

#include "protocol/SchemaTypes.h"

#include <cstdint>
#include <string>
#include <typeindex>
#include <vector>

namespace Zenvar
{

// A request ready to send: the finished envelope bytes, written to the socket
// unchanged as one frame, and the id under which the server's reply comes back.
struct ClientRequest
{
    std::vector<uint8_t> Payload;
    // The 24-digit text of a newly generated ObjectId; the envelope's Id holds the same text.
    std::string Id;
    fbs::networking::socket::ClientServiceType ClientServiceType{};
    // The service's content table type, the same for every request of one service.
    std::type_index PayloadType = typeid(void);
};

} // namespace Zenvar
