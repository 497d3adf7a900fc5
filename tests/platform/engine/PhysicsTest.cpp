/*
 * Tests collision queries and trigger callbacks on small scenes whose hit points can be worked out
 * by hand. The fixture holds an engine harness, and Make places an object and gives it a collider.
 * The query tests cast rays or overlap shapes right after placing objects, without stepping the
 * engine. The contact tests move or destroy objects between steps and read the callbacks from one
 * shared log. Global query switches are set back after use, so later checks start from the same
 * settings.
 */
#include "platform/engine/Physics.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshCollider.h"
#include "platform/engine/Plane.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SphereCollider.h"
#include "platform/engine/Time.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PhysicsQueries : public ::testing::Test
{
protected:
    // Returns the new component rather than the object; callers reach the object through
    // GetGameObject. Position and layer are set before the component is added.
    template <class T> T& Make(const char* name, Vector3 position, int layer = 0)
    {
        auto& go = GameObject::Create(name);
        go.GetTransform().SetPosition(position);
        go.SetLayer(layer);
        return go.AddComponent<T>();
    }
    Testing::EngineHarness harness;
};

} // namespace

TEST_F(PhysicsQueries, RayHitsOfEachShape)
{
    // A unit box at z=5, a sphere of radius 1 at z=10, both on the ray's line; a turned,
    // scaled box off to the side at x=5.
    auto& box = Make<BoxCollider>("box", {0, 0, 5});
    auto& sphere = Make<SphereCollider>("sphere", {0, 0, 10});
    sphere.SetRadius(1);
    auto& turned = Make<BoxCollider>("turned", {5, 0, 0});
    turned.GetTransform().SetRotation(Quaternion::Euler(0, 45, 0));
    // The scale makes the unit box two wide, so its half side is 1 and its corner, turned to face
    // the ray, lies sqrt(2) from the centre.
    turned.GetTransform().SetLocalScale({2, 2, 2});

    // A null collider marks an expected miss; the fields after it are then not read.
    struct Case
    {
        const char* name;
        Ray ray;
        float maxDistance;
        const Collider* collider;
        Vector3 point;
        Vector3 normal;
        float distance;
    };
    const float diagonal = std::sqrt(2.0f); // half diagonal of the turned 2x2 box's footprint
    // Distances follow from the shapes: the box front is at 5 - 0.5 = 4.5, so a ray of length 4
    // falls short of it. A ray that starts inside the box does not report that box and goes on to
    // the sphere, at 9 - 5 = 4. At the corner two faces meet at the same distance, and the
    // expected normal belongs to one of them.
    const Case cases[] = {
        {"box front face", Ray({0, 0, 0}, {0, 0, 1}), 100, &box, {0, 0, 4.5f}, {0, 0, -1}, 4.5f},
        {"box from above", Ray({0, 10, 5}, {0, -1, 0}), 100, &box, {0, 0.5f, 5}, {0, 1, 0}, 9.5f},
        {"sphere behind the box from the far side",
         Ray({0, 0, 20}, {0, 0, -1}),
         100,
         &sphere,
         {0, 0, 11},
         {0, 0, 1},
         9},
        {"turned box meets the ray at its corner",
         Ray({0, 0, 0}, {1, 0, 0}),
         100,
         &turned,
         {5 - diagonal, 0, 0},
         {-0.70710677f, 0, -0.70710677f},
         5 - diagonal},
        {"too short", Ray({0, 0, 0}, {0, 0, 1}), 4, nullptr, {}, {}, 0},
        {"missing everything", Ray({0, 5, 0}, {0, 0, 1}), 100, nullptr, {}, {}, 0},
        {"starting inside the box", Ray({0, 0, 5}, {0, 0, 1}), 100, &sphere, {0, 0, 9}, {0, 0, -1}, 4},
    };
    for (auto& c : cases)
    {
        // Adds the case name to each failure message below.
        SCOPED_TRACE(c.name);
        auto hit = Physics::Raycast(c.ray, c.maxDistance);
        if (!c.collider)
        {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, c.collider);
        ExpectNear(hit->point, c.point);
        ExpectNear(hit->normal, c.normal);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    }
}

