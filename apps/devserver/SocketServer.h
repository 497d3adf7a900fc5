#pragma once

#include "AccountStore.h"
#include "DevRecords.h"
#include "protocol/Schema.h"
#include "protocol/server/FlatBufferClient.h"
#include "protocol/server/NetworkServer.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zenvar::Dev
{

// A signed-in client of the socket.
class DevClient final : public Server::FlatBufferClient
{
public:
    DevClient(std::shared_ptr<Server::NetworkConnection> connection, Account account)
        : FlatBufferClient(std::move(connection)), _account(std::move(account))
    {
    }
    const Account& GetAccount() const { return _account; }

private:
    Account _account;
};

// A client frame as the server received it.
struct ReceivedMessage
{
    fbs::networking::socket::ClientServiceType Service{};
    // The member tag of the service's client union; 0 when the payload did not verify.
    uint8_t Tag = 0;
    std::string Id;
    // The payload (the service's finished content buffer).
    std::vector<uint8_t> Payload;
};

// One request handed to a handler: its id, the member tag and the request table.
struct DevRequest
{
    fbs::networking::socket::ClientServiceType Service{};
    uint8_t Tag = 0;
    std::string Id;
    const void* Table = nullptr;
};

// The socket side of the local server: a service for every client service type.
// Each answers the requests it has a handler for; every other request gets an
// error reply with the request's id, so that a client's typed send always ends.
// Handlers are added per service and tag, which is how later features extend the
// server. Runs on the server's one I/O thread; the fault rules and the received
// log may be used from any thread.
class SocketServer final : public Server::NetworkServer<DevClient>
{
public:
    using Handler = std::function<void(SocketServer&, DevClient&, const DevRequest&)>;
    using LogFunction = std::function<void(const std::string&)>;

    SocketServer(AccountStore& accounts, LogFunction log);

    // Adds or replaces the handler of one request member.
    void Handle(fbs::networking::socket::ClientServiceType service, uint8_t tag, Handler handler);

    // The next `count` requests of that member (any count: -1) are answered with the error.
    void AnswerWithError(fbs::networking::socket::ClientServiceType service, uint8_t tag, ErrorReply error,
                         int count = 1);

    std::vector<ReceivedMessage> Received() const;
    void ClearReceived();

    // What a new session gets first: the session metadata event (on by default), and
    // optionally an error reply before it.
    void SetSendsSessionMetadata(bool sends);
    void SetGreetingError(std::optional<ErrorReply> error);
    // Sends the session metadata event to the client now.
    void SendSessionMetadata(DevClient& client);

    // Replies: the service's content table around a finished table offset.
    void Reply(DevClient& client, fbs::networking::socket::user::AnyServerContent tag,
               const std::function<flatbuffers::Offset<void>(flatbuffers::FlatBufferBuilder&)>& table,
               const std::string& id);
    void SendError(DevClient& client, const ErrorReply& error, const std::string& id);

    AccountStore& Accounts() { return _accounts; }

    // Called by the transport for every verified client frame.
    void OnFrame(DevClient& client, const fbs::networking::socket::ClientMessage& message);

protected:
    void OnConnect(DevClient& client) override;

private:
    struct Fault
    {
        ErrorReply error;
        int count;
    };
    using Key = std::pair<fbs::networking::socket::ClientServiceType, uint8_t>;

    void AddUserHandlers();
    void AddRoomHandlers();
    std::optional<ErrorReply> TakeFault(const Key& key);

    AccountStore& _accounts;
    LogFunction _log;
    std::map<Key, Handler> _handlers;
    mutable std::mutex _mutex;
    std::map<Key, Fault> _faults;
    std::vector<ReceivedMessage> _received;
    bool _sendsSessionMetadata = true;
    std::optional<ErrorReply> _greetingError;
};

} // namespace Zenvar::Dev
