/*
 * Answers ray and overlap queries against registered colliders, and turns overlaps that involve a
 * trigger into enter, stay and exit callbacks. Colliders enter one shared list through Register;
 * queries filter that list by layer and trigger setting, with ray queries testing the world box
 * before asking the collider itself. Overlap queries and Simulate reduce colliders to a sphere or
 * a turned box and compare those shapes. Simulate also keeps the touching pairs between calls,
 * since comparing the new set with the previous one decides which phase a pair is in.
 */
#include "platform/engine/Physics.h"

#include "platform/engine/BoxCollider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshCollider.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Zenvar::Engine
{

namespace
{

// Holds references rather than pointers because a pair outlives the Simulate call that found it,
// and either collider may be destroyed before the next one.
struct Contact
{
    ObjectRef<Collider> a;
    ObjectRef<Collider> b;
};

struct PhysicsState
{
    // Plain pointers in registration order, not owned: a collider must be unregistered before it
    // goes away. The order also settles ties between equal hits.
    std::vector<Collider*> colliders;
    // Pairs found touching by the latest Simulate, keyed by the two addresses with the lower one
    // first.
    std::map<std::pair<const Collider*, const Collider*>, Contact> contacts;
    bool queriesHitTriggers = true;
    bool queriesHitBackfaces = false;
};

// The state is built on the first call, so code running during static initialization can already
// register colliders.
PhysicsState& P()
{
    static PhysicsState p;
    return p;
}

// The mask has one bit per layer: a collider on layer 3 needs bit value 8 set. Triggers must also
// pass the caller's choice, which falls back to the global setting only for UseGlobal.
bool Accepts(const Collider& c, int layerMask, QueryTriggerInteraction triggers)
{
    if (!(layerMask & (1 << c.GetGameObject().Layer())))
        return false;
    if (c.IsTrigger())
    {
        bool hit = triggers == QueryTriggerInteraction::Collide ||
                   (triggers == QueryTriggerInteraction::UseGlobal && P().queriesHitTriggers);
        if (!hit)
            return false;
    }
    return true;
}

// Slab test of a ray against a world box, for the broad phase.
bool RayMeetsBox(const Ray& ray, const Bounds& b, float maxDistance)
{
    Vector3 min = b.Min(), max = b.Max();
    // The interval starts at 0, so a box wholly behind the origin fails, while one containing the
    // origin passes. With an origin at x 0, direction x 1 and a box from 2 to 4, t0 becomes 2; a
    // limit of 1 then rejects it.
    float t0 = 0, t1 = maxDistance;
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this slab never crosses its planes, so dividing is avoided and the
        // origin must already lie between them, borders included.
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (o[i] < lo[i] || o[i] > hi[i])
                return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float a = (lo[i] - o[i]) * inv, c = (hi[i] - o[i]) * inv;
        // A negative direction meets the high plane first, so the two crossings are put in entry
        // and exit order.
        if (a > c)
            std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Shapes for overlap tests: a sphere, or a turned box (mesh colliders count as their box).
struct Shape
{
    bool sphere = false;
    Vector3 center;
    float radius = 0;
    // Axes are expected to be unit length and perpendicular, with half holding the reach along
    // each one; a sphere uses neither.
    Vector3 axes[3];
    float half[3] = {0, 0, 0};
};

// Each matrix column is a local axis in world space, its length being the scale. A local size of 2
// under a scale of 3 gives a half extent of 3.
Shape OrientedBox(const Transform& t, Vector3 localCenter, Vector3 localSize)
{
    Shape s;
    s.center = t.TransformPoint(localCenter);
    const Matrix4x4& m = t.LocalToWorldMatrix();
    for (int i = 0; i < 3; ++i)
    {
        Vector3 axis{m(0, i), m(1, i), m(2, i)};
        float length = axis.Magnitude();
        float size = i == 0 ? localSize.x : (i == 1 ? localSize.y : localSize.z);
        // An axis scaled to zero stays a zero vector with a zero half extent, which avoids
        // dividing by zero.
        s.axes[i] = length > 0 ? axis / length : Vector3::Zero();
        s.half[i] = std::fabs(size) * 0.5f * length;
    }
    return s;
}

// Collider kinds without a case here, and mesh colliders with no mesh set, fall through to their
// axis-aligned world box.
Shape ShapeOf(const Collider& c)
{
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
    {
        Shape s;
        s.sphere = true;
        s.center = sphere->WorldCenter();
        s.radius = sphere->WorldRadius();
        return s;
    }
    if (auto* box = dynamic_cast<const BoxCollider*>(&c))
        return OrientedBox(box->GetTransform(), box->Center(), box->Size());
    if (auto* mesh = dynamic_cast<const MeshCollider*>(&c); mesh && mesh->SharedMesh())
    {
        Bounds b = mesh->SharedMesh()->LocalBounds();
        return OrientedBox(mesh->GetTransform(), b.center, b.Size());
    }
    Bounds b = c.WorldBounds();
    Shape s;
    s.center = b.center;
    s.axes[0] = Vector3::Right();
    s.axes[1] = Vector3::Up();
    s.axes[2] = Vector3::Forward();
    s.half[0] = b.extents.x;
    s.half[1] = b.extents.y;
    s.half[2] = b.extents.z;
    return s;
}

// Clamps the offset along each box axis and adds the results back up. A point 3 out along an axis
// with half extent 1 ends at 1; a point inside comes back as itself, up to rounding.
Vector3 ClosestPointInBox(const Shape& box, Vector3 p)
{
    Vector3 d = p - box.center;
    Vector3 result = box.center;
    for (int i = 0; i < 3; ++i)
    {
        float dist = std::clamp(Vector3::Dot(d, box.axes[i]), -box.half[i], box.half[i]);
        result += box.axes[i] * dist;
    }
    return result;
}

// Two convex boxes are apart exactly when some axis separates their projections, so one such axis
// ends the test. Boxes that only touch count as overlapping.
bool BoxesOverlap(const Shape& a, const Shape& b)
{
    // Separating axes: the faces of both boxes and the cross products of their edges.
    Vector3 axes[15];
    int n = 0;
    for (int i = 0; i < 3; ++i)
        axes[n++] = a.axes[i];
    for (int i = 0; i < 3; ++i)
        axes[n++] = b.axes[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            axes[n++] = Vector3::Cross(a.axes[i], b.axes[j]);
    Vector3 between = b.center - a.center;
    for (auto& axis : axes)
    {
        // Parallel edges give a cross product near zero, where rounding could fake a gap. The face
        // axes cover that case.
        if (axis.SqrMagnitude() < 1e-10f)
            continue;
        // Half the length of the box's projection on the axis. The axis need not be normalized,
        // because the distance between centers is scaled by the same length: unit cubes 1.5 apart
        // along x compare 1.5 with 0.5 + 0.5 and are separate.
        auto reach = [&](const Shape& s)
        {
            return std::fabs(Vector3::Dot(s.axes[0], axis)) * s.half[0] +
                   std::fabs(Vector3::Dot(s.axes[1], axis)) * s.half[1] +
                   std::fabs(Vector3::Dot(s.axes[2], axis)) * s.half[2];
        };
        if (std::fabs(Vector3::Dot(between, axis)) > reach(a) + reach(b))
            return false;
    }
    return true;
}

// Squared distances are compared to spare the square root, and touching shapes count as
// overlapping.
bool ShapesOverlap(const Shape& a, const Shape& b)
{
    if (a.sphere && b.sphere)
        return (a.center - b.center).SqrMagnitude() <= (a.radius + b.radius) * (a.radius + b.radius);
    if (a.sphere || b.sphere)
    {
        const Shape& sphere = a.sphere ? a : b;
        const Shape& box = a.sphere ? b : a;
        return (ClosestPointInBox(box, sphere.center) - sphere.center).SqrMagnitude() <=
               sphere.radius * sphere.radius;
    }
    return BoxesOverlap(a, b);
}

bool BoundsOverlap(const Bounds& a, const Bounds& b)
{
    Vector3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}

std::vector<RaycastHit> Collect(const Ray& ray, float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers)
{
    std::vector<RaycastHit> hits;
    // Written as a negation so that a NaN distance is refused along with negative ones.
    if (!(maxDistance >= 0))
        return hits;
    for (Collider* c : P().colliders)
    {
        if (!c || !Accepts(*c, layerMask, triggers))
            continue;
        if (!RayMeetsBox(ray, c->WorldBounds(), maxDistance))
            continue;
        if (auto hit = c->Raycast(ray, maxDistance))
            hits.push_back(*hit);
    }
    // The stable sort leaves hits at equal distance in registration order.
    std::stable_sort(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.distance < y.distance; });
    return hits;
}

std::vector<Collider*> Overlapping(const Shape& query, int layerMask, QueryTriggerInteraction triggers)
{
    std::vector<Collider*> result;
    for (Collider* c : P().colliders)
        if (c && Accepts(*c, layerMask, triggers) && ShapesOverlap(query, ShapeOf(*c)))
            result.push_back(c);
    return result;
}

} // namespace

// Registering twice has no effect, so a collider cannot be hit twice by one query or paired with
// itself.
void Physics::Register(Collider& c)
{
    auto& list = P().colliders;
    if (std::find(list.begin(), list.end(), &c) == list.end())
        list.push_back(&c);
}

// Pairs already recorded stay until the next Simulate, which reports their exit if both colliders
// still exist.
void Physics::Unregister(Collider& c)
{
    auto& list = P().colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                           QueryTriggerInteraction triggers)
{
    std::optional<RaycastHit> best;
    if (!(maxDistance >= 0))
        return best;
    for (Collider* c : P().colliders)
    {
        if (!Accepts(*c, layerMask, triggers))
            continue;
        // Each hit shortens the ray for the colliders after it, so farther boxes are dropped
        // early. The strict comparison below keeps the first registered collider on a tie.
        float limit = best ? best->distance : maxDistance;
        if (!RayMeetsBox(ray, c->WorldBounds(), limit))
            continue;
        if (auto hit = c->Raycast(ray, limit); hit && (!best || hit->distance < best->distance))
            best = hit;
    }
    return best;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers)
{
    return Collect(ray, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers)
{
    // Keeps the nearest hits in the caller's buffer, sorted by insertion.
    int count = 0;
    int capacity = static_cast<int>(results.size());
    if (capacity == 0 || !(maxDistance >= 0))
        return 0;
    for (Collider* c : P().colliders)
    {
        if (!Accepts(*c, layerMask, triggers))
            continue;
        // Once the buffer is full, only something nearer than its last entry can matter.
        float limit = count == capacity ? results[capacity - 1].distance : maxDistance;
        if (!RayMeetsBox(ray, c->WorldBounds(), limit))
            continue;
        auto hit = c->Raycast(ray, limit);
        if (!hit)
            continue;
        int at = count;
        while (at > 0 && results[at - 1].distance > hit->distance)
            --at;
        if (at >= capacity)
            continue;
        // In a full buffer the farthest hit falls off the end. With room for 3 and distances 1, 4,
        // 6, a hit at 2 goes to index 1, 4 moves to index 2 and 6 is lost.
        int last = std::min(count, capacity - 1);
        for (int i = last; i > at; --i)
            results[i] = results[i - 1];
        results[at] = *hit;
        if (count < capacity)
            ++count;
    }
    return count;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers)
{
    Shape s;
    s.sphere = true;
    s.center = center;
    s.radius = radius;
    return Overlapping(s, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                           int layerMask, QueryTriggerInteraction triggers)
{
    Shape s;
    s.center = center;
    s.axes[0] = orientation * Vector3::Right();
    s.axes[1] = orientation * Vector3::Up();
    s.axes[2] = orientation * Vector3::Forward();
    // Half extents must not be negative, since they become both ends of a clamp range.
    s.half[0] = std::fabs(halfExtents.x);
    s.half[1] = std::fabs(halfExtents.y);
    s.half[2] = std::fabs(halfExtents.z);
    return Overlapping(s, layerMask, triggers);
}

bool Physics::QueriesHitTriggers()
{
    return P().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit)
{
    P().queriesHitTriggers = hit;
}
bool Physics::QueriesHitBackfaces()
{
    return P().queriesHitBackfaces;
}
void Physics::SetQueriesHitBackfaces(bool hit)
{
    P().queriesHitBackfaces = hit;
}

namespace
{

// The values cross into CallContact as plain integers, so their order must match its tests: 0
// enters, 1 stays, anything else exits.
enum class ContactPhase
{
    Enter,
    Stay,
    Exit,
};

// Tells every component of the collider's object (and of its body's object) about the other.
void Tell(Collider& self, Collider& other, ContactPhase phase, ObjectRef<Collider> selfRef,
          ObjectRef<Collider> otherRef)
{
    std::vector<GameObject*> targets{&self.GetGameObject()};
    // A body on the collider's own object is not added again, otherwise its components would be
    // called twice.
    if (Rigidbody* body = self.AttachedRigidbody(); body && &body->GetGameObject() != targets[0])
        targets.push_back(&body->GetGameObject());
    // The listeners are gathered as references before the first call, because a callback may add,
    // remove or destroy components.
    std::vector<ObjectRef<Component>> components;
    for (GameObject* go : targets)
        for (auto* c : go->GetComponents<Component>())
            components.emplace_back(c);
    for (auto& ref : components)
    {
        Component* c = ref.Get();
        // A callback may have destroyed either side or the listener itself.
        if (!c || !selfRef || !otherRef || !c->IsActiveAndEnabled())
            continue;
        Physics::CallContact(*c, other, static_cast<int>(phase));
    }
}

} // namespace

// An exception from a listener is logged and stops here, so the remaining listeners and pairs
// still get their calls.
void Physics::CallContact(Component& c, Collider& other, int phase)
{
    try
    {
        if (phase == 0)
            c.OnTriggerEnter(other);
        else if (phase == 1)
            c.OnTriggerStay(other);
        else
            c.OnTriggerExit(other);
    }
    catch (...)
    {
        Debug::LogException(std::current_exception());
    }
}

// Runs in two steps: first finds all touching pairs, then makes the callbacks, exits before enters
// and stays. Nothing is called while pairs are being searched.
void Physics::Simulate()
{
    auto& p = P();
    std::vector<ObjectRef<Collider>> all(p.colliders.begin(), p.colliders.end());
    std::map<std::pair<const Collider*, const Collider*>, Contact> now;
    for (size_t i = 0; i < all.size(); ++i)
    {
        Collider* a = all[i].Get();
        if (!a)
            continue;
        Bounds boundsA = a->WorldBounds();
        Shape shapeA = ShapeOf(*a);
        bool bodyA = a->AttachedRigidbody() != nullptr;
        for (size_t j = i + 1; j < all.size(); ++j)
        {
            Collider* b = all[j].Get();
            // A pair needs at least one trigger, two different objects and at least one attached
            // body; the cheap checks come before the shape tests.
            if (!b || (!a->IsTrigger() && !b->IsTrigger()))
                continue;
            if (&a->GetGameObject() == &b->GetGameObject())
                continue;
            if (!bodyA && !b->AttachedRigidbody())
                continue;
            if (!BoundsOverlap(boundsA, b->WorldBounds()) || !ShapesOverlap(shapeA, ShapeOf(*b)))
                continue;
            // Ordering by address gives a pair the same key even if registration order changes
            // between calls.
            const Collider* first = a < b ? a : b;
            const Collider* second = a < b ? b : a;
            auto key = std::make_pair(first, second);
            now[key] = Contact{ObjectRef<Collider>(a), ObjectRef<Collider>(b)};
        }
    }
    auto previous = std::move(p.contacts);
    // Stored before any callback runs, so listeners already see the new count, while the loops
    // below walk local maps that a callback cannot alter, even through Reset.
    p.contacts = now;

    auto tellBoth = [](const Contact& contact, ContactPhase phase)
    {
        Collider* a = contact.a.Get();
        Collider* b = contact.b.Get();
        if (!a || !b)
            return;
        Tell(*a, *b, phase, contact.a, contact.b);
        // The first side's listeners may have destroyed either collider, so both are checked again
        // before the other side is told.
        if (contact.a && contact.b)
            Tell(*b, *a, phase, contact.b, contact.a);
    };
    // A pair that lost one of its colliders gets no exit call, as tellBoth returns when either
    // reads null.
    for (auto& [key, contact] : previous)
        if (!now.count(key))
            tellBoth(contact, ContactPhase::Exit);
    for (auto& [key, contact] : now)
    {
        // A pair seen before counts only when both are still the objects seen then (an
        // address may be reused by a new collider).
        auto it = previous.find(key);
        bool continuing = it != previous.end() && it->second.a && it->second.b;
        tellBoth(contact, continuing ? ContactPhase::Stay : ContactPhase::Enter);
    }
}

// Counts collider pairs, not objects: two colliders of one object inside the same trigger make 2.
int Physics::ActiveContactCount()
{
    return static_cast<int>(P().contacts.size());
}

// Forgets pairs without sending exits, and colliders must register again before queries find them.
void Physics::Reset()
{
    P().colliders.clear();
    P().contacts.clear();
    P().queriesHitTriggers = true;
    P().queriesHitBackfaces = false;
}

} // namespace Zenvar::Engine
