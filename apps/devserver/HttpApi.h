#pragma once

#include "AccountStore.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Zenvar::Dev
{

// The HTTP API of the local server: one HTTPRequest body in, one HTTPResponse body
// out. Login by password and by device id, account creation, name checks and
// logout; every other request, and a body that is not a valid request, gets the
// server's error reply.
class HttpApi
{
public:
    using LogFunction = std::function<void(const std::string&)>;

    HttpApi(AccountStore& accounts, LogFunction log) : _accounts(accounts), _log(std::move(log)) {}

    std::vector<uint8_t> Handle(std::span<const uint8_t> body);

private:
    AccountStore& _accounts;
    LogFunction _log;
};

} // namespace Zenvar::Dev
