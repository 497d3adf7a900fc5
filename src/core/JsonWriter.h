#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar
{

// A forward-only writer of compact JSON text. Writing a token where it does not
// belong (a value without a property name inside an object, an unbalanced end)
// fails with an invalid-operation error.
class JsonWriter
{
public:
    void WriteStartObject();
    void WriteEndObject();
    void WriteStartArray();
    void WriteEndArray();
    void WritePropertyName(std::string_view name);

    void WriteValue(std::string_view value);
    void WriteValue(const char* value) { WriteValue(std::string_view(value)); }
    void WriteValue(int32_t value);
    void WriteValue(uint32_t value);
    void WriteValue(int64_t value);
    void WriteValue(uint64_t value);
    void WriteValue(double value);
    void WriteValue(bool value);
    void WriteNull();
    // A whole token (object, array or value).
    void WriteToken(const nlohmann::json& token);

    const std::string& ToString() const { return _out; }

private:
    enum class Scope
    {
        Object,
        Array,
    };
    struct Frame
    {
        Scope scope;
        bool hasItems;
    };

    void BeforeValue();
    void WriteRaw(std::string_view text);

    std::string _out;
    std::vector<Frame> _frames;
    bool _afterPropertyName = false;
    bool _done = false;
};

} // namespace Zenvar
