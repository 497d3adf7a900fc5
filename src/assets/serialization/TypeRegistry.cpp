/*
 * Turns separate class registrations into linked type records with complete accessor lists. Add
 * only stores a record, so a class may register before its base; Build then follows the base
 * chains through Resolve, fills the name table and closes the registry to further registration.
 * Before Build, lookups by name find nothing and accessor lists are empty.
 */
#include "assets/serialization/TypeRegistry.h"

#include "platform/base/Exceptions.h"

namespace Zenvar::Serialization
{

std::shared_ptr<ISerializable> SerializedTypeInfo::CreateInstance() const
{
    if (!_factory)
        throw InvalidOperationException("Cannot create an instance of " + _name +
                                        ": it has no default constructor.");
    return _factory();
}

SerializedTypeInfo& TypeRegistry::Add(std::string name, std::type_index type, std::type_index base,
                                      SerializedTypeInfo::Factory factory)
{
    if (_built)
        throw InvalidOperationException("The serializable classes are already registered.");
    if (_byType.contains(type))
        throw ArgumentException("An item with the same key has already been added. Key: " +
                                ClassInfo::TypeName(type));
    // Each record has its own heap allocation, so the pointers in the maps and in
    // ClassRegistration stay valid when _types grows.
    auto info = std::make_unique<SerializedTypeInfo>(std::move(name), type, base, std::move(factory));
    auto& ref = *info;
    _byType.emplace(type, info.get());
    _types.push_back(std::move(info));
    return ref;
}

// Resolves the base first and puts its finished list before the class's own accessors: a base with
// a and b and a class with c give a, b, c. The _resolved mark lets classes that share a base reuse
// its list.
const AccessorList& TypeRegistry::Resolve(SerializedTypeInfo& info, int depth)
{
    if (_resolved[&info])
        return info._accessors;
    // A valid chain of n classes reaches depth n - 1 at most, so a depth above n means a loop;
    // with 3 classes, depth 4 throws.
    if (depth > static_cast<int>(_types.size()))
        throw InvalidOperationException("The base classes of " + info._name + " form a cycle.");
    AccessorList all;
    if (info._baseType != typeid(void))
    {
        auto base = _byType.find(info._baseType);
        if (base == _byType.end())
            throw InvalidOperationException("The base class " + ClassInfo::TypeName(info._baseType) + " of " +
                                            info._name + " is not registered.");
        info._base = base->second;
        all = Resolve(*base->second, depth + 1);
    }
    for (size_t i = 0; i < info._declared.size(); ++i)
    {
        info._declared[i]->SetAttributes(info._declaredAttributes[i]);
        all.push_back(info._declared[i]);
    }
    info._accessors = std::move(all);
    _resolved[&info] = true;
    return info._accessors;
}

void TypeRegistry::Build()
{
    if (_built)
        return;
    for (auto& info : _types)
        Resolve(*info, 0);
    for (auto& info : _types)
    {
        // emplace refuses an existing key, which is how two classes with one short name are
        // caught.
        if (!_typesByName.emplace(info->_name, info.get()).second)
            throw ArgumentException("An item with the same key has already been added. Key: " + info->_name);
    }
    _built = true;
}

const SerializedTypeInfo* TypeRegistry::GetType(std::type_index type) const
{
    auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

const SerializedTypeInfo* TypeRegistry::FindType(std::string_view name) const
{
    auto it = _typesByName.find(std::string(name));
    return it == _typesByName.end() ? nullptr : it->second;
}

const AccessorList& TypeRegistry::GetAccessors(std::type_index type) const
{
    // Static, because the caller receives a reference that must outlive this call.
    static const AccessorList s_empty;
    const auto* info = GetType(type);
    return info ? info->Accessors() : s_empty;
}

std::vector<const SerializedTypeInfo*> TypeRegistry::Types() const
{
    std::vector<const SerializedTypeInfo*> result;
    result.reserve(_types.size());
    for (const auto& info : _types)
        result.push_back(info.get());
    return result;
}

} // namespace Zenvar::Serialization