TEST_F(PhysicsQueries, AllHitsAreSortedAndFilteredByLayerAndTriggers)
{
    int furniture = LayerMask::NameToLayer("Furniture");
    // A negative number means the project has no such layer, and the masks below would then select
    // nothing useful.
    ASSERT_GE(furniture, 0);
    // Created far to near, so that sorting is what puts them in order.
    Make<BoxCollider>("far", {0, 0, 30});
    Make<BoxCollider>("middle", {0, 0, 20}, furniture);
    auto& trigger = Make<BoxCollider>("trigger", {0, 0, 15});
    trigger.SetIsTrigger(true);
    Make<BoxCollider>("near", {0, 0, 10});
    Ray ray({0, 0, 0}, {0, 0, 1});

    auto names = [](const std::vector<RaycastHit>& hits)
    {
        std::vector<std::string> out;
        for (auto& h : hits)
            out.push_back(h.collider->GetGameObject().Name());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(Physics::RaycastAll(ray)), (Names{"near", "trigger", "middle", "far"}));
    EXPECT_EQ(names(Physics::RaycastAll(ray, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
              (Names{"near", "middle", "far"}));
    // The mask selects by layer bit. Its complement below keeps the default layer, so the trigger
    // stays in that list.
    EXPECT_EQ(names(Physics::RaycastAll(ray, 100, LayerMask::GetMask({"Furniture"}))), (Names{"middle"}));
    EXPECT_EQ(names(Physics::RaycastAll(ray, 100, ~LayerMask::GetMask({"Furniture"}))),
              (Names{"near", "trigger", "far"}));
    // The limit is measured to the surface: the middle box begins at 19.5 and counts, the far one
    // at 29.5 does not.
    EXPECT_EQ(names(Physics::RaycastAll(ray, 20)), (Names{"near", "trigger", "middle"}));
    // This global switch applies to queries that don't state their own trigger handling. It is put
    // back below because it outlives the call.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(names(Physics::RaycastAll(ray)), (Names{"near", "middle", "far"}));
    Physics::SetQueriesHitTriggers(true);

    // The buffer keeps the nearest ones, in order.
    RaycastHit buffer[2];
    // Four boxes lie on the ray but the buffer holds two. The return value is the number written,
    // not the number found.
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, buffer), 2);
    EXPECT_EQ(buffer[0].collider->GetGameObject().Name(), "near");
    EXPECT_EQ(buffer[1].collider->GetGameObject().Name(), "trigger");

    // Inactive objects and disabled colliders are not hit.
    trigger.SetEnabled(false);
    // The first root is "far", the first object made in this test. Changing the order of creation
    // would switch off another box.
    SceneManager::GetActiveScene().GetRootGameObjects()[0]->SetActive(false);
    EXPECT_EQ(names(Physics::RaycastAll(ray)), (Names{"near", "middle"}));
}

