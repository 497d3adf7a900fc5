#pragma once

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar
{

// Failures of the core kit's own helpers, beside the platform's base exceptions.

class NotSupportedException : public Exception
{
public:
    NotSupportedException() : Exception("Specified method is not supported.") {}
    explicit NotSupportedException(std::string message) : Exception(std::move(message)) {}
};

// A text that is not in the form an operation requires.
class FormatException : public Exception
{
public:
    explicit FormatException(std::string message) : Exception(std::move(message)) {}
};

class IOException : public Exception
{
public:
    explicit IOException(std::string message) : Exception(std::move(message)) {}
};

// A read that needs more bytes than the stream still holds.
class EndOfStreamException : public IOException
{
public:
    EndOfStreamException() : IOException("Unable to read beyond the end of the stream.") {}
};

// Compressed or encoded data that does not decode.
class InvalidDataException : public Exception
{
public:
    explicit InvalidDataException(std::string message) : Exception(std::move(message)) {}
};

// The platform's wording of argument errors that name their parameter.
inline std::string WithParameter(const std::string& message, const std::string& paramName)
{
    return message + " (Parameter '" + paramName + "')";
}

} // namespace Zenvar
