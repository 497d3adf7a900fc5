#pragma once

// The few schema types that widely included headers name, declared without the
// generated schema headers (each of which costs a second or more of every
// translation unit that includes it). A file that reads, builds or compares one
// of them includes its namespace's generated header; should a declaration here
// disagree with the schema (an enumeration's underlying type, say), that file
// fails to compile.

#include <cstdint>

namespace fbs::networking
{
struct ErrorResponse;
} // namespace fbs::networking

namespace fbs::networking::socket
{
enum class ClientServiceType : uint8_t;
enum class ServerServiceType : uint8_t;
struct ClientMessage;
struct ServerMessage;
} // namespace fbs::networking::socket

namespace fbs::networking::socket::system
{
struct SessionMetadataEvent;
struct SpectatorSessionMetadataEvent;
} // namespace fbs::networking::socket::system

namespace fbs::networking::http
{
enum class AnyLoginType : uint8_t;
} // namespace fbs::networking::http

namespace fbs::user
{
struct RegistrationStatus;
struct User;
struct UserSessionMetadata;
} // namespace fbs::user

namespace fbs::inbox
{
struct InboxSessionMetadata;
} // namespace fbs::inbox

namespace fbs::shop
{
struct IAPSaleV2;
} // namespace fbs::shop
