/*
 * Makes an object's script value through the installed factory on first use and returns the kept
 * one afterwards.
 */
#include "assets/LazyUserData.h"

namespace Zenvar::Assets
{

namespace
{
std::mutex s_factoryLock;
LazyUserData::Factory s_factory;
} // namespace

void LazyUserData::SetFactory(Factory factory)
{
    std::lock_guard lock(s_factoryLock);
    s_factory = std::move(factory);
}

ScriptValue LazyUserData::GetValue(const std::shared_ptr<IScriptUserData>& userData)
{
    std::lock_guard lock(_lock);
    if (_value || !userData)
        return _value;
    // Copied so that the shared lock is free while the factory runs.
    Factory factory;
    {
        std::lock_guard factoryLock(s_factoryLock);
        factory = s_factory;
    }
    if (factory)
        _value = factory(userData);
    return _value;
}

} // namespace Zenvar::Assets
