#pragma once

#include <functional>

namespace Zenvar::Engine
{

class Component;
class GameObject;
class Object;

// The engine's side of scene objects: the per-frame lists of components with update
// hooks, the queue of components waiting for Start, deferred destruction and the
// activation walk. Entries are cleared in place while a list is being walked, so that a
// component destroyed mid-frame is never called again and the walk stays valid.
class SceneRuntime
{
public:
    enum ListKind
    {
        UpdateList = 0,
        LateUpdateList = 1,
        FixedUpdateList = 2,
    };

    static void RunFixedUpdate();
    static void RunUpdate();
    static void RunLateUpdate();
    static void RunPendingStarts();
    // End of frame: objects whose deferred destruction is due.
    static void RunPendingDestroys();

    static void Enable(Component& component);
    static void Disable(Component& component);
    static void Unregister(Component& component);

    // Re-evaluates active-in-hierarchy below `object` and runs Awake/OnEnable/OnDisable.
    static void RefreshActivation(GameObject& object);
    // Wakes a component added to an object (Awake, then OnEnable when enabled).
    static void Wake(Component& component);

    static void QueueDestroy(Object& object, double dueTime);
    // From now on the object's components (and those of its descendants) are not updated.
    static void MarkDestroyPending(Object& object);
    static void DestroyNow(GameObject& object);
    static void DestroyNow(Component& component);

    // Runs a callback of user code; a failure is logged and does not stop the frame.
    static void Invoke(const std::function<void()>& callback);

    static size_t RegisteredCount(ListKind kind);
    static void Reset();

private:
    static void Register(Component& component, int kind);
    static void Unlist(Component& component, int kind);
    static void Compact(int kind);
    static void Walk(int kind);
};

} // namespace Zenvar::Engine