TEST_F(PhysicsQueries, MeshRaysReportTriangleBarycentricAndTextureCoordinates)
{
    // A 2x2 quad facing up at y=1, its texture spread 0..1 across it, on an object turned
    // half round about Y (so the texture runs the other way in the world).
    auto mesh = std::make_shared<CollisionMesh>(CollisionMesh::Quad({0, 0, 0}, 2, 2));
    auto& collider = Make<MeshCollider>("quad", {0, 1, 0});
    collider.SetSharedMesh(mesh);

    struct Case
    {
        Vector3 origin;
        Vector3 direction;
        bool hits;
        Vector2 uv;
    };
    // The object is not turned yet, so u = (x + 1) / 2 and v = (z + 1) / 2: x = -0.5 gives 0.25
    // and z = 0.5 gives 0.75.
    const Case cases[] = {
        {{0, 5, 0}, {0, -1, 0}, true, {0.5f, 0.5f}},
        {{-0.5f, 5, 0.5f}, {0, -1, 0}, true, {0.25f, 0.75f}},
        {{0.9f, 5, -0.9f}, {0, -1, 0}, true, {0.95f, 0.05f}},
        // From below: the back of the quad is not hit.
        {{0, -5, 0}, {0, 1, 0}, false, {}},
        {{3, 5, 0}, {0, -1, 0}, false, {}},
    };
    for (auto& c : cases)
    {
        auto hit = Physics::Raycast(Ray(c.origin, c.direction));
        ASSERT_EQ(hit.has_value(), c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit->textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit->textureCoord.y, c.uv.y, 1e-4f);
        ExpectNear(hit->normal, {0, 1, 0});
        EXPECT_NEAR(hit->point.y, 1, 1e-4f);
        // The three weights of a point in a triangle sum to 1. The quad consists of two triangles,
        // hence the index 0 or 1.
        Vector3 b = hit->barycentricCoordinate;
        EXPECT_NEAR(b.x + b.y + b.z, 1, 1e-5f);
        EXPECT_GE(hit->triangleIndex, 0);
        EXPECT_LE(hit->triangleIndex, 1);
    }

    // The corner vertex 2 (x=1, z=1, uv 1,1): its barycentric weight goes to 1 there.
    auto corner = Physics::Raycast(Ray({0.999f, 5, 0.999f}, {0, -1, 0}));
    ASSERT_TRUE(corner.has_value());
    // The ray lands 0.001 short of the corner in x and z, to stay off the rim. The weight there is
    // about 0.9995, which the tolerance allows for.
    EXPECT_NEAR(corner->barycentricCoordinate.y, 1, 2e-3f);

    // With back faces counted, the ray from below that missed in the table now hits. The switch is
    // global, so it is turned off again.
    Physics::SetQueriesHitBackfaces(true);
    EXPECT_TRUE(Physics::Raycast(Ray({0, -5, 0}, {0, 1, 0})).has_value());
    Physics::SetQueriesHitBackfaces(false);

    collider.GetTransform().SetRotation(Quaternion::Euler(0, 180, 0));
    // After the half turn, world (-0.5, 0.5) is (0.5, -0.5) on the quad, which gives u = 0.75 and
    // v = 0.25.
    auto turned = Physics::Raycast(Ray({-0.5f, 5, 0.5f}, {0, -1, 0}));
    ASSERT_TRUE(turned.has_value());
    EXPECT_NEAR(turned->textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(turned->textureCoord.y, 0.25f, 1e-4f);

    // Indices past the vertex list are skipped.
    auto broken = std::make_shared<CollisionMesh>(*mesh);
    // Index 99 has no vertex, so the first triangle drops out and only 0, 2, 3 remains. The ray at
    // (-0.5, 0.5) falls in the lost half, the one at (0.5, -0.5) in the half that is left.
    broken->triangles = {0, 1, 99, 0, 2, 3};
    collider.SetSharedMesh(broken);
    // Undoes the half turn; with it still in place the two rays below would meet the opposite
    // halves.
    collider.GetTransform().SetRotation(Quaternion::Identity());
    EXPECT_FALSE(Physics::Raycast(Ray({-0.5f, 5, 0.5f}, {0, -1, 0})).has_value());
    EXPECT_TRUE(Physics::Raycast(Ray({0.5f, 5, -0.5f}, {0, -1, 0})).has_value());
}

TEST_F(PhysicsQueries, PlanesAndOverlaps)
{
    // Given as a normal and a point on the plane, so the plane lies at y = 2 and a ray from 10
    // straight down enters after 8. A ray pointing away gets no value.
    Plane floor({0, 1, 0}, {0, 2, 0});
    auto enter = floor.Raycast(Ray({0, 10, 0}, {0, -1, 0}));
    ASSERT_TRUE(enter.has_value());
    EXPECT_NEAR(*enter, 8, 1e-5f);
    EXPECT_FALSE(floor.Raycast(Ray({0, 10, 0}, {0, 1, 0})).has_value());

    auto& box = Make<BoxCollider>("box", {0, 0, 0});
    box.GetTransform().SetRotation(Quaternion::Euler(0, 45, 0));
    auto& sphere = Make<SphereCollider>("sphere", {3, 0, 0});
    // The turned unit box reaches 0.707 along x; a sphere of 0.25 at x=0.9 touches it only
    // when the box is turned.
    EXPECT_EQ(Physics::OverlapSphere({0.9f, 0, 0}, 0.25f).size(), 1u);
    // At x = 1.0 the sphere begins at 0.75, just past the turned corner at 0.707.
    EXPECT_TRUE(Physics::OverlapSphere({1.0f, 0, 0}, 0.25f).empty());
    // The second argument is half the size: the box spans x from 0.3 to 2.7 and so reaches both
    // the turned corner at 0.707 and the sphere, which begins at 2.5. Read as a full size, it
    // would touch neither.
    auto both = Physics::OverlapBox({1.5f, 0, 0}, {1.2f, 0.1f, 0.1f}, Quaternion::Identity());
    EXPECT_EQ(both.size(), 2u);
    EXPECT_TRUE(Physics::OverlapBox({1.5f, 2, 0}, {1.2f, 0.1f, 0.1f}, Quaternion::Identity()).empty());
    (void)sphere;
}

namespace
{

// Shared by all ContactLog components, so it records the order of calls across objects. Each test
// that uses it clears it first.
std::vector<std::string> s_contacts;

// Writes down each trigger call its object receives, and on request destroys the other object from
// inside the enter call.
class ContactLog : public Component
{
public:
    bool destroyOtherOnEnter = false;

protected:
    void OnTriggerEnter(Collider& other) override
    {
        // Logged before the destruction, because the line reads the other object's name and the
        // reference is dead afterwards.
        Log("enter", other);
        if (destroyOtherOnEnter)
            DestroyImmediate(&other.GetGameObject());
    }
    void OnTriggerStay(Collider& other) override { Log("stay", other); }
    void OnTriggerExit(Collider& other) override { Log("exit", other); }

private:
    void Log(const char* what, Collider& other)
    {
        // The receiver comes first: "zone enter walker" is the call made on the zone about the
        // walker.
        s_contacts.push_back(GetGameObject().Name() + " " + what + " " + other.GetGameObject().Name());
    }
};

} // namespace

TEST_F(PhysicsQueries, TriggerContactsEachFixedStep)
{
    s_contacts.clear();
    // Equal to the 20 ms frames used below, so a frame that measures its time runs one fixed step,
    // and with it one round of contacts.
    Time::SetFixedDeltaTime(0.02f);
    auto& zone = Make<BoxCollider>("zone", {0, 0, 0});
    zone.SetIsTrigger(true);
    zone.SetSize({2, 2, 2});
    zone.GetGameObject().AddComponent<ContactLog>();
    // A static wall overlapping the zone: no body on either side, so no contact.
    auto& wall = Make<BoxCollider>("wall", {0.5f, 0, 0});
    wall.GetGameObject().AddComponent<ContactLog>();
    auto& walker = Make<SphereCollider>("walker", {5, 0, 0});
    // The body is what lets the walker make contacts. It also passes through the wall, but neither
    // of those two is a trigger, so no line names the wall.
    walker.GetGameObject().AddComponent<Rigidbody>();
    walker.GetGameObject().AddComponent<ContactLog>();

    harness.Step(1, 20);
    EXPECT_TRUE(s_contacts.empty());
    // At x = 1 the sphere spans 0.5 to 1.5 and crosses the zone's edge at 1, which gives the
    // enter. At 0.5 it is still inside, a stay; at 5 it is gone, an exit.
    walker.GetTransform().SetPosition({1, 0, 0});
    harness.Step(1, 20);
    walker.GetTransform().SetPosition({0.5f, 0, 0});
    harness.Step(1, 20);
    walker.GetTransform().SetPosition({5, 0, 0});
    harness.Step(1, 20);
    // One more step outside shows that the exit is reported once and not repeated.
    harness.Step(1, 20);
    EXPECT_EQ(s_contacts,
              (std::vector<std::string>{"zone enter walker", "walker enter zone", "zone stay walker",
                                        "walker stay zone", "zone exit walker", "walker exit zone"}));

    // Disabling the trigger ends the contact with an exit.
    walker.GetTransform().SetPosition({0, 0, 0});
    harness.Step(1, 20);
    // Drops the lines of the new enter, so that only what follows the disabling is compared.
    s_contacts.clear();
    zone.SetEnabled(false);
    harness.Step(1, 20);
    EXPECT_EQ(s_contacts, (std::vector<std::string>{"zone exit walker", "walker exit zone"}));
    EXPECT_EQ(Physics::ActiveContactCount(), 0);
}

TEST_F(PhysicsQueries, DestroyingInsideATriggerCallbackStopsItsCallsSafely)
{
    s_contacts.clear();
    auto& zone = Make<BoxCollider>("zone", {0, 0, 0});
    zone.SetIsTrigger(true);
    zone.SetSize({4, 4, 4});
    // The flag is set on the zone's log only; the walkers just listen.
    zone.GetGameObject().AddComponent<ContactLog>().destroyOtherOnEnter = true;
    // These references test false once their object is destroyed, so the walkers can still be
    // asked about after the callbacks. Plain references would dangle.
    std::vector<ObjectRef<GameObject>> walkers;
    for (int i = 0; i < 3; ++i)
    {
        // The three walkers stand at z = 0, 0.1 and 0.2, all well inside the zone, so a single
        // step has several contacts to report while objects vanish.
        auto& w =
            Make<SphereCollider>(("w" + std::to_string(i)).c_str(), {0, 0, static_cast<float>(i) * 0.1f});
        w.GetGameObject().AddComponent<Rigidbody>();
        w.GetGameObject().AddComponent<ContactLog>();
        walkers.emplace_back(w.GetGameObject());
    }
    // The first frame measures no time; the second runs a fixed step.
    harness.Step(2, 20);
    // Each walker was destroyed by the zone's enter call before it could hear its own.
    ASSERT_EQ(s_contacts.size(), 3u);
    // The number is left open, so the test does not depend on the order in which the walkers are
    // met.
    for (auto& line : s_contacts)
        EXPECT_TRUE(line.starts_with("zone enter w")) << line;
    for (auto& w : walkers)
        EXPECT_FALSE(w);
    // Further steps add no stay or exit for the destroyed walkers, and no contact is left behind.
    harness.Step(2, 20);
    EXPECT_EQ(s_contacts.size(), 3u);
    EXPECT_EQ(Physics::ActiveContactCount(), 0);
}
