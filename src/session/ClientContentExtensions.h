#pragma once

#include "platform/base/Exceptions.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/SchemaTypes.h"
#include "session/ClientRequest.h"
#include "session/generated/ClientRoutes.h"

#include <string>
#include <string_view>
#include <typeindex>

namespace Zenvar
{

// The one place where a request table becomes a socket frame: the table is
// wrapped in its service's content table, finished as a buffer of its own, and
// carried as the payload of a ClientMessage envelope with a fresh id. Which
// service carries a request type, and under which tag, comes from the schema's
// client unions (SessionTables, generated with the wrappers of every service).
// Every entry takes the builder the request was built on and hands it back to
// the pool; a request that fails before its content is finished drops the
// builder instead. Needs no generated schema header: a manager includes its own
// service's header for the tables it builds.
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
            return SessionTables::Wrap(routes[0].Service, routes[0].Tag, offset.o, std::move(fbb));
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
                    return SessionTables::Wrap(route.Service, route.Tag, offset.o, std::move(fbb));
            }
            throw NotImplementedException("envelope '" + ServiceName(envelope) +
                                          "' not supported for request type '" + ShortName<TIn>() + "'");
        }
        else
            throw NotImplementedException(
                "Missing method `ClientContentExtensions.ToClientRequest(ClientServiceType, Offset<" +
                ShortName<TIn>() + ">, FlatBufferBuilder)'");
    }

    // An already built table wrapped under the given tag of one service (a
    // service's AnyClientContent value).
    template <class TTag>
    static ClientRequest ToClientRequest(FlatBufferBuilderPtr fbb, TTag contentType, flatbuffers::uoffset_t offset)
    {
        return SessionTables::WrapContent(std::move(fbb), contentType, offset);
    }

    // The short name of a schema table type ("VWChatEvent").
    template <class T> static std::string ShortName()
    {
        const std::string_view full = T::GetFullyQualifiedName();
        const auto dot = full.rfind('.');
        return std::string(dot == std::string_view::npos ? full : full.substr(dot + 1));
    }

    // The schema's name of a client service ("IsoRoom").
    static std::string ServiceName(ClientServiceType service);

    // Finishes the content table at `content` as the builder's buffer, hands the
    // builder back to the pool and wraps the bytes in a fresh envelope; the
    // generated wrappers of every service end here.
    static ClientRequest FinishContent(ClientServiceType service, FlatBufferBuilderPtr fbb,
                                       flatbuffers::uoffset_t content, std::type_index contentType);
};

} // namespace Zenvar
