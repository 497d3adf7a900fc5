/*
 * Turns a request's content into a POST and the reply into either a body or an exception.
 * SendAsync refreshes the cached address, wraps the content in an HTTPRequest, gives up the
 * builder and passes the web request to SendWebRequestAsync, which sends it and judges the reply.
 * The client version and application id are process-wide values behind their own mutex; the
 * address takes them in when it is built, so they are to be set before the first request.
 */
#include "session/HttpManager.h"

#include "platform/engine/Debug.h"
#include "platform/net/Url.h"
#include "platform/tasks/Tasks.h"
#include "session/HttpRequestFailedException.h"
#include "session/LogRedaction.h"
#include "session/Settings.h"

#include <mutex>

namespace Zenvar
{

namespace
{
std::mutex s_identityMutex;
std::string s_clientVersion = "0.0.0";
std::string s_applicationId = "zenvar";
constexpr uint32_t ApiVersion = 100;

// Returns copies made under one lock, so the caller can use the pair after the mutex is released.
std::pair<std::string, std::string> Identity()
{
    std::lock_guard lock(s_identityMutex);
    return {s_clientVersion, s_applicationId};
}
} // namespace

void HttpManager::SetClientVersion(std::string version)
{
    std::lock_guard lock(s_identityMutex);
    s_clientVersion = std::move(version);
}

void HttpManager::SetApplicationId(std::string productId)
{
    std::lock_guard lock(s_identityMutex);
    s_applicationId = std::move(productId);
}

Task<> HttpManager::LoadAsync(AsyncContext)
{
    _environment.reset();
    _resolvedUrl.clear();
    return Tasks::CompletedTask();
}

void HttpManager::Unload()
{
    _environment.reset();
    _resolvedUrl.clear();
}

void HttpManager::UpdateEnvironment()
{
    auto current = RemoteEnvironment::Current();
    // Environments are compared by pointer, not by content. Holding the shared pointer keeps the
    // old object alive, so a new environment cannot turn up at the same address and pass for the
    // old one.
    if (current == _environment && !_resolvedUrl.empty())
        return;
    _environment = current;
    if (!current)
    {
        _resolvedUrl.clear();
        return;
    }
    auto [version, appId] = Identity();
    // Every value is escaped for the query, not only the version.
    _resolvedUrl = current->HttpUrl() + "?version=" + Net::Url::EscapeDataString(version) +
                   "&apiVersion=" + std::to_string(ApiVersion) +
                   "&appId=" + Net::Url::EscapeDataString(appId) + "&installSource=release";
}

Task<HttpResponse> HttpManager::SendAsync(AsyncContext context, FlatBufferBuilderPtr fbb,
                                          fbs::networking::http::HTTPRequestContent requestContent,
                                          uint32_t requestContentOffset)
{
    UpdateEnvironment();
    // FlatBuffers does not allow a string to be created while a table is under construction, so
    // the version and the token are written before CreateHTTPRequest starts the table.
    auto version = fbb->CreateString(Identity().first);
    auto token = Settings::LoginSessionToken();
    flatbuffers::Offset<flatbuffers::String> tokenOffset;
    // Without a token the offset stays zero, and the field is then left out of the table instead
    // of being sent as an empty text.
    if (!token.empty())
        tokenOffset = fbb->CreateString(token);
    auto request = fbs::networking::http::CreateHTTPRequest(
        *fbb, requestContent, flatbuffers::Offset<void>(requestContentOffset), version, tokenOffset);
    fbb->Finish(request);
    auto bytes = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(fbb));

    Net::HttpRequest web;
    web.Method = Net::HttpMethod::Post;
    web.Url = _resolvedUrl;
    web.Body = std::move(bytes);
    web.ContentType = ContentType;
    web.Timeout = std::chrono::milliseconds(TimeoutMilliseconds);
    co_return co_await SendWebRequestAsync(context, std::move(web));
}

Task<HttpResponse> HttpManager::SendWebRequestAsync(AsyncContext ctx, Net::HttpRequest request)
{
    if (!_client)
        _client = std::make_shared<Net::HttpClient>();
    // The local shared pointer keeps this client alive across the suspension, even if SetClient
    // replaces the member meanwhile.
    auto client = _client;
    // Taken now because the request, with its address, is moved away before a failure can be
    // logged.
    auto url = LogRedaction::RedactUrl(request.Url);
    Net::HttpResponse response;
    try
    {
        response = co_await client->SendAsync(std::move(request), ctx.GetCancellationToken());
    }
    catch (const OperationCanceledException&)
    {
        // A cancelled request leaves as a plain AsyncCancelException, without a status and without
        // the warning logged below.
        throw AsyncCancelException();
    }
    // Only a 200 with a body is a success: a 204, or a 200 with nothing in it, goes on to the
    // failure path.
    if (response.Status == 200 && response.Error == Net::HttpError::None && !response.Body.empty())
        co_return HttpResponse(std::move(response.Body), response.Status);
    std::string text = response.Error == Net::HttpError::None
                           ? (response.Body.empty() ? "empty response body" : "unexpected status")
                           : response.ErrorText;
    // Logged here once, with the address's credentials redacted.
    Engine::Debug::LogWarning("HttpManager: request to " + url + " failed, status " +
                              std::to_string(response.Status) + ": " + text);
    throw HttpRequestFailedException(response.Status, text);
}

} // namespace Zenvar
