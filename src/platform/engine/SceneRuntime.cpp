/*
 * Drives components through their lifecycle: Wake runs Awake, Enable lists a component for its
 * frame hooks and queues it for Start, Disable reverses the listing, and DestroyNow ends it. One
 * shared state holds the three hook lists, the start queue and the deferred destructions. Each
 * Walk first runs pending starts, then calls one hook per listed component. Since user callbacks
 * may enable, disable or destroy things at any point, flags are set before callbacks run, and weak
 * references are checked again afterwards.
 */
#include "platform/engine/SceneRuntime.h"

#include "platform/engine/Debug.h"
#include "platform/engine/EngineLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <vector>

namespace Zenvar::Engine
{

namespace
{

// A component's position in entries is mirrored in its _slot for that list. While walking is above
// zero, removal leaves a null and sets holes, so indices stay valid.
struct ComponentList
{
    std::vector<Component*> entries;
    int walking = 0;
    bool holes = false;
};

// The reference does not own the object, so one destroyed before its due time is skipped when the
// entry comes up.
struct PendingDestroy
{
    ObjectRef<Object> object;
    double due;
};

struct RuntimeState
{
    ComponentList lists[3];
    std::vector<ObjectRef<Component>> startQueue;
    std::vector<PendingDestroy> destroys;
};

RuntimeState& R()
{
    static RuntimeState r;
    return r;
}

// Maps a list to its bit in a component's _hooks: lists 0, 1 and 2 give 1, 2 and 4.
constexpr unsigned HookBit(int kind)
{
    return kind == SceneRuntime::UpdateList ? 1u : (kind == SceneRuntime::LateUpdateList ? 2u : 4u);
}

// Call it from inside a catch block, because std::current_exception yields a null pointer
// elsewhere.
void LogFailure()
{
    Debug::LogException(std::current_exception());
}

} // namespace

// Squeezes out nulls in order and rewrites each _slot to match. Entries A, null, C become A, C,
// and C's slot goes from 2 to 1. During a walk it does nothing; the end of Walk calls it again.
void SceneRuntime::Compact(int kind)
{
    auto& list = R().lists[kind];
    if (!list.holes || list.walking > 0)
        return;
    size_t out = 0;
    for (size_t i = 0; i < list.entries.size(); ++i)
    {
        Component* c = list.entries[i];
        if (!c)
            continue;
        c->_slot[kind] = static_cast<int>(out);
        list.entries[out++] = c;
    }
    list.entries.resize(out);
    list.holes = false;
}

void SceneRuntime::Invoke(const std::function<void()>& callback)
{
    try
    {
        callback();
    }
    catch (...)
    {
        LogFailure();
    }
}

// Skips a component without the hook, or one already listed, since a slot of zero or more means it
// has an entry. An addition during a walk may reallocate entries, which is why Walk goes by index.
void SceneRuntime::Register(Component& c, int kind)
{
    if (!(c._hooks & HookBit(kind)) || c._slot[kind] >= 0)
        return;
    auto& list = R().lists[kind];
    c._slot[kind] = static_cast<int>(list.entries.size());
    list.entries.push_back(&c);
}

void SceneRuntime::Unlist(Component& c, int kind)
{
    int slot = c._slot[kind];
    if (slot < 0)
        return;
    auto& list = R().lists[kind];
    // The entry is cleared only if it still holds this component, so a stale slot cannot remove
    // another one.
    if (slot < static_cast<int>(list.entries.size()) && list.entries[slot] == &c)
        list.entries[slot] = nullptr;
    c._slot[kind] = -1;
    list.holes = true;
    Compact(kind);
}

void SceneRuntime::Unregister(Component& c)
{
    for (int k = 0; k < 3; ++k)
        Unlist(c, k);
}

void SceneRuntime::Enable(Component& c)
{
    if (c._enabledInScene || c._destroying)
        return;
    // Set before OnEnable, so a nested call to Enable returns at once and a nested Disable takes
    // effect.
    c._enabledInScene = true;
    for (int k = 0; k < 3; ++k)
        Register(c, k);
    // Disabling and enabling again before Start queues a second entry; RunPendingStarts drops it
    // through the _started check.
    if (!c._started)
        R().startQueue.emplace_back(&c);
    try
    {
        c.OnEnable();
    }
    catch (...)
    {
        LogFailure();
    }
}

void SceneRuntime::Disable(Component& c)
{
    if (!c._enabledInScene)
        return;
    // The flag, the lists and the routines are settled before OnDisable, so the callback already
    // sees a disabled component and a nested Disable does nothing.
    c._enabledInScene = false;
    Unregister(c);
    c.StopAllRoutines();
    try
    {
        c.OnDisable();
    }
    catch (...)
    {
        LogFailure();
    }
}

void SceneRuntime::Wake(Component& c)
{
    GameObject& go = c.GetGameObject();
    if (!go._activeInHierarchy || c._destroying)
        return;
    // Awake may destroy the component or deactivate its object, so the reference and both active
    // flags are tested before Enable.
    ObjectRef<Component> ref(c);
    if (!c._awoken)
    {
        // Set before the call, so Awake is not run again even if it throws.
        c._awoken = true;
        try
        {
            c.Awake();
        }
        catch (...)
        {
            LogFailure();
        }
    }
    if (ref && c._enabled && c.GetGameObject()._activeInHierarchy)
        Enable(c);
}

void SceneRuntime::RefreshActivation(GameObject& root)
{
    // First every flag of the subtree, then the callbacks, so that a callback sees the
    // tree's new state. Each node is rechecked before its callbacks, since an earlier
    // callback may have changed or destroyed it.
    struct Change
    {
        ObjectRef<GameObject> object;
        bool active;
    };
    std::vector<Change> changes;
    std::function<void(GameObject&, bool)> walk = [&](GameObject& go, bool parentActive)
    {
        bool now = parentActive && go._activeSelf;
        // An unchanged node ends the descent, because its descendants depend on it and on their
        // own unchanged _activeSelf. Switching off a parent thus passes over a child that was
        // already inactive.
        if (now == go._activeInHierarchy)
            return;
        go._activeInHierarchy = now;
        changes.push_back({ObjectRef<GameObject>(go), now});
        Transform& t = go.GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i)
            walk(t.GetChild(i).GetGameObject(), now);
    };
    Transform* parent = root.GetTransform().Parent();
    walk(root, parent ? parent->GetGameObject()._activeInHierarchy : true);

