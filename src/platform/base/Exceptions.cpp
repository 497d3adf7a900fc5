/*
 * Turns exceptions into short text for logs, the type name going before the message.
 */
#include "platform/base/Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Zenvar
{

std::string ExceptionTypeName(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Keeps what follows the last scope mark: "Zenvar::ArgumentException" becomes
    // "ArgumentException".
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

std::string DescribeException(std::exception_ptr e)
{
    if (!e)
        return "(no exception)";
    try
    {
        // An exception_ptr gives no direct access to its object, so it is rethrown and caught by
        // type.
        std::rethrow_exception(e);
    }
    catch (const std::exception& ex)
    {
        return ExceptionTypeName(ex) + ": " + ex.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}

} // namespace Zenvar
