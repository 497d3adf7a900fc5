#pragma once

#include "platform/base/Exceptions.h"
#include "platform/engine/Component.h"
#include "platform/engine/InstantiateMap.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Zenvar::Engine
{

class Scene;
class Transform;

// Which editor-made optimisations an object takes part in.
enum class StaticFlags : unsigned
{
    None = 0,
    Batching = 1,
    Navigation = 8,
    Everything = 0xFFFFFFFFu,
};

// What an object is left out of.
enum class HideFlags : unsigned
{
    None = 0,
    HideInHierarchy = 1,
    DontSave = 52,
};

// A node of a scene: a name, a layer, an active switch, a transform and components.
// Objects are owned by their parent, or by their scene when they are roots; code keeps
// ObjectRef<GameObject> for anything that may be destroyed while it holds on.
class GameObject final : public Object
{
public:
    // A new active root object in the active scene (or in `scene`).
    static GameObject& Create(std::string name = "GameObject", Scene* scene = nullptr);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Transform& GetTransform() const { return *_transform; }
    Scene& GetScene() const;

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    int Layer() const { return _layer; }
    void SetLayer(int layer);

    StaticFlags GetStaticFlags() const { return _staticFlags; }
    void SetStaticFlags(StaticFlags flags) { _staticFlags = flags; }
    bool IsStatic() const { return _staticFlags != StaticFlags::None; }
    void SetStatic(bool isStatic) { _staticFlags = isStatic ? StaticFlags::Everything : StaticFlags::None; }

    HideFlags GetHideFlags() const { return _hideFlags; }
    void SetHideFlags(HideFlags flags) { _hideFlags = flags; }

    // Deferred to the end of the frame.
    void Destroy() override;
    bool IsDestroyPending() const { return _destroyPending; }

    // Adds a component of type T built from `args`. On an active object it wakes at once.
    template <class T, class... Args> T& AddComponent(Args&&... args);
    // The first component of type T (or deriving from it, or implementing it), in order.
    template <class T> T* GetComponent() const;
    template <class T> bool TryGetComponent(T*& component) const
    {
        return (component = GetComponent<T>()) != nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const;
    // Depth first from this object; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors; inactive objects only when asked.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    int ComponentCount() const { return static_cast<int>(_components.size()); }
    Component& GetComponentAt(int index) const { return *_components.at(index); }

private:
    friend class Component;
    friend class Instantiator;
    friend class Scene;
    friend class SceneManager;
    friend class SceneRuntime;
    friend class Transform;

    using Cloner = std::function<std::unique_ptr<Component>(const Component&)>;

    explicit GameObject(std::string name);
    Component& AddComponentInternal(std::unique_ptr<Component> component, Cloner cloner);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    std::unique_ptr<Transform> _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<Cloner> _cloners;
    Scene* _scene = nullptr;
    int _layer = 0;
    StaticFlags _staticFlags = StaticFlags::None;
    HideFlags _hideFlags = HideFlags::None;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyPending = false;
    bool _destroying = false;
};

// A deep copy of `original` and everything under it, as a root of the active scene or
// under `parent`. Copies of inactive objects stay asleep until activated.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
// A copy with the given world pose.
GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Destroys at the end of the frame (or after `delaySeconds` of scaled time).
void Destroy(Object* object, float delaySeconds = 0);
// Destroys now: OnDisable and OnDestroy run before this returns.
void DestroyImmediate(Object* object);

template <class T, class... Args> T& GameObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    static_assert(!std::is_same_v<T, Transform>, "every object already has its transform");
    Cloner cloner;
    if constexpr (std::is_copy_constructible_v<T>)
        cloner = [](const Component& c) -> std::unique_ptr<Component>
        { return std::make_unique<T>(static_cast<const T&>(c)); };
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T&>(AddComponentInternal(std::move(component), std::move(cloner)));
}

template <class T> T* GameObject::GetComponent() const
{
    if constexpr (std::is_base_of_v<T, Transform>)
    {
        // The transform is every object's first component.
        return _transform.get();
    }
    else
    {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
}

template <class T> std::vector<T*> GameObject::GetComponents() const
{
    std::vector<T*> out;
    if constexpr (std::is_base_of_v<T, Transform>)
        out.push_back(_transform.get());
    for (auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()))
            out.push_back(t);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const
{
    if (!includeInactive && !_activeInHierarchy)
        return;
    if (firstOnly)
    {
        if (T* c = GetComponent<T>())
        {
            out.push_back(c);
            return;
        }
    }
    else
    {
        auto mine = GetComponents<T>();
        out.insert(out.end(), mine.begin(), mine.end());
    }
    for (int i = 0; i < _transform->ChildCount(); ++i)
    {
        _transform->GetChild(i).GetGameObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty())
            return;
    }
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const
{
    for (const Transform* t = _transform.get(); t; t = t->Parent())
    {
        const GameObject& go = t->GetGameObject();
        if (!includeInactive && !go._activeInHierarchy)
            continue;
        if (T* c = go.GetComponent<T>())
            return c;
    }
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const
{
    std::vector<T*> out;
    for (const Transform* t = _transform.get(); t; t = t->Parent())
    {
        const GameObject& go = t->GetGameObject();
        if (!includeInactive && !go._activeInHierarchy)
            continue;
        auto mine = go.GetComponents<T>();
        out.insert(out.end(), mine.begin(), mine.end());
    }
    return out;
}

template <class T> T* Component::GetComponent() const
{
    return _gameObject->GetComponent<T>();
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const
{
    return _gameObject->GetComponentInParent<T>(includeInactive);
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}

} // namespace Zenvar::Engine
