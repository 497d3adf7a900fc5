/*
 * Builds the exceptions and the display text that the accessor templates share.
 */
#include "assets/serialization/SerializedPropertyAccessor.h"

namespace Zenvar::Serialization
{

void SerializedPropertyAccessor<>::ThrowCast(const std::type_info& from, const std::type_info& to)
{
    throw InvalidCastException("Unable to cast object of type '" + ClassInfo::ShortName(from) +
                               "' to type '" + ClassInfo::ShortName(to) + "'.");
}

// The hint is appended without a separator, so it brings its own punctuation, as in ". Use
// SerializedPropertyArrayAccessor instead", or is empty.
void SerializedPropertyAccessor<>::ThrowNotSupported(const std::string& typeName, const char* by,
                                                     const char* hint)
{
    throw NotSupportedException("Type " + typeName + " is not supported by " + by + hint);
}

std::string SerializedPropertyAccessor<>::MemberText() const
{
    // For a kind whose text is "Int32" and a member "Speed" this gives "Int32.Speed (Int32)".
    std::string kind = Enums::ToString(PropertyType());
    return kind + "." + PropertyName() + " (" + kind + ")";
}

void SerializePropertyTypeExtensions::ThrowNotImplemented(const std::string& typeName)
{
    throw NotImplementedException("Serialization of type " + typeName + " is not implemented");
}

} // namespace Zenvar::Serialization
