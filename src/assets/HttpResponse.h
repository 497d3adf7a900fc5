#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Zenvar::Http
{

// The outcome of a cache download: the HTTP status and the local file.
struct HttpResponse
{
    // The request's status; 200 when the cached file was used without a request;
    // 0 when no complete response came.
    int64_t ResponseCode = 0;
    // The cached file's path, whether or not it exists.
    std::string DataPath;

    // The file's bytes; a missing file is a file-not-found error.
    std::vector<uint8_t> ReadAllBytes() const;
    std::string ReadAllText() const;
    // The text read by the JSON reader into a T.
    template <class T> T ReadJson() const { return nlohmann::json::parse(ReadAllText()).get<T>(); }
};

} // namespace Zenvar::Http
