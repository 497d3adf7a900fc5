#pragma once

#include "platform/engine/ObjectRef.h"

#include <unordered_map>

namespace Zenvar::Engine
{

class Object;

// From each object of a copied tree (objects and components) to its copy; objects
// outside the tree map to themselves.
class InstantiateMap
{
public:
    template <class T> T* Remap(T* original) const
    {
        if (!original)
            return nullptr;
        auto it = _map.find(original);
        return it == _map.end() ? original : static_cast<T*>(it->second);
    }
    template <class T> ObjectRef<T> Remap(const ObjectRef<T>& original) const
    {
        return ObjectRef<T>(Remap(original.Get()));
    }

    void Add(const Object* original, Object* copy) { _map[original] = copy; }

private:
    std::unordered_map<const Object*, Object*> _map;
};

} // namespace Zenvar::Engine
