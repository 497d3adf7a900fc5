#pragma once

#include <string>
#include <string_view>

namespace Zenvar
{

// Log forms of texts that may carry credentials.
namespace LogRedaction
{

// The URL with the value of every query parameter whose name holds "token" or
// "password" (any case) replaced by "<redacted>".
std::string RedactUrl(std::string_view url);

// A secret as it may appear in a log line: "<none>", or "<redacted>".
std::string RedactSecret(std::string_view secret);

} // namespace LogRedaction

} // namespace Zenvar
