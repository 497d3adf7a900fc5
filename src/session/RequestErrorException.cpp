/*
 * Takes the exception text from the error reply; a missing reply or message gives an empty string.
 */
#include "session/RequestErrorException.h"

#include "protocol/generated/fbs.networking_generated.h"

namespace Zenvar
{

std::string RequestErrorException::MessageOf(const ErrorResponsePtr& error)
{
    return error && error->Message() ? error->Message()->str() : std::string();
}

} // namespace Zenvar
