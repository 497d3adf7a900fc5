/*
 * Builds, copies and tears down scene objects. Creation and copying both assemble a detached
 * object first and then hand its ownership to Transform::Attach, with either a parent or a scene
 * as its destination. Components and their cloners sit in two parallel vectors, which lets a tree
 * be copied without knowing the component types. Waking, activation and queued destruction are
 * left to SceneRuntime.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Debug.h"
#include "platform/engine/InstantiateMap.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneRuntime.h"
#include "platform/engine/Time.h"

#include <typeinfo>

namespace Zenvar::Engine
{

GameObject::GameObject(std::string name) : _transform(new Transform())
{
    SetName(std::move(name));
    _transform->_gameObject = this;
}

GameObject::~GameObject()
{
    // Children first, then the components, then the transform.
    while (!_transform->_children.empty())
    {
        // Ownership is moved out and the entry popped before the child dies, so code that runs
        // during its destruction no longer finds it in the list.
        auto child = std::move(_transform->_children.back());
        _transform->_children.pop_back();
        child.reset();
    }
    while (!_components.empty())
    {
        // Last added goes first. The transform is still alive here, as members are released only
        // after this body ends.
        auto c = std::move(_components.back());
        _components.pop_back();
        c.reset();
    }
}

GameObject& GameObject::Create(std::string name, Scene* scene)
{
    // The constructor is private and out of reach for std::make_unique, hence the plain new.
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    GameObject& ref = *object;
    Scene& target = scene ? *scene : SceneManager::GetActiveScene();
    Transform::Attach(std::move(object), nullptr, &target, -1);
    return ref;
}

Scene& GameObject::GetScene() const
{
    return *_scene;
}

void GameObject::SetActive(bool active)
{
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    // The flag is stored even during destruction, but activation is then left alone.
    if (_destroying)
        return;
    SceneRuntime::RefreshActivation(*this);
}

void GameObject::SetLayer(int layer)
{
    // The range matches the 32 bits of a LayerMask.
    if (layer < 0 || layer > 31)
        throw ArgumentException("A layer is a number from 0 to 31");
    _layer = layer;
}

void GameObject::Destroy()
{
    Engine::Destroy(this);
}

Component& GameObject::AddComponentInternal(std::unique_ptr<Component> component, Cloner cloner)
{
    if (_destroying)
        throw InvalidOperationException("Cannot add a component to an object that is being destroyed");
    Component& c = *component;
    // The owner must be set before Wake, because a component's GetComponent goes through
    // _gameObject.
    c._gameObject = this;
    _components.push_back(std::move(component));
    // Pushed in step with _components, since CopyTree pairs the two by index. An empty cloner,
    // from a type that cannot be copy constructed, is stored too and keeps the indexes aligned.
    _cloners.push_back(std::move(cloner));
    SceneRuntime::Wake(c);
    return c;
}

// Makes the copies: the tree first, asleep and detached, then the references inside
// it are remapped, and only then is it attached and woken.
class Instantiator
{
public:
    // Recurses depth first; `map` and `copies` are shared by the whole recursion, so at the end
    // they cover every object of the tree.
    static std::unique_ptr<GameObject> CopyTree(const GameObject& original, InstantiateMap& map,
                                                std::vector<Component*>& copies)
    {
        std::unique_ptr<GameObject> copy(new GameObject(original.Name()));
        map.Add(&original, copy.get());
        map.Add(original._transform.get(), copy->_transform.get());
        copy->_layer = original._layer;
        copy->_staticFlags = original._staticFlags;
        copy->_hideFlags = original._hideFlags;
        copy->_activeSelf = original._activeSelf;
        // Stays false until Make calls RefreshActivation, whatever _activeSelf says.
        copy->_activeInHierarchy = false;
        Transform& t = *copy->_transform;
        const Transform& o = *original._transform;
        t._localPosition = o._localPosition;
        t._localRotation = o._localRotation;
        t._localScale = o._localScale;
        for (size_t i = 0; i < original._components.size(); ++i)
        {
            const Component& c = *original._components[i];
            const GameObject::Cloner& cloner = original._cloners[i];
            // One component without a cloner fails the whole copy. Nothing is attached yet, so the
            // unique_ptrs free the partial tree as the exception unwinds.
            if (!cloner)
                throw InvalidOperationException(std::string("The component ") + typeid(c).name() + " of '" +
                                                original.Name() + "' cannot be copied");
            auto clone = cloner(c);
            clone->_gameObject = copy.get();
            map.Add(&c, clone.get());
            copies.push_back(clone.get());
            copy->_components.push_back(std::move(clone));
            copy->_cloners.push_back(cloner);
        }
        for (auto& child : o._children)
        {
            auto childCopy = CopyTree(*child, map, copies);
            // Linked by hand rather than through Attach, as the tree belongs to no scene yet.
            childCopy->_transform->_parent = &t;
            t._children.push_back(std::move(childCopy));
        }
        return copy;
    }

    static GameObject& Make(const GameObject& original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation)
    {
        InstantiateMap map;
        std::vector<Component*> copies;
        auto copy = CopyTree(original, map, copies);
        // Needs the finished map: a component may refer to an object that was copied after it.
        for (Component* c : copies)
            c->RemapReferences(map);
        GameObject& ref = *copy;
        Transform& t = ref.GetTransform();
        // Local values are relative to a parent, which a root copy lacks. With no rotation or
        // scale, a child at local x 1 under a parent at x 10 gives a root copy at x 11. The scale
        // stays the local one, and a copy made under `parent` keeps the original's local pose.
        if (!parent && !position)
        {
            // A root copy takes the original's place in the world.
            t._localPosition = original.GetTransform().Position();
            t._localRotation = original.GetTransform().Rotation();
        }
        Transform::Attach(std::move(copy), parent, parent ? nullptr : &SceneManager::GetActiveScene(), -1);
        // Set after Attach, because the local values behind a world pose depend on the parent.
        if (position)
            t.SetPositionAndRotation(*position, *rotation);
        // Comes last, so that components wake with their references remapped and the pose final.
        SceneRuntime::RefreshActivation(ref);
        return ref;
    }
};

GameObject& Instantiate(const GameObject& original, Transform* parent)
{
    return Instantiator::Make(original, parent, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent)
{
    return Instantiator::Make(original, parent, &position, &rotation);
}

void Destroy(Object* object, float delaySeconds)
{
    if (!object)
        return;
    if (dynamic_cast<Transform*>(object))
        throw InvalidOperationException(
            "Cannot destroy the transform of an object; destroy the object instead");
    // A negative delay counts as zero; a delay of 2 at time 10 is queued for 12.
    SceneRuntime::QueueDestroy(*object, Time::TimeSinceStart() + (delaySeconds > 0 ? delaySeconds : 0));
    // Objects with a positive delay are queued without being marked as pending here.
    if (delaySeconds <= 0)
        SceneRuntime::MarkDestroyPending(*object);
}

void DestroyImmediate(Object* object)
{
    if (!object)
        return;
    // For other kinds of object, the qualified call in the last branch bypasses virtual dispatch
    // and runs the base Destroy itself, not an override.
    if (auto* go = dynamic_cast<GameObject*>(object))
        SceneRuntime::DestroyNow(*go);
    else if (auto* c = dynamic_cast<Component*>(object))
        SceneRuntime::DestroyNow(*c);
    else if (auto* scene = dynamic_cast<Scene*>(object))
        SceneManager::UnloadScene(*scene);
    else
        object->Object::Destroy();
}

} // namespace Zenvar::Engine
