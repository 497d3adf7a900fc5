#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Zenvar::Net
{

// An absolute URL split into what a client needs to reach it.
struct Url
{
    std::string Scheme;       // lower case
    std::string Host;         // without the brackets of an IPv6 literal
    uint16_t Port = 0;        // the scheme's default when the URL names none
    std::string PathAndQuery; // "/" when the URL has no path
    bool IsIpLiteral = false;

    // Throws ArgumentException for text that is not an absolute URL with a host, or that
    // holds spaces or control characters.
    static Url Parse(std::string_view text);

    // The default port of http/ws (80) and https/wss (443); 0 for any other scheme.
    static uint16_t DefaultPort(std::string_view scheme);

    // "host" or "host:port" when the port is not the scheme's default, as a Host header.
    std::string HostHeader() const;

    // Percent-escapes everything but RFC 3986's unreserved characters, for a value put
    // into a query string or a path segment.
    static std::string EscapeDataString(std::string_view value);
};

} // namespace Zenvar::Net
