/*
 * Checks how Url splits absolute URLs, which malformed ones it refuses with ArgumentException, and
 * how it escapes text for use in a query. The tests are tables of input and expected output, and
 * each check prints its input on failure.
 */
#include "platform/base/Exceptions.h"
#include "platform/net/Url.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Net;

namespace
{

TEST(UrlTest, PartsOfAbsoluteUrls)
{
    struct Case
    {
        const char* text;
        const char* scheme;
        const char* host;
        uint16_t port;
        const char* path;
        const char* hostHeader;
    };
    // The scheme is lowered but the host keeps its case. A missing port becomes 443 for wss and
    // https, and the host header then leaves it out. IPv6 brackets are dropped from the host and
    // put back in the header, a fragment is discarded, and a query without a path gets a leading
    // slash.
    const Case cases[] = {
        {"wss://Play.Example.com/ws?x=1&", "wss", "Play.Example.com", 443, "/ws?x=1&", "Play.Example.com"},
        {"WS://127.0.0.1:8080", "ws", "127.0.0.1", 8080, "/", "127.0.0.1:8080"},
        {"http://[::1]:9/a#frag", "http", "::1", 9, "/a", "[::1]:9"},
        {"https://h?q", "https", "h", 443, "/?q", "h"},
    };
    for (const auto& c : cases)
    {
        auto url = Url::Parse(c.text);
        EXPECT_EQ(url.Scheme, c.scheme) << c.text;
        EXPECT_EQ(url.Host, c.host) << c.text;
        EXPECT_EQ(url.Port, c.port) << c.text;
        EXPECT_EQ(url.PathAndQuery, c.path) << c.text;
        EXPECT_EQ(url.HostHeader(), c.hostHeader) << c.text;
    }
}

TEST(UrlTest, MalformedUrlsAreRefused)
{
    // Port 0 is refused, as is 70000, which is above the 16-bit maximum of 65535. Spaces and line
    // breaks would otherwise end up inside the request line.
    for (const char* text : {"", "no-scheme", "ws://", "ws://:80/", "ws://h:0/", "ws://h:70000/",
                             "ws://h:8x/", "ws://user:pw@h/", "ws://h/a b", "ws://h/\r\nX: y", "ws://[::1/"})
        EXPECT_THROW(Url::Parse(text), ArgumentException) << text;
}

TEST(UrlTest, EscapeDataStringKeepsOnlyUnreservedCharacters)
{
    // Escaping works byte by byte, so a character of two UTF-8 bytes becomes two escapes, C3 A9
    // giving %C3%A9.
    const std::pair<const char*, const char*> cases[] = {
        {"1.0.3 beta", "1.0.3%20beta"},
        {"a&b=c?d#e/f+g%", "a%26b%3Dc%3Fd%23e%2Ff%2Bg%25"},
        {"Az09-._~", "Az09-._~"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Url::EscapeDataString(in), out) << in;
}

} // namespace
