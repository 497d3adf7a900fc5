/*
 * Routes client frames to handlers and sends their replies. The constructor registers one service
 * object per client service type, all of which lead to OnFrame, and fills a handler table keyed by
 * service and union tag. OnFrame decodes and records a frame, then tries a planned fault before
 * the handler; the handlers answer through Reply, SendError or the connection itself. One mutex
 * guards the fault rules, the received log and the greeting settings. The handler table is outside
 * it and relies on being used from one thread.
 */
#include "SocketServer.h"

#include "protocol/Envelope.h"
#include "protocol/VerifiedBuffer.h"
#include "protocol/server/NetworkService.h"

namespace Zenvar::Dev
{

namespace socket = fbs::networking::socket;
using Service = socket::ClientServiceType;

namespace
{

// Hands every frame of its type back to the server's own routing.
class DevService final : public Server::NetworkService<DevClient>
{
public:
    explicit DevService(SocketServer& server) : _server(server) {}
    void OnMessage(DevClient& client, const socket::ClientMessage& message) override
    {
        _server.OnFrame(client, message);
    }

private:
    // Not owned: the server creates this object and must outlive it.
    SocketServer& _server;
};

// What OnFrame needs from a payload: the union tag, the member's table and a name for messages.
// The table pointer leads into the payload bytes and is no copy, so it is valid only as long as
// the frame is. It is null when the union has no value.
struct Decoded
{
    uint8_t tag = 0;
    const void* table = nullptr;
    std::string member;
};

// One template fits every service because each ClientContent has the same Content_type and Content
// accessors. The enum name function is found through the namespace of its argument, so each
// service gets the names of its own union.
template <class TContent> std::optional<Decoded> DecodeAs(std::span<const uint8_t> payload)
{
    if (!Protocol::Verify<TContent>(payload))
        return std::nullopt;
    const auto* content = flatbuffers::GetRoot<TContent>(payload.data());
    std::string member = EnumNameAnyClientContent(content->Content_type());
    // A tag outside the schema's enum has no name, so its number takes the place: an unknown tag
    // 200 of the User service is reported as "User.200".
    if (member.empty())
        member = std::to_string(static_cast<unsigned>(content->Content_type()));
    return Decoded{static_cast<uint8_t>(content->Content_type()), content->Content(), member};
}

// The payload does not say which schema it follows; only the frame's service type does. A service
// without a case gives the same empty result as a payload that fails to verify, so OnFrame answers
// both alike.
std::optional<Decoded> Decode(Service service, std::span<const uint8_t> payload)
{
    switch (service)
    {
    case Service::User:
        return DecodeAs<socket::user::ClientContent>(payload);
    case Service::System:
        return DecodeAs<socket::system::ClientContent>(payload);
    case Service::Feed:
        return DecodeAs<socket::feed::ClientContent>(payload);
    case Service::Inbox:
        return DecodeAs<socket::inbox::ClientContent>(payload);
    case Service::Room:
        return DecodeAs<socket::room::ClientContent>(payload);
    case Service::IsoRoom:
        return DecodeAs<socket::room::iso::ClientContent>(payload);
    case Service::Shop:
        return DecodeAs<socket::shop::ClientContent>(payload);
    case Service::Crew:
        return DecodeAs<socket::crew::ClientContent>(payload);
    case Service::Event:
        return DecodeAs<socket::events::ClientContent>(payload);
    case Service::Room3D:
        return DecodeAs<socket::room3D::ClientContent>(payload);
    default:
        return std::nullopt;
    }
}

std::string Text(const flatbuffers::String* text)
{
    return text ? text->str() : std::string();
}

// An unchecked cast. It holds only because a handler is registered under the service and tag whose
// table type it asks for; with a wrong pairing, one table would be read with the layout of
// another.
template <class T> const T& As(const DevRequest& request)
{
    return *static_cast<const T*>(request.Table);
}

} // namespace

SocketServer::SocketServer(AccountStore& accounts, LogFunction log)
    : _accounts(accounts), _log(std::move(log))
{
    // A service type added here also needs a case in Decode, or all its frames are answered as
    // malformed.
    for (const auto service :
         {Service::User, Service::System, Service::Feed, Service::Inbox, Service::Room, Service::IsoRoom,
          Service::Shop, Service::Crew, Service::Event, Service::Room3D})
        Use(service, std::make_shared<DevService>(*this));
    AddUserHandlers();
    AddRoomHandlers();
}

// Takes no lock, and OnFrame reads the map without one, so call it on the I/O thread or before
// frames arrive. A handler must not replace itself while it runs, since the assignment would
// destroy the function being executed.
void SocketServer::Handle(Service service, uint8_t tag, Handler handler)
{
    _handlers[{service, tag}] = std::move(handler);
}

// A new rule replaces the old one together with its remaining count: with 3 errors left, a call
// with count 1 leaves 1, not 4.
void SocketServer::AnswerWithError(Service service, uint8_t tag, ErrorReply error, int count)
{
    std::lock_guard lock(_mutex);
    _faults[{service, tag}] = Fault{std::move(error), count};
}

std::optional<ErrorReply> SocketServer::TakeFault(const Key& key)
{
    std::lock_guard lock(_mutex);
    auto found = _faults.find(key);
    if (found == _faults.end())
        return std::nullopt;
    // Copied before the erase below, which destroys the stored rule.
    auto error = found->second.error;
    // With count 2, the first request lowers it to 1 and the second to 0, which removes the rule,
    // so a third request reaches its handler. A count of -1 fails the first test, is never lowered
    // and lasts until the rule is replaced.
    if (found->second.count > 0 && --found->second.count == 0)
        _faults.erase(found);
    return error;
}

// Returns a copy made under the lock, so the caller can read it while the I/O thread goes on
// appending.
std::vector<ReceivedMessage> SocketServer::Received() const
{
    std::lock_guard lock(_mutex);
    return _received;
}

void SocketServer::ClearReceived()
{
    std::lock_guard lock(_mutex);
    _received.clear();
}

// The callback builds the inner table first and the content table is then put around its offset,
// as FlatBuffers needs. The tag must name the type that the callback builds, because the void
// offset hides a mismatch. The callback runs before this returns, so it may capture locals by
// reference. The reply goes out as the User service; other services need their own way of sending.
void SocketServer::Reply(
    DevClient& client, socket::user::AnyServerContent tag,
    const std::function<flatbuffers::Offset<void>(flatbuffers::FlatBufferBuilder&)>& table,
    const std::string& id)
{
    flatbuffers::FlatBufferBuilder fbb;
    const auto content = table(fbb);
    fbb.Finish(socket::user::CreateServerContent(fbb, tag, content));
    client.Connection().Send(socket::ServerServiceType::User,
                             std::span(fbb.GetBufferPointer(), fbb.GetSize()), id);
}

void SocketServer::SendError(DevClient& client, const ErrorReply& error, const std::string& id)
{
    const auto payload = BuildErrorPayload(error);
    // An empty id means that no request is being answered, as with the greeting error, so the
    // frame is sent without an id.
    client.Connection().Send(socket::ServerServiceType::Error, payload,
                             id.empty() ? std::nullopt : std::optional<std::string_view>(id));
}

// Read once per session in OnConnect, so a change affects only sessions that begin later.
void SocketServer::SetSendsSessionMetadata(bool sends)
{
    std::lock_guard lock(_mutex);
    _sendsSessionMetadata = sends;
}

void SocketServer::SetGreetingError(std::optional<ErrorReply> error)
{
    std::lock_guard lock(_mutex);
    _greetingError = std::move(error);
}

// Falls back to the copy held by the client when the store no longer finds the account. The frame
// has no id, because it answers no request.
void SocketServer::SendSessionMetadata(DevClient& client)
{
    // The account as it is now (its PIN may have changed since the client connected).
    const auto account = _accounts.FindById(client.GetAccount().Id).value_or(client.GetAccount());
    const auto payload = BuildSessionMetadataPayload(account);
    client.Connection().Send(socket::ServerServiceType::System, payload, std::nullopt);
}

void SocketServer::OnConnect(DevClient& client)
{
    _log("session of " + client.GetAccount().Username + " begins");
    bool sendsMetadata = false;
    std::optional<ErrorReply> greeting;
    {
        // Both settings are copied under one lock, so they belong to the same moment, and the
        // sending happens after its release so that other threads do not wait for it.
        std::lock_guard lock(_mutex);
        sendsMetadata = _sendsSessionMetadata;
        greeting = _greetingError;
    }
    // The greeting error neither ends the session nor holds back the metadata that follows.
    if (greeting)
        SendError(client, *greeting, {});
    if (sendsMetadata)
        SendSessionMetadata(client);
}

void SocketServer::OnFrame(DevClient& client, const socket::ClientMessage& message)
{
    // An absent payload is a null pointer; the empty span lets it take the same path as any other
    // payload.
    const std::span<const uint8_t> payload =
        message.Payload() ? std::span<const uint8_t>(message.Payload()->data(), message.Payload()->size())
                          : std::span<const uint8_t>();
    // Copied into a string of its own, because the received log keeps it after the frame is gone.
    const std::string id(Protocol::Envelope::Id(message).value_or(""));
    const auto decoded = Decode(message.Type(), payload);
    {
        // Recorded before any check, so malformed, faulted and unhandled frames show up in
        // Received as well. The block must end before TakeFault, which locks the same
        // non-recursive mutex and would otherwise deadlock.
        std::lock_guard lock(_mutex);
        _received.push_back({message.Type(), decoded ? decoded->tag : uint8_t(0), id,
                             std::vector<uint8_t>(payload.begin(), payload.end())});
    }
    // The table test covers a payload that verifies but has no union value. The handlers depend on
    // it, as they dereference the table without looking.
    if (!decoded || !decoded->table)
    {
        SendError(client, ErrorReply{"Malformed request"}, id);
        return;
    }
    const Key key{message.Type(), decoded->tag};
    // Looked up before the handler, so an error can be planned for a member that has no handler.
    // Malformed frames have already returned and use up no count.
    if (auto fault = TakeFault(key))
    {
        SendError(client, *fault, id);
        return;
    }
    const auto handler = _handlers.find(key);
    if (handler == _handlers.end())
    {
        SendError(client,
                  ErrorReply{std::string("Not implemented: ") +
                             socket::EnumNameClientServiceType(message.Type()) + "." + decoded->member},
                  id);
        return;
    }
    // The table still points into the frame, so a handler must take what it needs before it
    // returns and not keep the request for later.
    handler->second(*this, client, DevRequest{message.Type(), decoded->tag, id, decoded->table});
}

void SocketServer::AddUserHandlers()
{
    using Tag = socket::user::AnyClientContent;
    using Reply = socket::user::AnyServerContent;
    // Each service has its own tag enum, so the table stores plain numbers. The same number can
    // mean different members in two services, which is why the service is part of the key.
    const auto tag = [](Tag t) { return static_cast<uint8_t>(t); };

    Handle(Service::User, tag(Tag::GetUserProfileRequest),
           [](SocketServer& server, DevClient& client, const DevRequest& r)
           {
               const auto& request = As<socket::user::GetUserProfileRequest>(r);
               // A user id takes precedence over a username. If it is present but unknown, the
               // answer is "User not found", even when the username would have matched.
               auto account = request.UserId() ? server.Accounts().FindById(request.UserId()->str())
                                               : server.Accounts().FindByName(Text(request.Username()));
               if (!account)
               {
                   server.SendError(client, ErrorReply{"User not found"}, r.Id);
                   return;
               }
               server.Reply(
                   client, Reply::GetUserProfileResponse,
                   [&](flatbuffers::FlatBufferBuilder& fbb)
                   {
                       // Built from the inside out: the user goes into the status and the status
                       // into the profile, each complete before the next begins.
                       const auto user = BuildUser(fbb, *account);
                       const auto status = fbs::user::CreateUserStatus(fbb, user);
                       const auto profile = fbs::user::CreateProfile(fbb, status);
                       return socket::user::CreateGetUserProfileResponse(fbb, profile).Union();
                   },
                   r.Id);
           });
    Handle(Service::User, tag(Tag::SetSettingsRequest),
           [](SocketServer& server, DevClient& client, const DevRequest& r)
           {
               server.Reply(
                   client, Reply::SetSettingsResponse,
                   [](flatbuffers::FlatBufferBuilder& fbb)
                   { return socket::user::CreateSetSettingsResponse(fbb).Union(); },
                   r.Id);
           });
    Handle(Service::User, tag(Tag::pin_EnablePinRequest),
           [](SocketServer& server, DevClient& client, const DevRequest& r)
           {
               // The account is that of the session, not one named in the request. The change goes
               // to the store and not to the client's own copy, which is why SendSessionMetadata
               // looks the account up again.
               server.Accounts().SetPin(client.GetAccount().Id,
                                        Text(As<socket::user::pin::EnablePinRequest>(r).Pin()));
               server.Reply(
                   client, Reply::pin_EnablePinResponse,
                   [](flatbuffers::FlatBufferBuilder& fbb)
                   { return socket::user::pin::CreateEnablePinResponse(fbb).Union(); },
                   r.Id);
           });
    Handle(Service::User, tag(Tag::pin_DisablePinRequest),
           [](SocketServer& server, DevClient& client, const DevRequest& r)
           {
               // Checked once, before SetPin clears the PIN, and captured by value for the reply;
               // a second check after the clearing would test a changed account. A wrong PIN
               // leaves the account as it was and is answered with the code Wrong, not with an
               // error reply.
               const bool right = server.Accounts().CheckPin(
                   client.GetAccount().Id, Text(As<socket::user::pin::DisablePinRequest>(r).Pin()));
               if (right)
                   server.Accounts().SetPin(client.GetAccount().Id, std::nullopt);
               server.Reply(
                   client, Reply::pin_DisablePinResponse,
                   [right](flatbuffers::FlatBufferBuilder& fbb)
                   {
                       return socket::user::pin::CreateDisablePinResponse(
                                  fbb, right ? socket::user::pin::AuthPinResponseCodeType::Success
                                             : socket::user::pin::AuthPinResponseCodeType::Wrong)
                           .Union();
                   },
                   r.Id);
           });
    Handle(Service::User, tag(Tag::pin_AuthPinRequest),
           [](SocketServer& server, DevClient& client, const DevRequest& r)
           {
               // Only compares: the result goes into the reply and is not stored in the session,
               // so it has no effect on how later requests are handled.
               const bool right = server.Accounts().CheckPin(
                   client.GetAccount().Id, Text(As<socket::user::pin::AuthPinRequest>(r).Pin()));
               server.Reply(
                   client, Reply::pin_AuthPinResponse,
                   [right](flatbuffers::FlatBufferBuilder& fbb)
                   {
                       return socket::user::pin::CreateAuthPinResponse(
                                  fbb, right ? socket::user::pin::AuthPinResponseCodeType::Success
                                             : socket::user::pin::AuthPinResponseCodeType::Wrong)
                           .Union();
                   },
                   r.Id);
           });
    Handle(Service::User, tag(Tag::pin_DisableLostPinRequest),
           [](SocketServer& server, DevClient& client, const DevRequest& r)
           {
               server.Reply(
                   client, Reply::pin_DisableLostPinResponse,
                   [](flatbuffers::FlatBufferBuilder& fbb)
                   { return socket::user::pin::CreateDisableLostPinResponse(fbb).Union(); },
                   r.Id);
           });
    Handle(
        Service::User, tag(Tag::CreateWebLoginTokenRequest),
        [](SocketServer& server, DevClient& client, const DevRequest& r)
        {
            // Made outside the callback so that it outlives the build; the Direct function copies
            // the text into the buffer.
            const auto token = RandomHex(16);
            server.Reply(
                client, Reply::CreateWebLoginTokenResponse,
                [&](flatbuffers::FlatBufferBuilder& fbb)
                { return socket::user::CreateCreateWebLoginTokenResponseDirect(fbb, token.c_str()).Union(); },
                r.Id);
        });
}

void SocketServer::AddRoomHandlers()
{
    // The room and 3D-room keep-alives are answered with the server's keep-alive frame.
    const Handler keepAlive = [](SocketServer&, DevClient& client, const DevRequest& r)
    {
        // Both room unions contain this same shared table, so one handler can serve the two
        // services.
        const auto& event = As<socket::KeepAliveEvent>(r);
        const auto payload = BuildKeepAlivePayload(Text(event.RoomId()), Text(event.InstanceId()));
        // Sent directly, since Reply would wrap it as User content. The request's id is returned
        // if it had one.
        client.Connection().Send(socket::ServerServiceType::KeepAlive, payload,
                                 r.Id.empty() ? std::nullopt : std::optional<std::string_view>(r.Id));
    };
    Handle(Service::Room, static_cast<uint8_t>(socket::room::AnyClientContent::socket_KeepAliveEvent),
           keepAlive);
    // Registered with the tag from this service's own union, as the member's number may differ
    // between the two.
    Handle(Service::Room3D, static_cast<uint8_t>(socket::room3D::AnyClientContent::socket_KeepAliveEvent),
           keepAlive);
}

} // namespace Zenvar::Dev
