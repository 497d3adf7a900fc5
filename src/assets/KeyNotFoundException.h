#pragma once

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar
{

// A lookup by a key that the collection does not hold.
class KeyNotFoundException : public Exception
{
public:
    KeyNotFoundException() : Exception("The given key was not present in the dictionary.") {}
    explicit KeyNotFoundException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar
