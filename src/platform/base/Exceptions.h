#pragma once

#include <exception>
#include <string>

namespace Zenvar
{

// Base of the system's own failures: carries the message as the system words it.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : _message(std::move(message)) {}
    const char* what() const noexcept override { return _message.c_str(); }
    const std::string& Message() const noexcept { return _message; }

private:
    std::string _message;
};

class InvalidOperationException : public Exception
{
public:
    explicit InvalidOperationException(std::string message) : Exception(std::move(message)) {}
};

class ObjectDisposedException : public InvalidOperationException
{
public:
    explicit ObjectDisposedException(const std::string& objectName)
        : InvalidOperationException("Cannot access a disposed object.\nObject name: '" + objectName + "'.")
    {
    }
};

class ArgumentException : public Exception
{
public:
    explicit ArgumentException(std::string message) : Exception(std::move(message)) {}
};

class ArgumentNullException : public ArgumentException
{
public:
    explicit ArgumentNullException(const std::string& paramName)
        : ArgumentException("Value cannot be null. (Parameter '" + paramName + "')")
    {
    }
};

class ArgumentOutOfRangeException : public ArgumentException
{
public:
    explicit ArgumentOutOfRangeException(std::string message) : ArgumentException(std::move(message)) {}
};

class IndexOutOfRangeException : public Exception
{
public:
    IndexOutOfRangeException() : Exception("Index was outside the bounds of the array.") {}
};

class NullReferenceException : public Exception
{
public:
    NullReferenceException() : Exception("Object reference not set to an instance of an object.") {}
    explicit NullReferenceException(std::string message) : Exception(std::move(message)) {}
};

class NotImplementedException : public Exception
{
public:
    NotImplementedException() : Exception("The method or operation is not implemented.") {}
    explicit NotImplementedException(std::string message) : Exception(std::move(message)) {}
};

class InvalidCastException : public Exception
{
public:
    explicit InvalidCastException(std::string message) : Exception(std::move(message)) {}
};

// A cancelled operation. Tasks that end with one of these end as cancelled, not faulted.
class OperationCanceledException : public Exception
{
public:
    OperationCanceledException() : Exception("The operation was canceled.") {}
    explicit OperationCanceledException(std::string message) : Exception(std::move(message)) {}
};

// What awaiting a task that ended as cancelled raises when it carries no exception of its own.
class TaskCanceledException : public OperationCanceledException
{
public:
    TaskCanceledException() : OperationCanceledException("A task was canceled.") {}
};

// The short name of an exception's run-time type, for log lines.
std::string ExceptionTypeName(const std::exception& e);

// "<Type>: <message>" for the exception log.
std::string DescribeException(std::exception_ptr e);

} // namespace Zenvar
