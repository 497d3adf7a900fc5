#pragma once

#include "core/ClassInfo.h"
#include "core/IModule.h"
#include "platform/base/Exceptions.h"

#include <atomic>
#include <mutex>
#include <typeindex>
#include <vector>

namespace Zenvar
{

// The process-wide registry through which modules and views find each other by type,
// and the injection that fills marked fields with registered modules.
class ModuleInjector
{
public:
    // Inserts the module under each of its keys; a key already present fails with the
    // duplicate-key error (keys inserted before it stay).
    static void RegisterModule(IModule& module);
    static void UnregisterModule(IModule& module);

    // Fills the marked fields of `target`'s classes, most derived first, stopping
    // before `stopAtType`. A missing module is logged and leaves the field as it was.
    static void Inject(IInjectionTarget* target, const ClassInfo* stopAtType);

    // The registered module for `TModule`. After the first success the lookup costs
    // one load; the cached entry is dropped when the module unregisters.
    template <class TModule> static TModule& GetModule()
    {
        if (auto* cached = Getter<TModule>::s_module.load(std::memory_order_acquire))
            return *cached;
        void* found = Lookup(typeid(TModule), &Getter<TModule>::Clear);
        auto* typed = static_cast<TModule*>(found);
        Getter<TModule>::s_module.store(typed, std::memory_order_release);
        return *typed;
    }

    // The registry keys of a module, in declaration order, or its own class.
    static std::vector<std::type_index> GetInterfaceTypes(const IModule& module);

private:
    template <class T> struct Getter
    {
        static inline std::atomic<T*> s_module{nullptr};
        static void Clear() { s_module.store(nullptr, std::memory_order_release); }
    };

    // Under the registry's lock: the module stored under `type` seen as that type, or
    // the not-found error. Remembers how to drop the cache of that type.
    static void* Lookup(std::type_index type, void (*clearCache)());
};

} // namespace Zenvar
