#pragma once

#include "platform/base/Exceptions.h"

namespace Zenvar::Engine
{

// The graphics device or a GL resource failed: no context, a shader that does not
// compile, an incomplete render target.
class GraphicsException : public Exception
{
public:
    explicit GraphicsException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar::Engine
