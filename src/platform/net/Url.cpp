/*
 * Splits an absolute URL into the parts a client connects with, and builds two strings for
 * requests: the Host header value and percent-escaped text. Parsing goes left to right (scheme,
 * authority, then path and query) and throws at the first rule broken, so a caller gets either a
 * filled Url or an exception. Both parsing and the Host header rely on the same default-port
 * table, so a port equal to the scheme's default is left out of the header.
 */
#include "platform/net/Url.h"

#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Zenvar::Net
{

uint16_t Url::DefaultPort(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    return 0;
}

Url Url::Parse(std::string_view text)
{
    auto fail = [&](const char* why) -> Url
    { throw ArgumentException(std::string("Invalid URI: ") + why + "."); };
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f)
            return fail("the URI contains a space or a control character");
    auto colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return fail("the format of the URI could not be determined");
    Url url;
    url.Scheme = std::string(text.substr(0, colon));
    for (char c : url.Scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return fail("the URI scheme is not valid");
    std::transform(url.Scheme.begin(), url.Scheme.end(), url.Scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto rest = text.substr(colon + 3);
    // A query or fragment may follow the host directly, so the authority does not end at a slash
    // only.
    auto authorityEnd = rest.find_first_of("/?#");
    auto authority = rest.substr(0, authorityEnd);
    auto path = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    // The fragment is for the client alone and is not sent, so it is cut off here.
    if (auto hash = path.find('#'); hash != std::string_view::npos)
        path = path.substr(0, hash);
    // Only the authority is searched, so an '@' in the path or query is accepted.
    if (authority.find('@') != std::string_view::npos)
        return fail("user information is not accepted");

    std::string_view portText;
    if (!authority.empty() && authority.front() == '[')
    {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return fail("the hostname could not be parsed");
        url.Host = std::string(authority.substr(1, close - 1));
        url.IsIpLiteral = true;
        auto after = authority.substr(close + 1);
        if (!after.empty())
        {
            if (after.front() != ':')
                return fail("the hostname could not be parsed");
            portText = after.substr(1);
        }
    }
    else
    {
        // Without a colon the position is npos, and substr then takes the whole authority as the
        // host.
        auto portColon = authority.rfind(':');
        url.Host = std::string(authority.substr(0, portColon));
        if (portColon != std::string_view::npos)
            portText = authority.substr(portColon + 1);
        url.IsIpLiteral =
            !url.Host.empty() && std::all_of(url.Host.begin(), url.Host.end(),
                                             [](unsigned char c) { return std::isdigit(c) || c == '.'; });
    }
    if (url.Host.empty())
        return fail("the hostname could not be parsed");
    // An empty port, as in "host:", falls through to the scheme's default.
    if (!portText.empty())
    {
        unsigned port = 0;
        auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The end check refuses "80x", where from_chars stops at the x without an error.
        if (ec != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
            return fail("invalid port specified");
        url.Port = static_cast<uint16_t>(port);
    }
    else
    {
        url.Port = DefaultPort(url.Scheme);
    }
    // A bare query gets its slash here: "?a=1" becomes "/?a=1".
    url.PathAndQuery = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    return url;
}

std::string Url::HostHeader() const
{
    // Parse dropped the brackets; a colon in the host shows that they are needed again, or the
    // port could not be told apart.
    std::string host = IsIpLiteral && Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
    if (Port != DefaultPort(Scheme))
        host += ":" + std::to_string(Port);
    return host;
}

std::string Url::EscapeDataString(std::string_view value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Works byte by byte, so each byte of a UTF-8 character is escaped by itself; a space becomes
    // "%20". Unsigned bytes keep the shift below within the 16 digits.
    for (unsigned char c : value)
    {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
            c == '.' || c == '_' || c == '~')
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace Zenvar::Net
