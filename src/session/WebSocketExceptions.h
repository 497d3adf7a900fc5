/*
 * Defines the exception family of the transport. WebSocketException carries the message and an
 * optional cause, and the derived types add no state, so a handler can catch the base and still
 * reach both. The macro stamps out the types that share the same three constructors.
 */
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace Zenvar
{

// The transport's failures: a message and, optionally, the failure that caused it.
class WebSocketException : public std::runtime_error
{
public:
    // The default message is the type's own name, a pattern the derived types repeat with theirs.
    WebSocketException() : std::runtime_error("WebSocketException") {}
    explicit WebSocketException(const std::string& message) : std::runtime_error(message) {}
    WebSocketException(const std::string& message, std::exception_ptr inner)
        : std::runtime_error(message), _inner(std::move(inner))
    {
    }
    // Null when no cause was given; test it before std::rethrow_exception, which requires a
    // non-null pointer.
    std::exception_ptr InnerException() const noexcept { return _inner; }

private:
    std::exception_ptr _inner;
};

// Stringizes the type's name for the default message, so the what() text of a default-constructed
// exception follows a rename. The macro is undefined after its last use to keep it out of the
// including files.
#define ZENVAR_WEBSOCKET_EXCEPTION(Name)                                                                     \
    class Name : public WebSocketException                                                                   \
    {                                                                                                        \
    public:                                                                                                  \
        Name() : WebSocketException(#Name) {}                                                                \
        explicit Name(const std::string& message) : WebSocketException(message) {}                           \
        Name(const std::string& message, std::exception_ptr inner)                                           \
            : WebSocketException(message, std::move(inner))                                                  \
        {                                                                                                    \
        }                                                                                                    \
    };

ZENVAR_WEBSOCKET_EXCEPTION(WebSocketUnexpectedException)
ZENVAR_WEBSOCKET_EXCEPTION(WebSocketInvalidArgumentException)
ZENVAR_WEBSOCKET_EXCEPTION(WebSocketInvalidStateException)
#undef ZENVAR_WEBSOCKET_EXCEPTION

class WebSocketNotConnectedException : public WebSocketException
{
public:
    // Written by hand because it offers only the default constructor, with neither a custom
    // message nor a cause.
    WebSocketNotConnectedException() : WebSocketException("WebSocketNotConnectedException") {}
};

} // namespace Zenvar
