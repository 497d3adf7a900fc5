/*
 * Checks the scheme, then parses the address, and prints it only in redacted form.
 */
#include "session/WebSocket.h"

#include "platform/base/Exceptions.h"
#include "session/LogRedaction.h"

namespace Zenvar
{

WebSocket::WebSocket(const std::string& url) : _url(url)
{
    // Without a colon, find returns npos and the whole text is taken as the scheme.
    auto scheme = url.substr(0, url.find(':'));
    // Lowered in a copy, so "WSS" is accepted and the error message shows the scheme as given.
    auto lower = scheme;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "ws" && lower != "wss")
        throw ArgumentException("Unsupported protocol: " + scheme);
    _uri = Net::Url::Parse(url);
}

std::string WebSocket::ToString() const
{
    return LogRedaction::RedactUrl(_url);
}

} // namespace Zenvar
