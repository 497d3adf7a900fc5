#pragma once

#include "core/AsyncContext.h"
#include "core/ClassInfo.h"
#include "core/IModule.h"
#include "core/ModuleInjector.h"
#include "platform/engine/Object.h"

#include <string>

namespace Zenvar
{

template <class T = void> class Module;

// The base of every module asset. Module<>::Get<T>() is how managers and screens
// reach each other.
template <> class Module<void> : public Engine::Object, public IInjectionTarget
{
public:
    virtual Task<> BindAsync(AsyncContext ctx) = 0;
    virtual void Unbind() = 0;
    virtual std::string Category() const { return "Managers"; }
    std::string ToString() const { return Name(); }

    template <class TModule> static TModule& Get() { return ModuleInjector::GetModule<TModule>(); }

    static const ClassInfo& StaticClassInfo()
    {
        static const ClassInfo info{"Module", nullptr, {}, {}};
        return info;
    }
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

protected:
    Module() = default;
};

// A module class: one bound instance at a time, reachable as Module<T>::Instance().
// T derives from Module<T> and IModule and may declare
// `static const ClassInfo& StaticClassInfo()` for its injected fields and interfaces.
template <class T> class Module : public Module<void>
{
public:
    static T* Instance() { return s_instance; }
    static bool IsLoaded() { return s_instance != nullptr; }

    // Sets the instance, injects, loads, then registers. A failure leaves the instance
    // set and the module unregistered.
    Task<> BindAsync(AsyncContext ctx) override { return Bind(static_cast<T*>(this), std::move(ctx)); }

    // Acts on the bound instance: unregisters, unloads, clears it.
    void Unbind() override
    {
        if (!s_instance)
            return;
        T* instance = s_instance;
        ModuleInjector::UnregisterModule(*instance);
        static_cast<IModule*>(instance)->Unload();
        s_instance = nullptr;
    }

    static const ClassInfo& GenericClassInfo()
    {
        static const ClassInfo info = ClassInfo::Make<Module<T>>(&Module<void>::StaticClassInfo());
        return info;
    }

    const ClassInfo& GetClassInfo() const override
    {
        if constexpr (requires { T::StaticClassInfo(); })
            return T::StaticClassInfo();
        else
        {
            static const ClassInfo info = ClassInfo::Make<T>(&GenericClassInfo());
            return info;
        }
    }

protected:
    Module() = default;

private:
    static Task<> Bind(T* self, AsyncContext ctx)
    {
        s_instance = self;
        ModuleInjector::Inject(s_instance, &Module<void>::StaticClassInfo());
        co_await static_cast<IModule*>(s_instance)->LoadAsync(ctx);
        ModuleInjector::RegisterModule(*s_instance);
    }

    static inline T* s_instance = nullptr;
};

} // namespace Zenvar
