#pragma once

#include "platform/net/TlsOptions.h"
#include "platform/tasks/CancellationToken.h"
#include "platform/tasks/Task.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zenvar::Net
{

enum class HttpMethod
{
    Get,
    Post,
    Put,
};

struct HttpRequest
{
    HttpMethod Method = HttpMethod::Get;
    std::string Url; // http or https only
    std::vector<std::pair<std::string, std::string>> Headers;
    std::vector<uint8_t> Body;
    std::string ContentType; // the Content-Type of the body, when not empty
    // Measured on the current clock (Zenvar::Clock); zero: none.
    std::chrono::milliseconds Timeout{0};
};

enum class HttpError
{
    None,
    // The transfer failed: no connection, TLS refused, connection lost, bad reply.
    Network,
    // The request's time-out passed first.
    Timeout,
};

struct HttpResponse
{
    // The HTTP status; 0 when no reply came.
    int64_t Status = 0;
    std::vector<uint8_t> Body;
    HttpError Error = HttpError::None;
    std::string ErrorText;
};

// HTTP/HTTPS requests on libcurl, run by one worker thread of the client's own: a
// request never blocks its caller. TLS peers are always verified.
class HttpClient
{
public:
    explicit HttpClient(TlsOptions tls = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Completes with the reply (whatever its status) or with the failure described in
    // the response; ends as cancelled, at once, when the token is cancelled first.
    // Throws ArgumentException for a URL that is not http or https, or a header that
    // holds a line break.
    Task<HttpResponse> SendAsync(HttpRequest request, CancellationToken token = {});

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

} // namespace Zenvar::Net
