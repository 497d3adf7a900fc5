/*
 * Defines the closed set of property kinds and a compile-time table that pairs each kind with its
 * name. The kind is the tag that decides how a stored value is read, written and converted, and
 * the table is the EnumTraits specialization for turning kinds into text.
 */
#pragma once

#include "core/EnumTraits.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Zenvar::Serialization
{

// The kind of a serialized property and of its value.
enum class SerializedPropertyType : uint8_t
{
    // Each number is spelled out, so moving a line changes no value. A new kind takes the next
    // free number, 21.
    Null = 0,
    Int16 = 1,
    Int32 = 2,
    Int64 = 3,
    Float = 4,
    Boolean = 5,
    ObjectId = 6,
    Asset = 7,
    Vector3 = 8,
    Vector4 = 9,
    Quaternion = 10,
    String = 11,
    AssetArray = 12,
    Color = 13,
    Enum = 14,
    Double = 15,
    Class = 16,
    ClassList = 17,
    ByteEnum = 18,
    UInt8 = 19,
    ClassArray = 20,
};

} // namespace Zenvar::Serialization

namespace Zenvar
{

template <> struct EnumTraits<Serialization::SerializedPropertyType>
{
    using T = Serialization::SerializedPropertyType;
    // std::array deduces its element type and size from this list, so all pairs must have the same
    // type. The table is not derived from the enum: a new kind needs its own pair here.
    static constexpr std::array Entries{
        std::pair{T::Null, std::string_view("Null")},
        std::pair{T::Int16, std::string_view("Int16")},
        std::pair{T::Int32, std::string_view("Int32")},
        std::pair{T::Int64, std::string_view("Int64")},
        std::pair{T::Float, std::string_view("Float")},
        std::pair{T::Boolean, std::string_view("Boolean")},
        std::pair{T::ObjectId, std::string_view("ObjectId")},
        std::pair{T::Asset, std::string_view("Asset")},
        std::pair{T::Vector3, std::string_view("Vector3")},
        std::pair{T::Vector4, std::string_view("Vector4")},
        std::pair{T::Quaternion, std::string_view("Quaternion")},
        std::pair{T::String, std::string_view("String")},
        std::pair{T::AssetArray, std::string_view("AssetArray")},
        std::pair{T::Color, std::string_view("Color")},
        std::pair{T::Enum, std::string_view("Enum")},
        std::pair{T::Double, std::string_view("Double")},
        std::pair{T::Class, std::string_view("Class")},
        std::pair{T::ClassList, std::string_view("ClassList")},
        std::pair{T::ByteEnum, std::string_view("ByteEnum")},
        std::pair{T::UInt8, std::string_view("UInt8")},
        std::pair{T::ClassArray, std::string_view("ClassArray")},
    };
};

} // namespace Zenvar
