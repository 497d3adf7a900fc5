#pragma once

#include "platform/engine/LayerMask.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ray.h"
#include "platform/engine/RaycastHit.h"

#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace Zenvar::Engine
{

class Collider;
class Component;

// Whether a query hits trigger colliders.
enum class QueryTriggerInteraction
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

// Ray and overlap queries over the enabled colliders of active objects, and the trigger
// contacts looked for at each fixed step. Main thread only.
class Physics
{
public:
    static constexpr int AllLayers = LayerMask::Everything;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest hit within `maxDistance` on the layers of `layerMask`.
    static std::optional<RaycastHit>
    Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = AllLayers,
            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit, nearest first.
    static std::vector<RaycastHit>
    RaycastAll(const Ray& ray, float maxDistance = Infinity, int layerMask = AllLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hits written into `results`, nearest first; returns how many were written.
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = Infinity,
                               int layerMask = AllLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders whose shapes touch the sphere or the turned box.
    static std::vector<Collider*>
    OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*>
    OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask = AllLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Whether queries hit triggers when they say UseGlobal (true at start).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // Whether mesh rays also hit the back of triangles (false at start).
    static bool QueriesHitBackfaces();
    static void SetQueriesHitBackfaces(bool hit);

    // The fixed step's contact pass: enter, stay and exit calls for trigger contacts.
    static void Simulate();
    static int ActiveContactCount();
    static void Reset();

    // Runs a contact callback of a component; 0 enter, 1 stay, 2 exit.
    static void CallContact(Component& component, Collider& other, int phase);

private:
    friend class Collider;
    static void Register(Collider& collider);
    static void Unregister(Collider& collider);
};

} // namespace Zenvar::Engine
