/*
 * Builds JSON text by appending to one string, while a stack of open objects and arrays decides
 * which separators are needed and which calls are legal. Each value, including a nested object or
 * array, first passes through BeforeValue, which checks its place and adds an array comma.
 * Property names add their own comma and raise a flag that the next value uses up.
 */
#include "core/JsonWriter.h"

#include "platform/base/Exceptions.h"

#include <nlohmann/json.hpp>

namespace Zenvar
{

namespace
{

// Invalid UTF-8 in the text becomes the replacement character instead of making dump throw.
std::string Quoted(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

void JsonWriter::BeforeValue()
{
    if (_frames.empty())
    {
        if (_done)
            throw InvalidOperationException("JSON text already has its top-level value.");
        return;
    }
    Frame& top = _frames.back();
    // WritePropertyName has already written any comma here, so the value only uses up the flag.
    if (top.scope == Scope::Object)
    {
        if (!_afterPropertyName)
            throw InvalidOperationException("A value inside an object needs a property name.");
        _afterPropertyName = false;
        return;
    }
    if (top.hasItems)
        _out.push_back(',');
    top.hasItems = true;
}

void JsonWriter::WriteRaw(std::string_view text)
{
    BeforeValue();
    _out.append(text);
    if (_frames.empty())
        _done = true;
}

void JsonWriter::WriteStartObject()
{
    BeforeValue();
    _out.push_back('{');
    _frames.push_back({Scope::Object, false});
}

void JsonWriter::WriteEndObject()
{
    // The flag check refuses to close right after a name, which would leave "a": without a value.
    if (_frames.empty() || _frames.back().scope != Scope::Object || _afterPropertyName)
        throw InvalidOperationException("No object to end.");
    _frames.pop_back();
    _out.push_back('}');
    if (_frames.empty())
        _done = true;
}

void JsonWriter::WriteStartArray()
{
    BeforeValue();
    _out.push_back('[');
    _frames.push_back({Scope::Array, false});
}

void JsonWriter::WriteEndArray()
{
    // The name flag cannot be set here: BeforeValue clears it before an array opens, and names are
    // refused inside arrays.
    if (_frames.empty() || _frames.back().scope != Scope::Array)
        throw InvalidOperationException("No array to end.");
    _frames.pop_back();
    _out.push_back(']');
    if (_frames.empty())
        _done = true;
}

void JsonWriter::WritePropertyName(std::string_view name)
{
    if (_frames.empty() || _frames.back().scope != Scope::Object || _afterPropertyName)
        throw InvalidOperationException("A property name belongs inside an object.");
    Frame& top = _frames.back();
    if (top.hasItems)
        _out.push_back(',');
    top.hasItems = true;
    _out.append(Quoted(name));
    _out.push_back(':');
    _afterPropertyName = true;
}

void JsonWriter::WriteValue(std::string_view value)
{
    WriteRaw(Quoted(value));
}
void JsonWriter::WriteValue(int32_t value)
{
    WriteRaw(std::to_string(value));
}
void JsonWriter::WriteValue(uint32_t value)
{
    WriteRaw(std::to_string(value));
}
void JsonWriter::WriteValue(int64_t value)
{
    WriteRaw(std::to_string(value));
}
void JsonWriter::WriteValue(uint64_t value)
{
    WriteRaw(std::to_string(value));
}
void JsonWriter::WriteValue(double value)
{
    // NaN and infinity have no JSON form, and the library writes them as null.
    WriteRaw(nlohmann::json(value).dump());
}
void JsonWriter::WriteValue(bool value)
{
    WriteRaw(value ? "true" : "false");
}
void JsonWriter::WriteNull()
{
    WriteRaw("null");
}

void JsonWriter::WriteToken(const nlohmann::json& token)
{
    WriteRaw(token.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace Zenvar
