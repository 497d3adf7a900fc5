#pragma once

#include "assets/IScriptUserData.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Zenvar::Assets
{

// The script value of one host object, made on first use and then kept, so that
// scripts always see one object as one and the same user data. Room scripting
// installs the factory; without one there is no value (scripts then see nil).
class LazyUserData
{
public:
    // Makes the interpreter's user data for the object. The object is passed weakly:
    // the value is kept by the object itself, so holding it strongly would be a cycle.
    using Factory = std::function<ScriptValue(std::weak_ptr<IScriptUserData>)>;

    static void SetFactory(Factory factory);

    ScriptValue GetValue(const std::shared_ptr<IScriptUserData>& userData);

private:
    std::mutex _lock;
    ScriptValue _value;
};

} // namespace Zenvar::Assets
