#pragma once

#include "core/EnumTraits.h"
#include "core/JsonWriter.h"
#include "core/ObjectId.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Color.h"
#include "platform/engine/Gradient.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Zenvar
{

// Tolerant readers and small writers over JSON documents. A token is passed as a
// pointer: null means missing (a property that is not there), which is not the
// same as a JSON null. Readers return their default for a missing, null or
// malformed value; only the id, curve and gradient readers let errors through.
struct JsonExtensions
{
    // The typed conversion of a value token, as the JSON library converts:
    // numbers from numbers, booleans and numeric text (invariant culture); booleans
    // from numbers and "true"/"false" text; text from text, numbers and booleans;
    // enumerations from integers. Anything else (objects, arrays, null, numbers out
    // of range) converts to nothing.
    template <class T> static std::optional<T> TryConvert(const nlohmann::json& token);

    // The named property of an object, or null when missing (or when `obj` is not an object).
    static const nlohmann::json* Property(const nlohmann::json& obj, std::string_view name);

    // Readers of one token.
    static float GetFloat(const nlohmann::json* token, float defaultValue = 0);
    static uint32_t GetUInt32(const nlohmann::json* token, uint32_t defaultValue = 0);
    // Slashes become the platform's directory separator.
    static std::string GetPath(const nlohmann::json* token, std::string_view defaultPath = "");
    template <class T> static T GetValue(const nlohmann::json* token, T defaultValue)
    {
        if (token == nullptr)
            return defaultValue;
        auto value = TryConvert<T>(*token);
        return value ? std::move(*value) : std::move(defaultValue);
    }
    static std::optional<std::string> TryGetString(const nlohmann::json* token);
    static Engine::Vector3 GetVector3(const nlohmann::json* token, Engine::Vector3 defaultValue);
    static Engine::Vector3 GetVector3(const nlohmann::json* token)
    {
        return GetVector3(token, Engine::Vector3());
    }
    static Engine::Vector4 GetVector4(const nlohmann::json* token, Engine::Vector4 defaultValue);
    static Engine::Vector4 GetVector4(const nlohmann::json* token)
    {
        return GetVector4(token, Engine::Vector4());
    }
    static Engine::Quaternion GetQuaternion(const nlohmann::json* token, Engine::Quaternion defaultValue);
    static Engine::Quaternion GetQuaternion(const nlohmann::json* token)
    {
        return GetQuaternion(token, Engine::Quaternion::Identity());
    }
    // "#" is put in front when missing; then #RGB, #RGBA, #RRGGBB or #RRGGBBAA.
    static Engine::Color GetColor(const nlohmann::json* token, Engine::Color defaultValue);
    static Engine::Color GetColor(const nlohmann::json* token)
    {
        return GetColor(token, Engine::Color::White());
    }
    // The token's text through ObjectId's text constructor. A missing token fails
    // with an argument-null error, a token that is not text-like with an argument error.
    static ObjectId GetObjectId(const nlohmann::json* token);
    // GetObjectId; the id when it is not the empty id.
    static std::optional<ObjectId> TryGetObjectId(const nlohmann::json* token);
    // None when missing or not an array; every element must be an object (else an
    // invalid-operation error).
    static std::optional<Engine::AnimationCurve> GetAnimationCurve(const nlohmann::json* token);
    // None when missing or not an object; every key must be an object.
    static std::optional<Engine::Gradient> GetGradient(const nlohmann::json* token);

    // Readers of a named property of an object.
    // False when the property is missing; `defaultValue` when it does not convert.
    static bool GetBool(const nlohmann::json& obj, std::string_view name, bool defaultValue = false);
    static uint32_t GetUInt32(const nlohmann::json& obj, std::string_view name, uint32_t defaultValue = 0);
    static std::string GetPath(const nlohmann::json& obj, std::string_view name,
                               std::string_view defaultPath = "");
    template <class T> static T GetValue(const nlohmann::json& obj, std::string_view name, T defaultValue)
    {
        return GetValue<T>(Property(obj, name), std::move(defaultValue));
    }
    static std::optional<std::string> TryGetString(const nlohmann::json& obj, std::string_view name);
    static Engine::Vector3 GetVector3(const nlohmann::json& obj, std::string_view name,
                                      Engine::Vector3 defaultValue);
    static Engine::Vector3 GetVector3(const nlohmann::json& obj, std::string_view name)
    {
        return GetVector3(obj, name, Engine::Vector3());
    }
    static Engine::Color GetColor(const nlohmann::json& obj, std::string_view name,
                                  Engine::Color defaultValue);
    static Engine::Color GetColor(const nlohmann::json& obj, std::string_view name)
    {
        return GetColor(obj, name, Engine::Color::White());
    }
    // The property's text as an exact-case name of E or a number in text.
    template <NamedEnum E>
    static std::optional<E> TryGetEnum(const nlohmann::json& obj, std::string_view name)
    {
        auto text = TryGetString(obj, name);
        if (!text)
            return std::nullopt;
        return Enums::TryParse<E>(*text);
    }
    template <NamedEnum E>
    static E GetEnumValue(const nlohmann::json& obj, std::string_view name, E defaultValue)
    {
        auto value = TryGetEnum<E>(obj, name);
        return value ? *value : defaultValue;
    }

    // Writers.
    // Writes the property only when the value is neither missing nor empty.
    static void WriteProperty(JsonWriter& writer, std::string_view name,
                              std::optional<std::string_view> value);
    static void WriterStartArrayProperty(JsonWriter& writer, std::string_view name);
    static nlohmann::json SerializeToJson(Engine::Vector3 value);
    static nlohmann::json SerializeToJson(Engine::Vector4 value);
    static nlohmann::json SerializeToJson(const Engine::Quaternion& value);
    // "#RRGGBB": alpha is not written.
    static nlohmann::json SerializeToJson(const Engine::Color& value);
    static nlohmann::json SerializeToJson(const Engine::AnimationCurve& value);

private:
    static std::optional<double> ToDouble(const nlohmann::json& token);
    static std::optional<long double> ToInteger(const nlohmann::json& token);
    static std::optional<bool> ToBool(const nlohmann::json& token);
    static std::optional<std::string> ToText(const nlohmann::json& token);
};

template <> struct EnumTraits<Engine::WeightedMode>
{
    static constexpr std::array Entries{std::pair{Engine::WeightedMode::None, std::string_view("None")},
                                        std::pair{Engine::WeightedMode::In, std::string_view("In")},
                                        std::pair{Engine::WeightedMode::Out, std::string_view("Out")},
                                        std::pair{Engine::WeightedMode::Both, std::string_view("Both")}};
};

template <class T> std::optional<T> JsonExtensions::TryConvert(const nlohmann::json& token)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        return ToBool(token);
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        auto d = ToDouble(token);
        if (!d)
            return std::nullopt;
        // Out of the type's range gives infinity, as the platform converts.
        if (std::isfinite(*d) && std::fabs(*d) > static_cast<double>(std::numeric_limits<T>::max()))
            return *d > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
        return static_cast<T>(*d);
    }
    else if constexpr (std::is_integral_v<T>)
    {
        auto v = ToInteger(token);
        if (!v || *v < static_cast<long double>(std::numeric_limits<T>::min()) ||
            *v > static_cast<long double>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(*v);
    }
    else if constexpr (std::is_enum_v<T>)
    {
        if (!token.is_number_integer())
            return std::nullopt;
        auto v = TryConvert<std::underlying_type_t<T>>(token);
        if (!v)
            return std::nullopt;
        return static_cast<T>(*v);
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        return ToText(token);
    }
    else
    {
        static_assert(sizeof(T) == 0, "no JSON conversion to this type");
    }
}

} // namespace Zenvar
