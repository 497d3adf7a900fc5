#pragma once

#include "platform/base/Exceptions.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/Schema.h"
#include "session/ClientRequest.h"
#include "session/generated/SessionTables.h"

#include <string>
#include <string_view>

namespace Zenvar
{

// The one place where a request table becomes a socket frame: the table is
// wrapped in its service's content table, finished as a buffer of its own, and
// carried as the payload of a ClientMessage envelope with a fresh id. Which
// service carries a request type, and under which tag, comes from the schema's
// client unions (SessionTables). Every entry takes the builder the request was
// built on and hands it back to the pool; a request that fails before its
// content is finished drops the builder instead.
class ClientContentExtensions
{
public:
    using ClientServiceType = fbs::networking::socket::ClientServiceType;

    ClientContentExtensions() = delete;

    // A request type carried by one service.
    template <class TIn>
    static ClientRequest ToClientRequest(flatbuffers::Offset<TIn> offset, FlatBufferBuilderPtr fbb)
    {
        constexpr auto& routes = SessionTables::ClientRoutes<TIn>::Routes;
        if constexpr (routes.size() == 1)
            return Wrap(routes[0].Service, routes[0].Tag, offset.o, std::move(fbb));
        else
            throw NotImplementedException("Missing method `ClientContentExtensions.ToClientRequest(Offset<" +
                                          ShortName<TIn>() + ">, FlatBufferBuilder)'");
    }

    // A request type carried by two services; `envelope` chooses one of them.
    template <class TIn>
    static ClientRequest ToClientRequest(flatbuffers::Offset<TIn> offset, ClientServiceType envelope,
                                         FlatBufferBuilderPtr fbb)
    {
        constexpr auto& routes = SessionTables::ClientRoutes<TIn>::Routes;
        if constexpr (routes.size() == 2)
        {
            for (const auto& route : routes)
            {
                if (route.Service == envelope)
                    return Wrap(route.Service, route.Tag, offset.o, std::move(fbb));
            }
            throw NotImplementedException(std::string("envelope '") +
                                          fbs::networking::socket::EnumNameClientServiceType(envelope) +
                                          "' not supported for request type '" + ShortName<TIn>() + "'");
        }
        else
            throw NotImplementedException(
                "Missing method `ClientContentExtensions.ToClientRequest(ClientServiceType, Offset<" +
                ShortName<TIn>() + ">, FlatBufferBuilder)'");
    }

    // An already built table wrapped under the given tag of one service.
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::user::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::system::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::feed::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::inbox::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::room::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::room::iso::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::shop::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::crew::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::events::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb,
                                         fbs::networking::socket::room3D::AnyClientContent contentType,
                                         flatbuffers::uoffset_t offset);

    // The short name of a schema table type ("VWChatEvent").
    template <class T> static std::string ShortName()
    {
        const std::string_view full = T::GetFullyQualifiedName();
        const auto dot = full.rfind('.');
        return std::string(dot == std::string_view::npos ? full : full.substr(dot + 1));
    }

private:
    // The wrapper of `service` with the tag; a service without client content fails.
    static ClientRequest Wrap(ClientServiceType service, uint8_t tag, flatbuffers::uoffset_t offset,
                              FlatBufferBuilderPtr fbb);
};

} // namespace Zenvar
