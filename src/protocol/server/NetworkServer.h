#pragma once

#include "protocol/server/FlatBufferClient.h"
#include "protocol/server/NetworkService.h"

#include <algorithm>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zenvar::Server
{

// Keeps the connected clients and hands each client frame to the service
// registered for the frame's type; a frame of a type without a service is
// dropped. Not locked: the clients and services are used from one thread at a
// time, on whichever thread the transport receives.
template <class T> class NetworkServer
{
    static_assert(std::is_base_of_v<FlatBufferClient, T>, "clients derive from FlatBufferClient");

public:
    NetworkServer() = default;
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    virtual ~NetworkServer()
    {
        for (auto& entry : _clients)
            entry.client->Connection().RemoveMessageReceived(entry.handler);
    }

    void Connect(std::shared_ptr<T> client)
    {
        T* target = client.get();
        NetworkConnection::MessageHandler handler(
            [this, target](const fbs::networking::socket::ClientMessage& message)
            { Dispatch(*target, message); });
        _clients.push_back({client, handler});
        client->Connection().AddMessageReceived(handler);
        OnConnect(*client);
    }

    void Disconnect(const std::shared_ptr<T>& client)
    {
        auto found = std::find_if(_clients.begin(), _clients.end(),
                                  [&](const Entry& entry) { return entry.client == client; });
        if (found == _clients.end())
            return;
        OnDisconnect(*client);
        client->Connection().RemoveMessageReceived(found->handler);
        _clients.erase(found);
    }

    // The connected clients, in connection order.
    std::vector<std::shared_ptr<T>> Clients() const
    {
        std::vector<std::shared_ptr<T>> clients;
        clients.reserve(_clients.size());
        for (const auto& entry : _clients)
            clients.push_back(entry.client);
        return clients;
    }

protected:
    // Registers a service for a frame type, replacing any earlier one.
    void Use(fbs::networking::socket::ClientServiceType type, std::shared_ptr<NetworkService<T>> service)
    {
        service->Bind(*this, type);
        _services[type] = std::move(service);
    }

    virtual void OnConnect(T& /*client*/) {}
    virtual void OnDisconnect(T& /*client*/) {}

private:
    struct Entry
    {
        std::shared_ptr<T> client;
        NetworkConnection::MessageHandler handler;
    };

    void Dispatch(T& client, const fbs::networking::socket::ClientMessage& message)
    {
        auto found = _services.find(message.Type());
        if (found != _services.end())
            found->second->OnMessage(client, message);
    }

    std::map<fbs::networking::socket::ClientServiceType, std::shared_ptr<NetworkService<T>>> _services;
    std::vector<Entry> _clients;
};

} // namespace Zenvar::Server
