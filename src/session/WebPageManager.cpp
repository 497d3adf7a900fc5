/*
 * Requests a web login token over the session: the redirect URL is packed into a FlatBuffers
 * request, sent, and the coroutine resumes with the typed reply.
 */
#include "session/WebPageManager.h"

#include "protocol/generated/fbs.networking.socket.user_generated.h"
#include "session/SessionRequests.h"

namespace Zenvar
{

namespace user = fbs::networking::socket::user;

Task<> WebPageManager::LoadAsync(AsyncContext)
{
    co_return;
}

void WebPageManager::Unload() {}

Task<std::string> WebPageManager::CreateLoginToken(AsyncContext ctx, std::string redirectUrl)
{
    auto fbb = FlatBufferBuilderPool::Get();
    // The string has to be finished before the request table is started, since FlatBuffers does
    // not allow nested building.
    const auto url = fbb->CreateString(redirectUrl);
    const auto request = user::CreateCreateWebLoginTokenRequest(*fbb, url);
    auto send = Module<>::Get<Session>()
                    .SendAsync<user::CreateWebLoginTokenRequest, user::CreateWebLoginTokenResponse>(
                        ctx, std::move(fbb), request);
    const auto reply = co_await send;
    // A reply without a token yields an empty string, not an exception.
    co_return reply->Token() ? reply->Token()->str() : std::string();
}

} // namespace Zenvar
