/*
 * Rewrites URLs and secrets for log lines. RedactUrl copies everything up to the '?', walks the
 * parameters between it and a following '#', and swaps out a value when IsSecretName matches its
 * name; the parameters' order, the separators and the fragment are kept.
 */
#include "session/LogRedaction.h"

#include <algorithm>
#include <cctype>

namespace Zenvar::LogRedaction
{

namespace
{
bool IsSecretName(std::string_view name)
{
    // Works on a lowercased copy. The lambda takes an unsigned char because tolower is undefined
    // for negative values other than EOF.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("token") != std::string::npos || lower.find("password") != std::string::npos;
}
} // namespace

std::string RedactUrl(std::string_view url)
{
    auto query = url.find('?');
    if (query == std::string_view::npos)
        return std::string(url);
    auto fragment = url.find('#', query);
    std::string out(url.substr(0, query + 1));
    auto params = url.substr(query + 1, fragment == std::string_view::npos ? std::string_view::npos
                                                                           : fragment - query - 1);
    size_t start = 0;
    while (start <= params.size())
    {
        auto end = params.find('&', start);
        auto pair =
            params.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        auto eq = pair.find('=');
        // For example, "?a=1&AccessToken=xyz&token" becomes "?a=1&AccessToken=<redacted>&token":
        // the last parameter has no '=' and so no value to replace.
        if (eq != std::string_view::npos && IsSecretName(pair.substr(0, eq)))
        {
            out += pair.substr(0, eq + 1);
            out += "<redacted>";
        }
        else
        {
            out += pair;
        }
        if (end == std::string_view::npos)
            break;
        out += '&';
        start = end + 1;
    }
    if (fragment != std::string_view::npos)
        out += url.substr(fragment);
    return out;
}

std::string RedactSecret(std::string_view secret)
{
    return secret.empty() ? "<none>" : "<redacted>";
}

} // namespace Zenvar::LogRedaction
