#pragma once

#include "assets/serialization/SerializedTypeInfo.h"
#include "assets/serialization/TypeRegistry.h"

#include <string_view>
#include <typeindex>

namespace Zenvar::Serialization
{

// The process-wide registry of serializable classes, built once on first use from
// the registration functions that the subsystems add at start-up (one per
// subsystem). A failed build fails every use.
class TypeCache
{
public:
    using Registrar = void (*)(TypeRegistry&);

    // Adds a registration function; adding one again is a no-op, adding a new one
    // after the registry was built an invalid-operation error.
    static void AddRegistrar(Registrar registrar);

    static const AccessorList& GetAccessors(std::type_index type);
    // The serializable class of that short name, or none.
    static const SerializedTypeInfo* FindType(std::string_view name);
    static const SerializedTypeInfo* GetType(std::type_index type);
    static const TypeRegistry& Registry();
};

} // namespace Zenvar::Serialization
