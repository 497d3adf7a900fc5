/*
 * Builds the messages and throws the exceptions for failed FastMember bindings; being ordinary
 * functions, they are shared by all instantiations of the template.
 */
#include "core/FastMember.h"

namespace Zenvar::Detail
{

void ThrowMemberNotFound(const std::string& typeName, std::string_view memberName)
{
    throw InvalidOperationException("The type `" + typeName +
                                    "` does not contain a property or field named `" +
                                    std::string(memberName) + "` that matches the binding flags.");
}

void ThrowAccessorMissing(bool getter, const std::string& memberName)
{
    // The flag picks the accessor named in the message, so a property without a setter reports
    // "SetValue method missing for" and its name.
    throw InvalidOperationException(std::string(getter ? "GetValue" : "SetValue") + " method missing for " +
                                    memberName);
}

void ThrowMemberTypeMismatch(const std::string& typeName, const MemberInfo& member,
                             const std::string& valueTypeName)
{
    // Names both the member's declared type and the requested one, since binding needs them to
    // match exactly.
    throw InvalidCastException("The member `" + member.Name + "` of `" + typeName + "` is of type " +
                               ClassInfo::TypeName(member.ValueType) + ", not " + valueTypeName + ".");
}

} // namespace Zenvar::Detail
