#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Routine.h"

#include <memory>
#include <vector>

namespace Zenvar::Engine
{

class Collider;
class GameObject;
class InstantiateMap;
class RoutineHandle;
class Transform;

// A part of a scene object. The scene drives the lifecycle: Awake when its object is
// first active, OnEnable/OnDisable as it becomes active and enabled or stops being so,
// Start before its first update, the update hooks in the frame loop's phases, and
// OnDestroy when it goes. Only hooks that a type overrides are called each frame.
class Component : public Object
{
public:
    ~Component() override;
    Component& operator=(const Component&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;

    // The user's switch; the component runs only while enabled and its object is active in hierarchy.
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return _enabledInScene; }

    // Deferred to the end of the frame.
    void Destroy() override;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    // Routines started here stop when the component is disabled or destroyed. On a
    // component that is not active and enabled nothing starts: the handle is done.
    std::shared_ptr<RoutineHandle> StartRoutine(Routine routine);
    void StopRoutine(const std::shared_ptr<RoutineHandle>& handle);
    void StopAllRoutines();

protected:
    Component() = default;
    // Copies keep the user's switch; they belong to no object until added to one.
    Component(const Component& other) : Object(other), _enabled(other._enabled) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The update hooks of a type that does not override them are called once, then dropped
    // from the frame's lists; an override must not call these.
    virtual void Update() { _hooks &= ~HookUpdate; }
    virtual void LateUpdate() { _hooks &= ~HookLateUpdate; }
    virtual void FixedUpdate() { _hooks &= ~HookFixedUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // After a copy of a tree is made: references to objects inside the copied tree are
    // turned into references to their copies.
    virtual void RemapReferences(const InstantiateMap&) {}

private:
    friend class GameObject;
    friend class Instantiator;
    friend class SceneRuntime;
    friend class Physics;
    friend class Transform;

    enum Hook : unsigned
    {
        HookUpdate = 1,
        HookLateUpdate = 2,
        HookFixedUpdate = 4,
    };

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledInScene = false;
    bool _destroyPending = false;
    bool _destroying = false;
    unsigned _hooks = HookUpdate | HookLateUpdate | HookFixedUpdate;
    int _slot[3] = {-1, -1, -1};
    std::vector<std::shared_ptr<RoutineHandle>> _routines;
};

} // namespace Zenvar::Engine

// The templates above need the scene object, which the transform header brings.
#include "platform/engine/Transform.h"
