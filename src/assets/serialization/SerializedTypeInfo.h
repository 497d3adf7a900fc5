#pragma once

#include "assets/serialization/ISerializable.h"
#include "assets/serialization/SerializedPropertyAccessor.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Zenvar::Serialization
{

using AccessorList = std::vector<std::shared_ptr<SerializedPropertyAccessor<>>>;

// One serializable class as the type cache knows it: short name, base class, how to
// make a default instance, and its accessors (root-most ancestor's first).
class SerializedTypeInfo
{
public:
    using Factory = std::function<std::shared_ptr<ISerializable>()>;

    SerializedTypeInfo(std::string name, std::type_index type, std::type_index baseType, Factory factory)
        : _name(std::move(name)), _type(type), _baseType(baseType), _factory(std::move(factory))
    {
    }

    const std::string& Name() const { return _name; }
    std::type_index Type() const { return _type; }
    // The registered base class, or none.
    const SerializedTypeInfo* Base() const { return _base; }
    // False for abstract classes and classes without a default constructor.
    bool CanCreateInstance() const { return static_cast<bool>(_factory); }
    // A new default-constructed instance; an invalid-operation error when there is no factory.
    std::shared_ptr<ISerializable> CreateInstance() const;
    // The class's own accessors, in declaration order.
    const AccessorList& DeclaredAccessors() const { return _declared; }
    // Every accessor, base classes first.
    const AccessorList& Accessors() const { return _accessors; }

private:
    friend class TypeRegistry;

    std::string _name;
    std::type_index _type;
    std::type_index _baseType;
    Factory _factory;
    const SerializedTypeInfo* _base = nullptr;
    AccessorList _declared;
    std::vector<SerializedPropertyAccessor<>::AttributeList> _declaredAttributes;
    AccessorList _accessors;
};

} // namespace Zenvar::Serialization
