/*
 * Keeps a map from type to module behind one mutex and fills marked fields from it. Registration
 * and removal derive the same keys from a module's class info: the interfaces listed along its
 * class chain, or its run-time class when none are listed. Lookup serves the header's GetModule
 * template, which caches the pointer it gets, and it stores a clearing function that removal runs
 * to drop that cache.
 */
#include "core/ModuleInjector.h"

#include "core/Module.h"
#include "platform/engine/Debug.h"

#include <fmt/format.h>

#include <map>

namespace Zenvar
{

namespace
{
struct Entry
{
    IModule* module;
    // The same object already cast to the key's type; GetModule turns it back with a plain
    // static_cast, so an IModule pointer would not do here.
    void* typed;
};

struct Registry
{
    std::mutex mutex;
    std::map<std::type_index, Entry> modules;
    std::map<std::type_index, void (*)()> cacheClearers;
};

Registry& R()
{
    // Built on the first call, so modules may register during static initialisation.
    static Registry r;
    return r;
}

const ClassInfo& InfoOf(const IModule& module)
{
    auto* target = dynamic_cast<const IInjectionTarget*>(&module);
    if (!target)
        throw InvalidCastException("A module must be an injection target.");
    return target->GetClassInfo();
}

struct Key
{
    std::type_index type;
    std::string name;
    void* typed;
};

// Walks from the most derived class to its bases. An interface may be listed at one level of the
// chain alone, since a repeated key makes RegisterModule throw.
std::vector<Key> KeysOf(IModule& module)
{
    std::vector<Key> keys;
    for (auto* info = &InfoOf(module); info; info = info->base)
        for (auto& iface : info->interfaces)
            keys.push_back({iface.type, iface.typeName, iface.cast(module)});
    // dynamic_cast to void* yields the address of the most derived object, which matches the type
    // that typeid names.
    if (keys.empty())
    {
        // Registered under its own run-time class.
        keys.push_back({typeid(module), ClassInfo::TypeName(typeid(module)), dynamic_cast<void*>(&module)});
    }
    return keys;
}
} // namespace

std::vector<std::type_index> ModuleInjector::GetInterfaceTypes(const IModule& module)
{
    std::vector<std::type_index> types;
    for (auto& k : KeysOf(const_cast<IModule&>(module)))
        types.push_back(k.type);
    return types;
}

void ModuleInjector::RegisterModule(IModule& module)
{
    auto keys = KeysOf(module);
    auto& r = R();
    std::lock_guard lock(r.mutex);
    for (auto& key : keys)
    {
        if (r.modules.count(key.type))
            throw ArgumentException("An item with the same key has already been added. Key: " + key.name);
        r.modules.emplace(key.type, Entry{&module, key.typed});
    }
}

void ModuleInjector::UnregisterModule(IModule& module)
{
    auto keys = KeysOf(module);
    auto& r = R();
    std::lock_guard lock(r.mutex);
    for (auto& key : keys)
    {
        auto it = r.modules.find(key.type);
        // A key held by another module stays, for example when this module's registration failed
        // as a duplicate.
        if (it == r.modules.end() || it->second.module != &module)
            continue;
        r.modules.erase(it);
        // A cached lookup must not outlive the module it points at.
        auto clear = r.cacheClearers.find(key.type);
        if (clear != r.cacheClearers.end())
            clear->second();
    }
}

void* ModuleInjector::Lookup(std::type_index type, void (*clearCache)())
{
    auto& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.modules.find(type);
    if (it == r.modules.end())
        throw InvalidOperationException(fmt::format("Module of type '{}' was not found", ClassInfo::TypeName(type)));
    if (!it->second.typed)
        throw InvalidCastException("Unable to cast the module to type '" + ClassInfo::TypeName(type) + "'.");
    // Recorded after both checks, so a failed lookup leaves no clearing function behind.
    r.cacheClearers[type] = clearCache;
    return it->second.typed;
}

void ModuleInjector::Inject(IInjectionTarget* target, const ClassInfo* stopAtType)
{
    if (!target)
        return;
    for (auto* info = &target->GetClassInfo(); info && info != stopAtType; info = info->base)
    {
        for (auto& field : info->injectFields)
        {
            IModule* module = nullptr;
            {
                // The lock covers the find alone; assigning and logging run after its release.
                auto& r = R();
                std::lock_guard lock(r.mutex);
                auto it = r.modules.find(field.type);
                if (it != r.modules.end())
                    module = it->second.module;
            }
            if (!module || !field.assign(*target, *module))
            {
                Engine::Debug::LogError(fmt::format("No module of type '{}' found to inject into field '{}.{}'",
                                                    field.typeName, info->name, field.fieldName));
            }
        }
    }
}

} // namespace Zenvar
