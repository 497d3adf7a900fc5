/*
 * Reads engine values, ids, paths and plain values out of JSON tokens and writes some of them
 * back. The readers by name look the token up with Property and pass the pointer, which may be
 * null, to the reader of one token. Scalars then go through GetValue and TryConvert to the private
 * To... conversions, where an empty optional means "does not convert" and makes the reader fall
 * back to its default. The SerializeToJson overloads use the element order and key names that the
 * matching readers expect, so the two sides have to change together. No state is kept between
 * calls.
 */
#include "core/JsonExtensions.h"

#include "core/CoreExceptions.h"
#include "platform/engine/ColorUtility.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace Zenvar
{

using nlohmann::json;

namespace
{

// Strips ASCII white space by narrowing the view, without a copy, so the result is valid only as
// long as the caller's text. Blank text becomes an empty view.
std::string_view Trim(std::string_view s)
{
    auto space = [](char c)
    { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, so the result does not depend on the process locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The shortest text that reads back as the same double, in the platform's form:
// scientific ("1E+15", "1E-05") when the exponent is 15 or more or below -5.
std::string FormatDouble(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to zero as well, so it is written without its sign.
    if (value == 0)
        return "0";
    char buffer[64];
    // The shortest scientific form of a double has at most 24 characters, so the buffer cannot run
    // out and ec needs no check.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<size_t>(end - buffer));
    bool negative = sci.front() == '-';
    if (negative)
        sci.remove_prefix(1);
    size_t e = sci.find('e');
    // The number is taken apart into its significant digits and a decimal exponent, then laid out
    // again below: 1234.5 arrives as 1.2345e+03 and becomes the digits 12345 with exponent 3.
    std::string digits;
    for (char c : sci.substr(0, e))
    {
        if (c != '.')
            digits.push_back(c);
    }
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -5)
    {
        out.push_back(digits[0]);
        if (digits.size() > 1)
        {
            out.push_back('.');
            out.append(digits, 1);
        }
        char exp[16];
        std::snprintf(exp, sizeof(exp), "E%c%02d", exponent < 0 ? '-' : '+',
                      exponent < 0 ? -exponent : exponent);
        out.append(exp);
    }
    else if (exponent < 0)
    {
        // 0.0015 has the digits 15 and exponent -3, so two zeros go between the point and the
        // digits.
        out.append("0.");
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits);
    }
    else
    {
        // With exponent 3 there are four integer digits: 12345 is split into 1234.5, while the
        // single digit 2 is padded with zeros to 2000.
        auto intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits)
        {
            out.append(digits);
            out.append(intDigits - digits.size(), '0');
        }
        else
        {
            out.append(digits, 0, intDigits);
            out.push_back('.');
            out.append(digits, intDigits);
        }
    }
    return out;
}

std::optional<double> ParseDouble(std::string_view text)
{
    // std::from_chars accepts neither leading white space nor a plus sign, so both are removed
    // first.
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number, so "12px" gives nothing. This test can come before the
    // range test because from_chars moves end past a well-formed number even when its value does
    // not fit.
    if (end != text.data() + text.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
    {
        // Beyond the double's range: an infinity, or zero for a tiny magnitude.
        bool negative = text.front() == '-';
        auto e = text.find_first_of("eE");
        // from_chars reports overflow and underflow with the same error and leaves value
        // unchanged, so the sign of the exponent tells them apart: 1e400 gives infinity and 1e-400
        // gives zero.
        bool tiny = e != std::string_view::npos && text.find('-', e) != std::string_view::npos;
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

// Shared by the vector and quaternion readers. ok tells a real result from the default, which
// GetQuaternion needs because its own default has another type. Once the array has four elements,
// one that does not convert counts as 0 and does not bring back the default.
Engine::Vector4 ReadFour(const json* token, Engine::Vector4 defaultValue, bool& ok)
{
    ok = false;
    if (token == nullptr || !token->is_array() || token->size() != 4)
        return defaultValue;
    ok = true;
    return {JsonExtensions::GetFloat(&(*token)[0], 0), JsonExtensions::GetFloat(&(*token)[1], 0),
            JsonExtensions::GetFloat(&(*token)[2], 0), JsonExtensions::GetFloat(&(*token)[3], 0)};
}

// Property returns null for anything that is not an object, which would turn a malformed key into
// one full of defaults. This check makes such a key an error instead.
const json& RequireObject(const json& element)
{
    if (!element.is_object())
        throw InvalidOperationException(std::string("Cannot access child value on a JSON ") +
                                        element.type_name() + ".");
    return element;
}

} // namespace

// Integers beyond 2^53 may be rounded to the nearest double. Objects, arrays and null give
// nothing.
std::optional<double> JsonExtensions::ToDouble(const json& token)
{
    switch (token.type())
    {
    case json::value_t::number_integer:
        return static_cast<double>(token.get<int64_t>());
    // The JSON library's parser stores non-negative integers as unsigned and negative ones as
    // signed, so both cases are needed. Reading through int64_t here would spoil values above
    // INT64_MAX.
    case json::value_t::number_unsigned:
        return static_cast<double>(token.get<uint64_t>());
    case json::value_t::number_float:
        return token.get<double>();
    case json::value_t::boolean:
        return token.get<bool>() ? 1.0 : 0.0;
    case json::value_t::string:
        return ParseDouble(token.get_ref<const std::string&>());
    default:
        return std::nullopt;
    }
}

// Long double spans both the signed and the unsigned 64-bit range, so one result type serves every
// integer type; TryConvert then compares it with the limits of the type asked for.
std::optional<long double> JsonExtensions::ToInteger(const json& token)
{
    switch (token.type())
    {
    case json::value_t::number_integer:
        return static_cast<long double>(token.get<int64_t>());
    case json::value_t::number_unsigned:
        return static_cast<long double>(token.get<uint64_t>());
    case json::value_t::number_float:
    {
        // Whole numbers from reals round half to even, as the platform converts.
        double d = token.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return static_cast<long double>(std::nearbyint(d));
    }
    case json::value_t::boolean:
        return token.get<bool>() ? 1.0L : 0.0L;
    case json::value_t::string:
    {
        std::string_view text = Trim(token.get_ref<const std::string&>());
        // The sign is taken off by hand because from_chars for an unsigned type rejects it.
        // Parsing the magnitude as unsigned lets text cover the full uint64_t range.
        bool negative = false;
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        uint64_t magnitude = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
        // Text has to be a plain whole number: "1.5", a lone sign and a magnitude above the
        // uint64_t range all give nothing, although the JSON number 1.5 converts.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        auto v = static_cast<long double>(magnitude);
        return negative ? -v : v;
    }
    default:
        return std::nullopt;
    }
}

// Any number other than zero is true. Text is matched against the two words alone, so the text "1"
// gives nothing while the number 1 gives true.
std::optional<bool> JsonExtensions::ToBool(const json& token)
{
    switch (token.type())
    {
    case json::value_t::boolean:
        return token.get<bool>();
    case json::value_t::number_integer:
        return token.get<int64_t>() != 0;
    case json::value_t::number_unsigned:
        return token.get<uint64_t>() != 0;
    case json::value_t::number_float:
        return token.get<double>() != 0;
    case json::value_t::string:
    {
        std::string_view text = Trim(token.get_ref<const std::string&>());
        if (EqualsIgnoreCase(text, "true"))
            return true;
        if (EqualsIgnoreCase(text, "false"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// JSON null gives nothing, so readers built on this treat it like a missing value. Booleans are
// written with a capital, which ToBool reads back because it ignores case.
std::optional<std::string> JsonExtensions::ToText(const json& token)
{
    switch (token.type())
    {
    case json::value_t::string:
        return token.get<std::string>();
    case json::value_t::number_integer:
        return std::to_string(token.get<int64_t>());
    case json::value_t::number_unsigned:
        return std::to_string(token.get<uint64_t>());
    case json::value_t::number_float:
        return FormatDouble(token.get<double>());
    case json::value_t::boolean:
        return std::string(token.get<bool>() ? "True" : "False");
    default:
        return std::nullopt;
    }
}

// The result points into obj, so it must not be used after that document is changed or destroyed.
const json* JsonExtensions::Property(const json& obj, std::string_view name)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}

// A number too large for a float comes back as infinity and not as the default; numeric text such
// as "1.5" is accepted.
float JsonExtensions::GetFloat(const json* token, float defaultValue)
{
    return GetValue<float>(token, defaultValue);
}

// Negative values and values above 4294967295 give the default and do not wrap around.
uint32_t JsonExtensions::GetUInt32(const json* token, uint32_t defaultValue)
{
    return GetValue<uint32_t>(token, defaultValue);
}

std::string JsonExtensions::GetPath(const json* token, std::string_view defaultPath)
{
    auto text = token ? ToText(*token) : std::nullopt;
    // The default is returned as it is, without the change of separators made below.
    if (!text)
        return std::string(defaultPath);
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    for (char& c : *text)
    {
        if (c == '/')
            c = separator;
    }
    return *text;
}

// An empty JSON string is a value and comes back as empty text, not as nothing.
std::optional<std::string> JsonExtensions::TryGetString(const json* token)
{
    if (token == nullptr)
        return std::nullopt;
    return ToText(*token);
}

// The default applies to the array as a whole, which must have exactly three elements. An element
// that does not convert becomes 0: [1, null, 3] gives (1, 0, 3).
Engine::Vector3 JsonExtensions::GetVector3(const json* token, Engine::Vector3 defaultValue)
{
    if (token == nullptr || !token->is_array() || token->size() != 3)
        return defaultValue;
    return {GetFloat(&(*token)[0], 0), GetFloat(&(*token)[1], 0), GetFloat(&(*token)[2], 0)};
}

Engine::Vector4 JsonExtensions::GetVector4(const json* token, Engine::Vector4 defaultValue)
{
    bool ok;
    // ok is not needed here, since ReadFour has already returned the default in case of failure.
    return ReadFour(token, defaultValue, ok);
}

Engine::Quaternion JsonExtensions::GetQuaternion(const json* token, Engine::Quaternion defaultValue)
{
    bool ok;
    auto v = ReadFour(token, {}, ok);
    if (!ok)
        return defaultValue;
    return {v.x, v.y, v.z, v.w};
}

Engine::Color JsonExtensions::GetColor(const json* token, Engine::Color defaultValue)
{
    auto text = TryGetString(token);
    if (!text)
        return defaultValue;
    // The text may come from a number as well: the token 112233 becomes "#112233". Text that the
    // color parser turns down gives the default.
    if (text->empty() || text->front() != '#')
        text->insert(text->begin(), '#');
    auto color = Engine::ColorUtility::TryParseHtmlString(*text);
    return color ? *color : defaultValue;
}

// Missing and null differ here: a null pointer throws, while a JSON null gives a
// default-constructed id.
ObjectId JsonExtensions::GetObjectId(const json* token)
{
    if (token == nullptr)
        throw ArgumentNullException("token");
    if (token->is_null())
        return ObjectId();
    auto text = ToText(*token);
    if (!text)
        throw ArgumentException(std::string("Can not convert a JSON ") + token->type_name() + " to String.");
    return ObjectId(*text);
}

// Only an empty id becomes nothing. The errors of GetObjectId still reach the caller, including
// the one for a missing token, so a property that may be absent has to be checked first.
std::optional<ObjectId> JsonExtensions::TryGetObjectId(const json* token)
{
    ObjectId id = GetObjectId(token);
    if (id.IsEmpty())
        return std::nullopt;
    return id;
}

// An empty array gives a curve without keys, not nothing. A single element that is not an object
// throws and discards the keys read so far, while absent fields of a key count as 0.
std::optional<Engine::AnimationCurve> JsonExtensions::GetAnimationCurve(const json* token)
{
    if (token == nullptr || !token->is_array())
        return std::nullopt;
    std::vector<Engine::Keyframe> keys;
    keys.reserve(token->size());
    for (const json& element : *token)
    {
        const json& key = RequireObject(element);
        Engine::Keyframe k;
        k.inTangent = GetFloat(Property(key, "inTangent"), 0);
        k.outTangent = GetFloat(Property(key, "outTangent"), 0);
        k.inWeight = GetFloat(Property(key, "inWeight"), 0);
        k.outWeight = GetFloat(Property(key, "outWeight"), 0);
        k.time = GetFloat(Property(key, "time"), 0);
        k.value = GetFloat(Property(key, "value"), 0);
        // A number is the mode itself; the name that SerializeToJson writes is read
        // back too, so that curves survive a round trip.
        const json* mode = Property(key, "weightedMode");
        // Conversion to an enumeration accepts integers only, so a name yields None here and is
        // then looked up by the next statement. An unknown name stays None.
        k.weightedMode = GetValue<Engine::WeightedMode>(mode, Engine::WeightedMode::None);
        if (mode != nullptr && mode->is_string())
            k.weightedMode = Enums::TryParse<Engine::WeightedMode>(mode->get_ref<const std::string&>())
                                 .value_or(Engine::WeightedMode::None);
        keys.push_back(k);
    }
    return Engine::AnimationCurve(std::move(keys));
}

// Each key list has its own fallback: when it is missing or not an array, one key at time 0 stands
// in, white for color and 1 for alpha. An array that is present but empty adds no key. Within a
// key, a missing color reads as white but a missing alpha as 0.
std::optional<Engine::Gradient> JsonExtensions::GetGradient(const json* token)
{
    if (token == nullptr || !token->is_object())
        return std::nullopt;
    std::vector<Engine::GradientColorKey> colorKeys;
    const json* colors = Property(*token, "colorKeys");
    if (colors != nullptr && colors->is_array())
    {
        for (const json& element : *colors)
        {
            const json& key = RequireObject(element);
            colorKeys.push_back({GetColor(Property(key, "color")), GetFloat(Property(key, "time"), 0)});
        }
    }
    else
    {
        colorKeys.push_back({Engine::Color::White(), 0});
    }
    std::vector<Engine::GradientAlphaKey> alphaKeys;
    const json* alphas = Property(*token, "alphaKeys");
    if (alphas != nullptr && alphas->is_array())
    {
        for (const json& element : *alphas)
        {
            const json& key = RequireObject(element);
            alphaKeys.push_back({GetFloat(Property(key, "alpha"), 0), GetFloat(Property(key, "time"), 0)});
        }
    }
    else
    {
        alphaKeys.push_back({1, 0});
    }
    Engine::Gradient gradient;
    gradient.SetKeys(std::move(colorKeys), std::move(alphaKeys));
    return gradient;
}

bool JsonExtensions::GetBool(const json& obj, std::string_view name, bool defaultValue)
{
    const json* token = Property(obj, name);
    if (token == nullptr)
        return false;
    return ToBool(*token).value_or(defaultValue);
}

uint32_t JsonExtensions::GetUInt32(const json& obj, std::string_view name, uint32_t defaultValue)
{
    return GetUInt32(Property(obj, name), defaultValue);
}

std::string JsonExtensions::GetPath(const json& obj, std::string_view name, std::string_view defaultPath)
{
    return GetPath(Property(obj, name), defaultPath);
}

std::optional<std::string> JsonExtensions::TryGetString(const json& obj, std::string_view name)
{
    return TryGetString(Property(obj, name));
}

Engine::Vector3 JsonExtensions::GetVector3(const json& obj, std::string_view name,
                                           Engine::Vector3 defaultValue)
{
    return GetVector3(Property(obj, name), defaultValue);
}

Engine::Color JsonExtensions::GetColor(const json& obj, std::string_view name, Engine::Color defaultValue)
{
    return GetColor(Property(obj, name), defaultValue);
}

// Name and value are skipped together, since a name without a value would leave the output
// malformed.
void JsonExtensions::WriteProperty(JsonWriter& writer, std::string_view name,
                                   std::optional<std::string_view> value)
{
    if (!value || value->empty())
        return;
    writer.WritePropertyName(name);
    writer.WriteValue(*value);
}

// Leaves the array open: the caller writes the elements and has to close it.
void JsonExtensions::WriterStartArrayProperty(JsonWriter& writer, std::string_view name)
{
    writer.WritePropertyName(name);
    writer.WriteStartArray();
}

// The components are stored as doubles, which hold every float exactly, so GetFloat gets the same
// value back.
json JsonExtensions::SerializeToJson(Engine::Vector3 value)
{
    return json::array({value.x, value.y, value.z});
}

json JsonExtensions::SerializeToJson(Engine::Vector4 value)
{
    return json::array({value.x, value.y, value.z, value.w});
}

json JsonExtensions::SerializeToJson(const Engine::Quaternion& value)
{
    return json::array({value.x, value.y, value.z, value.w});
}

// GetColor accepts this form.
json JsonExtensions::SerializeToJson(const Engine::Color& value)
{
    return json("#" + Engine::ColorUtility::ToHtmlStringRGB(value));
}

json JsonExtensions::SerializeToJson(const Engine::AnimationCurve& value)
{
    // Starting from an explicit array makes a curve without keys come out as [] and not as null,
    // which GetAnimationCurve would read as no curve.
    json keys = json::array();
    for (const auto& k : value.Keys())
    {
        // These names are the ones GetAnimationCurve looks up; a renamed key would silently read
        // back as 0, or as None for the mode.
        keys.push_back({{"time", k.time},
                        {"value", k.value},
                        {"inTangent", k.inTangent},
                        {"outTangent", k.outTangent},
                        {"inWeight", k.inWeight},
                        {"outWeight", k.outWeight},
                        {"weightedMode", Enums::ToString(k.weightedMode)}});
    }
    return keys;
}

} // namespace Zenvar
