#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace Zenvar
{

class IModule;
class IInjectionTarget;

// The per-class registration table that stands in for attributes: the class's short
// name, its base class's table, the non-public fields to inject and the interfaces
// it is registered under.
struct ClassInfo
{
    struct InjectField
    {
        std::type_index type;
        std::string typeName;
        std::string fieldName;
        // Stores the module into the field; false when the module is not of the field's type.
        std::function<bool(IInjectionTarget&, IModule&)> assign;
    };

    struct Interface
    {
        std::type_index type;
        std::string typeName;
        // The module seen as that interface.
        std::function<void*(IModule&)> cast;
    };

    std::string name;
    const ClassInfo* base = nullptr;
    std::vector<InjectField> injectFields;
    std::vector<Interface> interfaces;

    // The system's way of writing a type's full name ("Zenvar.IFileManager").
    static std::string TypeName(const std::type_info& type);
    static std::string TypeName(std::type_index type);
    static std::string ShortName(const std::type_info& type);

    template <class T> static ClassInfo Make(const ClassInfo* base)
    {
        ClassInfo info;
        info.name = ShortName(typeid(T));
        info.base = base;
        return info;
    }

    // Marks a non-public field of `Owner` to be filled with the module registered under `F`.
    template <class Owner, class F> ClassInfo&& Inject(F* Owner::*field, std::string fieldName) &&
    {
        injectFields.push_back(InjectField{typeid(F), TypeName(typeid(F)), std::move(fieldName),
                                           [field](IInjectionTarget& target, IModule& module) {
                                               auto* owner = dynamic_cast<Owner*>(&target);
                                               auto* value = dynamic_cast<F*>(&module);
                                               if (!owner || !value)
                                                   return false;
                                               owner->*field = value;
                                               return true;
                                           }});
        return std::move(*this);
    }

    // Declares an interface under which the module is registered (inherited by subclasses).
    template <class I> ClassInfo&& ModuleInterface() &&
    {
        interfaces.push_back(Interface{typeid(I), TypeName(typeid(I)), [](IModule& module) -> void* {
                                           return static_cast<void*>(dynamic_cast<I*>(&module));
                                       }});
        return std::move(*this);
    }
};

// What injection can fill: modules and views.
class IInjectionTarget
{
public:
    virtual ~IInjectionTarget() = default;
    virtual const ClassInfo& GetClassInfo() const = 0;
};

} // namespace Zenvar
