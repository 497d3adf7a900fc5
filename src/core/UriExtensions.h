#pragma once

#include <string>
#include <string_view>

namespace Zenvar
{

struct UriExtensions
{
    // The address with `query` appended to its query string ("&" after an existing
    // query, "?" otherwise), before any fragment. `query` is used as given.
    static std::string AddQuery(std::string_view uri, std::string_view query)
    {
        size_t hash = uri.find('#');
        std::string_view fragment = hash == std::string_view::npos ? std::string_view() : uri.substr(hash);
        std::string_view head = uri.substr(0, hash == std::string_view::npos ? uri.size() : hash);
        size_t question = head.find('?');
        std::string out(head);
        if (question != std::string_view::npos && question + 1 < head.size())
            out.push_back('&');
        else if (question == std::string_view::npos)
            out.push_back('?');
        out.append(query);
        out.append(fragment);
        return out;
    }
};

} // namespace Zenvar
