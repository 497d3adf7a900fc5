#pragma once

#include "AccountStore.h"
#include "protocol/Schema.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zenvar::Dev
{

// An error reply as the server sends it, with its flags.
struct ErrorReply
{
    std::string Message = "Error";
    bool Logout = false;
    bool ForcedUpdate = false;
    bool Redirect = false;
    bool Maintenance = false;
    bool PinAuthRequired = false;
};

// The account's user record.
flatbuffers::Offset<fbs::user::User> BuildUser(flatbuffers::FlatBufferBuilder& fbb, const Account& account);

// A finished ErrorResponse buffer.
std::vector<uint8_t> BuildErrorPayload(const ErrorReply& error);

// A finished KeepAliveEvent buffer.
std::vector<uint8_t> BuildKeepAlivePayload(const std::string& roomId, const std::string& instanceId);

// The system service's content carrying the session metadata event of the account:
// its user, registration, PIN state, server-kept settings and languages, and the
// crew and inbox blobs, each a separately finished nested buffer.
std::vector<uint8_t> BuildSessionMetadataPayload(const Account& account);

} // namespace Zenvar::Dev
