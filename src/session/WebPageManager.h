#pragma once

#include "core/IModule.h"
#include "core/Module.h"

#include <string>

namespace Zenvar
{

// Opens pages of the product's web site already signed in: it asks the server,
// over the session, for a one-time web login token tied to the page.
class WebPageManager final : public Module<WebPageManager>, public IModule
{
public:
    // The token for the redirect URL ("/" and the page's path). The send's
    // RequestErrorException and AsyncCancelException go to the caller.
    Task<std::string> CreateLoginToken(AsyncContext ctx, std::string redirectUrl);

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;
};

} // namespace Zenvar
