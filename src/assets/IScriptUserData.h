#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Zenvar::Assets
{

// What the asset core sees of the room-scripting interpreter. Room scripting
// implements these; assets never look inside a script value.
class IScript
{
public:
    virtual ~IScript() = default;
};

// One value of the interpreter (nil, boolean, number, string, table, user data).
class IScriptValue
{
public:
    virtual ~IScriptValue() = default;
    // The interpreter's name of the value's type ("string", "number", "nil", ...).
    virtual std::string TypeName() const = 0;
    // The text of a string value; none for every other type.
    virtual std::optional<std::string> String() const = 0;
};

using ScriptValue = std::shared_ptr<const IScriptValue>;

// The interpreter's user-data protocol: it calls these on host objects that scripts index.
class IScriptUserData
{
public:
    virtual ~IScriptUserData() = default;
    // Reading a field; an unknown key raises a ScriptRuntimeException.
    virtual ScriptValue Index(IScript& script, const ScriptValue& key, bool isDirectIndexing) = 0;
    // Writing a field; false refuses the assignment (the interpreter reports it).
    virtual bool SetIndex(IScript& script, const ScriptValue& key, const ScriptValue& value,
                          bool isDirectIndexing) = 0;
    // The metamethod of that name.
    virtual ScriptValue MetaIndex(IScript& script, const std::string& name) = 0;
};

} // namespace Zenvar::Assets
