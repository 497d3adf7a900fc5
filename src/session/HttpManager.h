#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "platform/net/HttpClient.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/generated/fbs.networking.http_generated.h"
#include "session/RemoteEnvironment.h"

#include <memory>
#include <vector>

namespace Zenvar
{

// The body of a successful HTTP API reply.
class HttpResponse
{
public:
    HttpResponse(std::vector<uint8_t> body, int64_t responseCode)
        : _payload(std::move(body)), _responseCode(responseCode)
    {
    }
    const std::vector<uint8_t>& Payload() const { return _payload; }
    int64_t ResponseCode() const { return _responseCode; }
    const std::string& Error() const { return _error; }

private:
    std::vector<uint8_t> _payload;
    int64_t _responseCode;
    std::string _error;
};

// Sends the HTTP API's requests: one HTTPRequest in the body of a POST to the
// environment's HTTP address.
class HttpManager final : public Module<HttpManager>, public IModule
{
public:
    static constexpr int TimeoutMilliseconds = 60000;
    static constexpr const char* ContentType = "application/flatbuffers";

    // The builder goes back to the pool inside this call. Every failure below the
    // wire format is an HttpRequestFailedException (an AsyncCancelException).
    Task<HttpResponse> SendAsync(AsyncContext context, FlatBufferBuilderPtr fbb,
                                 fbs::networking::http::HTTPRequestContent requestContent,
                                 uint32_t requestContentOffset);
    Task<HttpResponse> SendWebRequestAsync(AsyncContext ctx, Net::HttpRequest request);

    // Rebuilds the request address when the session's environment changed.
    void UpdateEnvironment();
    const std::string& ResolvedUrl() const { return _resolvedUrl; }

    // The client behind the requests (its trusted authorities); one is made on first use.
    void SetClient(std::shared_ptr<Net::HttpClient> client) { _client = std::move(client); }

    // What the address carries: the client version (escaped) and the application id.
    static void SetClientVersion(std::string version);
    static void SetApplicationId(std::string productId);

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    std::shared_ptr<RemoteEnvironment> _environment;
    std::string _resolvedUrl;
    std::shared_ptr<Net::HttpClient> _client;
};

} // namespace Zenvar
