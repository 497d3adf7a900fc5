#pragma once

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar::Assets
{

// A script error raised by a host object; the interpreter reports it to the script
// with the message as it stands (the interpreter's own wording).
class ScriptRuntimeException : public Exception
{
public:
    explicit ScriptRuntimeException(std::string message) : Exception(std::move(message)) {}

    // A name the object does not answer.
    static ScriptRuntimeException IndexNotFound(const std::string& key)
    {
        return ScriptRuntimeException("unknown index " + key);
    }
    // A key of a kind the object does not accept; `typeName` is the interpreter's type name.
    static ScriptRuntimeException IndexType(const std::string& typeName)
    {
        return ScriptRuntimeException("attempt to index a " + typeName + " value");
    }
};

} // namespace Zenvar::Assets
