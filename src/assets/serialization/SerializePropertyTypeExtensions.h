/*
 * Maps a C++ member type to its serialized property kind at compile time. The traits take
 * containers and shared pointers apart, KindOf sorts out scalars, enums and strings, and
 * ObjectKindOf handles containers, engine structures and pointers. A type that fits no rule yields
 * an unsupported result instead of a compile error, and that result travels up through nested
 * containers. Only GetSerializedPropertyType turns it into an exception, when it is called.
 */
#pragma once

#include "assets/Asset.h"
#include "assets/serialization/ISerializable.h"
#include "assets/serialization/SerializedPropertyType.h"
#include "core/ClassInfo.h"
#include "core/ObjectId.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Zenvar::Serialization
{

// Member types as serialization sees them: an array is a std::vector, a list a
// std::list, an asset or a nested serializable object a std::shared_ptr of its class.
template <class T> struct ArrayTraits : std::false_type
{
};
template <class E, class A> struct ArrayTraits<std::vector<E, A>> : std::true_type
{
    using Element = E;
};

template <class T> struct ListTraits : std::false_type
{
};
template <class E, class A> struct ListTraits<std::list<E, A>> : std::true_type
{
    using Element = E;
};

template <class T> struct PointerTraits : std::false_type
{
};
template <class C> struct PointerTraits<std::shared_ptr<C>> : std::true_type
{
    using Class = C;
};

// True for a shared pointer to Asset or to a class derived from it. The test is nested because
// Class exists only in the matching specialization; joining both conditions with && would not
// compile for other types.
template <class T> constexpr bool IsAssetPointer()
{
    if constexpr (PointerTraits<T>::value)
        return std::is_base_of_v<Assets::Asset, typename PointerTraits<T>::Class>;
    else
        return false;
}

template <class T> constexpr bool IsSerializablePointer()
{
    if constexpr (PointerTraits<T>::value)
        return std::is_base_of_v<ISerializable, typename PointerTraits<T>::Class>;
    else
        return false;
}

// The full name of a type as errors write it ("float", "Zenvar.Engine.Vector3",
// "Fixture.ScriptProperty[]").
template <class T> std::string SerializedTypeName()
{
    // Containers are named from the inside out by recursion: a vector of lists of float becomes
    // "List<float>[]".
    if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (ArrayTraits<T>::value)
        return SerializedTypeName<typename ArrayTraits<T>::Element>() + "[]";
    else if constexpr (ListTraits<T>::value)
        return "List<" + SerializedTypeName<typename ListTraits<T>::Element>() + ">";
    else if constexpr (PointerTraits<T>::value)
        return ClassInfo::TypeName(typeid(typename PointerTraits<T>::Class));
    else
        return ClassInfo::TypeName(typeid(T));
}

// The kind of a member type, decided at compile time; a type without a kind keeps
// the name of the type to blame.
struct SerializedKind
{
    SerializedPropertyType Kind = SerializedPropertyType::Null;
    bool Supported = true;
    // Set only when Supported is false. A function pointer keeps the structure usable in constant
    // expressions, and the name string is built only when an error needs it.
    std::string (*Unsupported)() = nullptr;

    constexpr bool IsSupported() const { return Supported; }
};

struct SerializePropertyTypeExtensions
{
    template <class T> static constexpr SerializedKind KindOf()
    {
        using P = SerializedPropertyType;
        // Order matters: bool is also an arithmetic type, so it must be matched before the
        // arithmetic rule further down, which rejects what the exact matches left over, such as
        // double or unsigned int.
        if constexpr (std::is_same_v<T, bool>)
            return {P::Boolean};
        else if constexpr (std::is_enum_v<T>)
        {
            using U = std::underlying_type_t<T>;
            // An enum is sorted by its underlying type. Those over uint8_t and int32_t have kinds
            // of their own, while 16-bit and 64-bit ones share the kind of the plain integer.
            if constexpr (std::is_same_v<U, uint8_t>)
                return {P::ByteEnum};
            else if constexpr (std::is_same_v<U, int16_t>)
                return {P::Int16};
            else if constexpr (std::is_same_v<U, int32_t>)
                return {P::Enum};
            else if constexpr (std::is_same_v<U, int64_t> || std::is_same_v<U, long long>)
                return {P::Int64};
            else
                return Unsupported<T>();
        }
        else if constexpr (std::is_same_v<T, unsigned char>)
            return {P::UInt8};
        else if constexpr (std::is_same_v<T, short>)
            return {P::Int16};
        else if constexpr (std::is_same_v<T, int>)
            return {P::Int32};
        else if constexpr (std::is_same_v<T, long> || std::is_same_v<T, long long>)
            return {P::Int64};
        else if constexpr (std::is_same_v<T, float>)
            return {P::Float};
        else if constexpr (std::is_arithmetic_v<T>)
            return Unsupported<T>();
        else if constexpr (std::is_same_v<T, std::string>)
            return {P::String};
        else
            return ObjectKindOf<T>();
    }

    // The class and structure rules, in their order.
    template <class T> static constexpr SerializedKind ObjectKindOf()
    {
        using P = SerializedPropertyType;
        if constexpr (ArrayTraits<T>::value)
        {
            using E = typename ArrayTraits<T>::Element;
            // Tested before the general element rule, which would otherwise see the kind Asset and
            // reject the array.
            if constexpr (IsAssetPointer<E>())
                return {P::AssetArray};
            else
            {
                // An element without a kind is passed on as it is, so the error blames the
                // innermost culprit: a vector of double names the double, while a vector of float,
                // whose element is supported but not a class, names the array "float[]".
                constexpr SerializedKind element = KindOf<E>();
                if constexpr (!element.IsSupported())
                    return element;
                else if constexpr (element.Kind == P::Class)
                    return {P::ClassArray};
                else
                    return Unsupported<T>();
            }
        }
        else if constexpr (ListTraits<T>::value)
        {
            // Lists take nested serializable objects only. A class that is both an asset and
            // serializable counts as an asset here, as it does in the pointer rules below, where
            // the asset test comes first.
            if constexpr (IsSerializablePointer<typename ListTraits<T>::Element>() &&
                          !IsAssetPointer<typename ListTraits<T>::Element>())
                return {P::ClassList};
            else
                return Unsupported<T>();
        }
        else if constexpr (std::is_same_v<T, ObjectId>)
            return {P::ObjectId};
        else if constexpr (std::is_same_v<T, Engine::Vector3>)
            return {P::Vector3};
        else if constexpr (std::is_same_v<T, Engine::Vector4>)
            return {P::Vector4};
        else if constexpr (std::is_same_v<T, Engine::Quaternion>)
            return {P::Quaternion};
        else if constexpr (std::is_same_v<T, Engine::Color>)
            return {P::Color};
        else if constexpr (IsAssetPointer<T>())
            return {P::Asset};
        else if constexpr (IsSerializablePointer<T>())
            return {P::Class};
        else
            return Unsupported<T>();
    }

    // The kind of T; a type without one fails with "Serialization of type {0} is not implemented".
    template <class T> static SerializedPropertyType GetSerializedPropertyType()
    {
        // The kind is a constant, so the throwing call is compiled in only for types without a
        // kind.
        constexpr SerializedKind kind = KindOf<T>();
        if constexpr (!kind.IsSupported())
            ThrowNotImplemented(kind.Unsupported());
        return kind.Kind;
    }

    [[noreturn]] static void ThrowNotImplemented(const std::string& typeName);

private:
    template <class T> static constexpr SerializedKind Unsupported()
    {
        // Null is just a filler here, so callers must look at Supported before they use Kind.
        return {SerializedPropertyType::Null, false, &SerializedTypeName<T>};
    }
};

} // namespace Zenvar::Serialization