    for (auto& change : changes)
    {
        GameObject* go = change.object.Get();
        if (!go || go->_activeInHierarchy != change.active || go->_destroying)
            continue;
        // Callbacks may add or remove components, which would upset a direct loop over
        // _components, so a list of references is walked instead.
        std::vector<ObjectRef<Component>> components;
        components.reserve(go->_components.size());
        for (auto& c : go->_components)
            components.emplace_back(c.get());
        for (auto& ref : components)
        {
            Component* c = ref.Get();
            if (!c || go->_activeInHierarchy != change.active)
                continue;
            if (change.active)
                Wake(*c);
            else
                Disable(*c);
        }
    }
}

void SceneRuntime::Walk(int kind)
{
    SceneRuntime::RunPendingStarts();
    auto& list = R().lists[kind];
    ++list.walking;
    // The count is fixed up front, so components registered by a hook wait for the next walk of
    // this list.
    size_t count = list.entries.size();
    for (size_t i = 0; i < count; ++i)
    {
        Component* c = list.entries[i];
        if (!c || c->_destroyPending)
            continue;
        try
        {
            if (kind == SceneRuntime::UpdateList)
                c->Update();
            else if (kind == SceneRuntime::LateUpdateList)
                c->LateUpdate();
            else
                c->FixedUpdate();
        }
        catch (...)
        {
            LogFailure();
        }
        // A hook that the type does not override turns its bit off when called.
        if (list.entries[i] == c && !(c->_hooks & HookBit(kind)))
            Unlist(*c, kind);
    }
    --list.walking;
    Compact(kind);
}

void SceneRuntime::RunFixedUpdate()
{
    Walk(FixedUpdateList);
}
void SceneRuntime::RunUpdate()
{
    Walk(UpdateList);
}
void SceneRuntime::RunLateUpdate()
{
    Walk(LateUpdateList);
}

void SceneRuntime::RunPendingStarts()
{
    auto& queue = R().startQueue;
    while (!queue.empty())
    {
        // Taking the whole batch leaves the queue free for components that a Start enables; the
        // outer loop then runs those in the same call.
        auto batch = std::move(queue);
        queue.clear();
        for (auto& ref : batch)
        {
            Component* c = ref.Get();
            if (!c || !c->_enabledInScene || c->_started || c->_destroyPending || c->_destroying)
                continue;
            c->_started = true;
            try
            {
                c->Start();
            }
            catch (...)
            {
                LogFailure();
            }
        }
    }
}

void SceneRuntime::QueueDestroy(Object& object, double due)
{
    R().destroys.push_back({ObjectRef<Object>(object), due});
}

// Marks the subtree without running callbacks. Walk and RunPendingStarts skip marked components,
// so they go quiet before the actual destruction.
void SceneRuntime::MarkDestroyPending(Object& object)
{
    if (auto* c = dynamic_cast<Component*>(&object))
    {
        c->_destroyPending = true;
        return;
    }
    auto* go = dynamic_cast<GameObject*>(&object);
    if (!go)
        return;
    go->_destroyPending = true;
    for (auto& c : go->_components)
        c->_destroyPending = true;
    Transform& t = go->GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        MarkDestroyPending(t.GetChild(i).GetGameObject());
}

