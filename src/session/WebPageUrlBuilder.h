#pragma once

#include <string>

namespace Zenvar
{

// The addresses of the product's web site: a page, and the token page that turns a
// one-time web login token into a signed-in browser session.
class WebPageUrlBuilder
{
public:
    WebPageUrlBuilder() = delete;

    // The product's web domain: an HTTPS host that serves the token page and takes
    // the environment's prefix as a sub-domain.
    static constexpr const char* DefaultHost = "zenvar.example";
    static constexpr const char* TokenPath = "account/token";

    // "https://<host>/<path>", nothing else.
    static std::string BuildUrl(const std::string& host, const std::string& path);
    // The token page on the web domain, under the prefix unless it is empty or
    // "production"; the token goes into the query as it is.
    static std::string BuildTokenUrl(const std::string& hostPrefix, const std::string& token);
};

} // namespace Zenvar
