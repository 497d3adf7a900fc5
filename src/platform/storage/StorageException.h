#pragma once

#include "platform/base/Exceptions.h"

namespace Zenvar::Storage
{

// A failure of the device's persistent storage: the file cannot be opened, a write
// could not be made durable, the secret key cannot be read or made.
class StorageException : public Exception
{
public:
    explicit StorageException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar::Storage