void SceneRuntime::RunPendingDestroys()
{
    // Sixteen rounds bound a chain of destructions that keep requesting more; what is left stays
    // queued for the next call.
    auto& destroys = R().destroys;
    // Destruction may ask for more; those due now go in the same pass.
    for (int round = 0; round < 16 && !destroys.empty(); ++round)
    {
        double now = Time::TimeSinceStart();
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        // With now at 2.5, an entry due at 2.0 goes now and one due at 3.0 is kept.
        for (auto& d : destroys)
            (d.due <= now ? due : later).push_back(std::move(d));
        // The kept entries go back before anything is destroyed, so requests made by OnDestroy are
        // appended to them and not overwritten.
        destroys = std::move(later);
        if (due.empty())
            break;
        for (auto& d : due)
            if (Object* o = d.object.Get())
                DestroyImmediate(o);
    }
}

void SceneRuntime::DestroyNow(Component& c)
{
    if (c._destroying)
        return;
    if (dynamic_cast<Transform*>(&c))
        throw InvalidOperationException(
            "Cannot destroy the transform of an object; destroy the object instead");
    c._destroying = true;
    c._destroyPending = true;
    Disable(c);
    // OnDestroy is paired with Awake: a component that never woke gets neither.
    if (c._awoken)
    {
        try
        {
            c.OnDestroy();
        }
        catch (...)
        {
            LogFailure();
        }
    }
    GameObject& go = c.GetGameObject();
    for (size_t i = 0; i < go._components.size(); ++i)
    {
        if (go._components[i].get() == &c)
        {
            // Ownership is taken out first, so the destructor runs after both lists have closed
            // the gap. _cloners runs parallel to _components, so the same index is erased from
            // each.
            auto owned = std::move(go._components[i]);
            go._components.erase(go._components.begin() + static_cast<long>(i));
            go._cloners.erase(go._cloners.begin() + static_cast<long>(i));
            owned.reset();
            break;
        }
    }
}

// Works in passes over the whole tree: mark, disable, call OnDestroy, then free. Every OnDisable
// therefore comes before the first OnDestroy issued here, and memory is released only after the
// callbacks.
void SceneRuntime::DestroyNow(GameObject& root)
{
    if (root._destroying)
        return;
    std::vector<ObjectRef<GameObject>> nodes;
    std::function<void(GameObject&)> collect = [&](GameObject& go)
    {
        if (go._destroying)
            return;
        go._destroying = true;
        go._destroyPending = true;
        nodes.emplace_back(go);
        for (auto& c : go._components)
            c->_destroyPending = true;
        Transform& t = go.GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i)
            collect(t.GetChild(i).GetGameObject());
    };
    collect(root);
    ObjectRef<GameObject> rootRef(root);

    auto componentsOf = [](GameObject& go)
    {
        std::vector<ObjectRef<Component>> refs;
        refs.reserve(go._components.size());
        for (auto& c : go._components)
            refs.emplace_back(c.get());
        return refs;
    };
    for (auto& ref : nodes)
        if (GameObject* go = ref.Get())
            for (auto& c : componentsOf(*go))
                if (c)
                    Disable(*c);
    for (auto& ref : nodes)
    {
        GameObject* go = ref.Get();
        if (!go)
            continue;
        for (auto& cref : componentsOf(*go))
        {
            Component* c = cref.Get();
            if (!c || c->_destroying)
                continue;
            c->_destroying = true;
            if (c->_awoken)
            {
                try
                {
                    c->OnDestroy();
                }
                catch (...)
                {
                    LogFailure();
                }
            }
        }
    }
    if (GameObject* go = rootRef.Get())
    {
        // Detaching the root hands over its ownership, and releasing that frees the tree below it.
        auto owned = go->GetTransform().Detach();
        owned.reset();
    }
}

size_t SceneRuntime::RegisteredCount(ListKind kind)
{
    auto& list = R().lists[kind];
    return static_cast<size_t>(
        std::count_if(list.entries.begin(), list.entries.end(), [](auto* c) { return c; }));
}

// Runs no callbacks: queued starts and destructions are dropped, not carried out.
void SceneRuntime::Reset()
{
    auto& r = R();
    r.startQueue.clear();
    r.destroys.clear();
    for (auto& l : r.lists)
    {
        l.entries.clear();
        l.holes = false;
        l.walking = 0;
    }
}

} // namespace Zenvar::Engine
