#pragma once

#include "assets/serialization/SerializePropertyTypeExtensions.h"
#include "core/EnumTraits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace Zenvar::Serialization
{

// The value type of an accessor (the element type for arrays and lists) as the
// serialized values need it: its identity and name and, for enumerations written
// by name, the names of its members.
struct SerializedValueType
{
    std::type_index Type = typeid(void);
    std::string Name;
    // The name of the member with that value, or none.
    std::optional<std::string> (*EnumName)(int64_t value) = nullptr;
    // The value a text names (an exact-case member name or a number), or none.
    std::optional<int64_t> (*EnumParse)(std::string_view text) = nullptr;

    template <class T> static const SerializedValueType& Of()
    {
        static const SerializedValueType s_type = Make<T>();
        return s_type;
    }

private:
    template <class T> static SerializedValueType Make()
    {
        SerializedValueType type;
        type.Type = typeid(T);
        type.Name = SerializedTypeName<T>();
        if constexpr (std::is_enum_v<T>)
        {
            constexpr auto kind = SerializePropertyTypeExtensions::KindOf<T>().Kind;
            if constexpr (kind == SerializedPropertyType::Enum || kind == SerializedPropertyType::ByteEnum)
            {
                static_assert(NamedEnum<T>, "enumerations are serialized by name: give them EnumTraits");
                type.EnumName = [](int64_t value) -> std::optional<std::string>
                {
                    auto name = Enums::GetName(static_cast<T>(value));
                    if (!name)
                        return std::nullopt;
                    return std::string(*name);
                };
                type.EnumParse = [](std::string_view text) -> std::optional<int64_t>
                {
                    auto value = Enums::TryParse<T>(text);
                    if (!value)
                        return std::nullopt;
                    return static_cast<int64_t>(*value);
                };
            }
        }
        return type;
    }
};

} // namespace Zenvar::Serialization
