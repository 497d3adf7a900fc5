/*
 * Base for the handlers that a NetworkServer picks by frame type: Use binds the service to its
 * server and type, and Dispatch then calls OnMessage with the sending client.
 */
#pragma once

#include "protocol/generated/fbs.networking.socket_generated.h"

namespace Zenvar::Server
{

template <class T> class NetworkServer;

// The handler of one client service on the in-process socket server.
template <class T> class NetworkService
{
public:
    virtual ~NetworkService() = default;

    NetworkServer<T>* Server() const { return _server; }
    fbs::networking::socket::ClientServiceType Type() const { return _type; }

    virtual void OnMessage(T& client, const fbs::networking::socket::ClientMessage& message) = 0;

private:
    friend class NetworkServer<T>;

    void Bind(NetworkServer<T>& server, fbs::networking::socket::ClientServiceType type)
    {
        _server = &server;
        _type = type;
    }

    // Not owned, and null until the service is bound. A later Bind overwrites both fields.
    NetworkServer<T>* _server = nullptr;
    fbs::networking::socket::ClientServiceType _type{};
};

} // namespace Zenvar::Server
