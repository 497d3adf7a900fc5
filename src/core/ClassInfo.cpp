/*
 * Turns compiler type names into dotted, readable ones: the name is demangled, "::" becomes a dot,
 * and the short form drops the namespace part of that result.
 */
#include "core/ClassInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Zenvar
{

namespace
{
std::string Demangle(const char* mangled)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; on failure the
    // mangled name is used as it is.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}
} // namespace

std::string ClassInfo::TypeName(const std::type_info& type) { return TypeName(std::type_index(type)); }

std::string ClassInfo::TypeName(std::type_index type)
{
    std::string name = Demangle(type.name());
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i)
    {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
        {
            out += '.';
            ++i;
        }
        else
        {
            out += name[i];
        }
    }
    return out;
}

std::string ClassInfo::ShortName(const std::type_info& type)
{
    std::string name = TypeName(type);
    // The dot search starts at '<' so that dots inside template arguments don't count: "A.B<C.D>"
    // gives "B<C.D>".
    auto template_start = name.find('<');
    auto dot = name.rfind('.', template_start == std::string::npos ? std::string::npos : template_start);
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

} // namespace Zenvar
