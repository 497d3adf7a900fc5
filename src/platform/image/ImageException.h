#pragma once

#include "platform/base/Exceptions.h"

namespace Zenvar::Imaging
{

// A picture that cannot be read or written: unknown or corrupt data, a truncated
// file, or declared dimensions beyond the caps.
class ImageException : public Exception
{
public:
    explicit ImageException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar::Imaging
