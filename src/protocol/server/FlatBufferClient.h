#pragma once

#include "protocol/server/NetworkConnection.h"

#include <memory>
#include <string>

namespace Zenvar::Server
{

// A client of the in-process socket server, over one connection.
class FlatBufferClient
{
public:
    explicit FlatBufferClient(std::shared_ptr<NetworkConnection> connection)
        : _connection(std::move(connection))
    {
    }
    virtual ~FlatBufferClient() = default;

    NetworkConnection& Connection() const { return *_connection; }
    const std::string& UserId() const { return _connection->UserId(); }

    virtual void Dispose() {}

private:
    std::shared_ptr<NetworkConnection> _connection;
};

} // namespace Zenvar::Server
