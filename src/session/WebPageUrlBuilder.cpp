/*
 * Builds web addresses by joining strings; nothing is escaped or validated, so callers pass parts
 * that are already fit for a URL.
 */
#include "session/WebPageUrlBuilder.h"

namespace Zenvar
{

std::string WebPageUrlBuilder::BuildUrl(const std::string& host, const std::string& path)
{
    std::string url = "https://" + host;
    if (path.empty() || path.front() != '/')
        url += "/";
    return url + path;
}

std::string WebPageUrlBuilder::BuildTokenUrl(const std::string& hostPrefix, const std::string& token)
{
    std::string host = DefaultHost;
    if (!hostPrefix.empty() && hostPrefix != "production")
        host = hostPrefix + "." + host;
    return BuildUrl(host, TokenPath) + "?token=" + token;
}

} // namespace Zenvar
