#pragma once

#include "assets/IScriptUserData.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace Zenvar::Serialization
{

// A script value as serialized properties exchange it with room scripting: nil, a
// boolean, a number, a string, or user data (the interpreter's value together with
// the host object inside it).
class LuaValue
{
public:
    struct UserData
    {
        Assets::ScriptValue Value;
        std::shared_ptr<Assets::IScriptUserData> Object;
    };

    LuaValue() = default;
    static LuaValue Nil() { return LuaValue(); }
    static LuaValue Boolean(bool value) { return LuaValue(Storage(value)); }
    static LuaValue Number(double value) { return LuaValue(Storage(value)); }
    static LuaValue String(std::string value) { return LuaValue(Storage(std::move(value))); }
    static LuaValue FromUserData(Assets::ScriptValue value, std::shared_ptr<Assets::IScriptUserData> object)
    {
        return LuaValue(Storage(UserData{std::move(value), std::move(object)}));
    }

    bool IsNil() const { return std::holds_alternative<std::monostate>(_value); }
    bool IsBoolean() const { return std::holds_alternative<bool>(_value); }
    bool IsNumber() const { return std::holds_alternative<double>(_value); }
    bool IsString() const { return std::holds_alternative<std::string>(_value); }
    bool IsUserData() const { return std::holds_alternative<UserData>(_value); }

    // Each reader answers for its own type only (false, 0, empty, none otherwise).
    bool GetBoolean() const { return IsBoolean() && std::get<bool>(_value); }
    double GetNumber() const { return IsNumber() ? std::get<double>(_value) : 0.0; }
    const std::string* GetString() const { return std::get_if<std::string>(&_value); }
    const UserData* GetUserData() const { return std::get_if<UserData>(&_value); }

private:
    using Storage = std::variant<std::monostate, bool, double, std::string, UserData>;
    explicit LuaValue(Storage value) : _value(std::move(value)) {}

    Storage _value;
};

} // namespace Zenvar::Serialization
