#pragma once

#include "platform/base/Exceptions.h"
#include "protocol/SchemaTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace Zenvar
{

// The server answered a request with an error reply. The message is the reply's
// Message; the reply itself, with its flags (logout, maintenance, forced update,
// PIN required, …), travels with the exception.
class RequestErrorException : public Exception
{
public:
    using ErrorResponsePtr = std::shared_ptr<const fbs::networking::ErrorResponse>;

    // `requestType` is the request table's type, or the ServerMessage envelope's
    // type for an error reply that answered no request.
    RequestErrorException(std::type_index requestType, ErrorResponsePtr error)
        : Exception(MessageOf(error)), _requestType(requestType), _errorResponse(std::move(error))
    {
    }

    template <class TRequest> static RequestErrorException For(ErrorResponsePtr error)
    {
        return RequestErrorException(typeid(TRequest), std::move(error));
    }

    std::type_index RequestType() const noexcept { return _requestType; }
    const std::optional<ErrorResponsePtr>& ErrorResponse() const noexcept { return _errorResponse; }

private:
    static std::string MessageOf(const ErrorResponsePtr& error);

    std::type_index _requestType;
    std::optional<ErrorResponsePtr> _errorResponse;
};

} // namespace Zenvar
