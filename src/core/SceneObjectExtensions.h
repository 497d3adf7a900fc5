#pragma once

#include "platform/engine/GameObject.h"

namespace Zenvar
{

// Destroying, layering and component lookup of scene objects. Main thread only.
struct SceneObjectExtensions
{
    // The engine's deferred destroy; nothing for null.
    static void DestroySafe(Engine::Object* object) { Engine::Destroy(object); }
    // The object's layer, then each child's in child order, depth first.
    static void SetLayerRecursively(Engine::GameObject& object, int layer);
    // The object's component of type T, or a new one when it has none.
    template <class T> static T& GetOrAddComponent(Engine::GameObject& object)
    {
        if (T* existing = object.GetComponent<T>())
            return *existing;
        return object.AddComponent<T>();
    }
};

} // namespace Zenvar
