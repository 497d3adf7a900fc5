#pragma once

#include "assets/serialization/SerializedTypeInfo.h"
#include "core/ClassInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zenvar::Serialization
{

// The table of serializable classes: each class registers once, with its short
// name, its base class (registered too, or none), and its own accessors in
// declaration order with the attributes written on each. Build resolves the bases
// and computes every class's accessor list, base classes first.
class TypeRegistry
{
public:
    class ClassRegistration
    {
    public:
        explicit ClassRegistration(SerializedTypeInfo& info) : _info(&info) {}

        // Declares the class's next accessor with the attributes written on it.
        template <class... TAttributes>
        ClassRegistration& Add(std::shared_ptr<SerializedPropertyAccessor<>> accessor,
                               TAttributes&&... attributes)
        {
            SerializedPropertyAccessor<>::AttributeList list;
            (list.push_back(
                 std::make_shared<const std::decay_t<TAttributes>>(std::forward<TAttributes>(attributes))),
             ...);
            _info->_declared.push_back(std::move(accessor));
            _info->_declaredAttributes.push_back(std::move(list));
            return *this;
        }

    private:
        SerializedTypeInfo* _info;
    };

    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Registers T (which derives from TBase when TBase is given). A class registered
    // twice is an argument error.
    template <class T, class TBase = void> ClassRegistration Register(std::string shortName)
    {
        static_assert(std::is_base_of_v<ISerializable, T>, "serializable classes derive from ISerializable");
        static_assert(std::is_void_v<TBase> || std::is_base_of_v<TBase, T>, "the base must be a base class");
        SerializedTypeInfo::Factory factory;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            factory = [] { return std::static_pointer_cast<ISerializable>(std::make_shared<T>()); };
        std::type_index base = typeid(void);
        if constexpr (!std::is_void_v<TBase>)
            base = typeid(TBase);
        return ClassRegistration(Add(std::move(shortName), typeid(T), base, std::move(factory)));
    }

    // Resolves bases, computes the accessor lists and the name table; two classes of
    // one short name are an argument error. Registering afterwards is refused.
    void Build();
    bool IsBuilt() const { return _built; }

    const SerializedTypeInfo* GetType(std::type_index type) const;
    const SerializedTypeInfo* FindType(std::string_view name) const;
    // The class's accessor list; empty for a class that is not registered.
    const AccessorList& GetAccessors(std::type_index type) const;
    // Every registered class, in registration order.
    std::vector<const SerializedTypeInfo*> Types() const;

private:
    SerializedTypeInfo& Add(std::string name, std::type_index type, std::type_index base,
                            SerializedTypeInfo::Factory factory);
    const AccessorList& Resolve(SerializedTypeInfo& info, int depth);

    std::vector<std::unique_ptr<SerializedTypeInfo>> _types;
    std::unordered_map<std::type_index, SerializedTypeInfo*> _byType;
    std::unordered_map<std::string, const SerializedTypeInfo*> _typesByName;
    std::unordered_map<const SerializedTypeInfo*, bool> _resolved;
    bool _built = false;
};

} // namespace Zenvar::Serialization
