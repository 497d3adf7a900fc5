#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/NavMesh.h"
#include "platform/engine/NavMeshAgent.h"
#include "platform/engine/NavMeshData.h"
#include "platform/engine/NavMeshModifier.h"
#include "platform/engine/NavMeshSurface.h"
#include "platform/engine/OffMeshLink.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class Navigation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _layer = LayerMask::NameToLayer("Navigation");
        ASSERT_GE(_layer, 0);
        _room = &GameObject::Create("room");
    }

    // A box whose top face is at `top`, from `min` to `max` in x and z.
    GameObject& Slab(const char* name, float minX, float maxX, float minZ, float maxZ, float top = 0,
                     float height = 0.2f)
    {
        auto& go = GameObject::Create(name);
        go.SetLayer(_layer);
        go.GetTransform().SetParent(&_room->GetTransform());
        go.GetTransform().SetPosition({(minX + maxX) / 2, top - height / 2, (minZ + maxZ) / 2});
        go.AddComponent<BoxCollider>().SetSize({maxX - minX, height, maxZ - minZ});
        return go;
    }

    NavMeshSurface& Surface(float minRegionArea = 0.5f)
    {
        auto& surface = _room->AddComponent<NavMeshSurface>();
        surface.SetCollectObjects(CollectObjects::Children);
        surface.SetLayerMask(1 << _layer);
        surface.SetMinRegionArea(minRegionArea);
        return surface;
    }

    int _layer = -1;
    GameObject* _room = nullptr;
    Testing::EngineHarness harness;
};

} // namespace

TEST_F(Navigation, PathAroundAWallHasTheExpectedCorners)
{
    Slab("floor", -5, 5, -5, 5);
    // A wall across most of the room, open at its near end (z < -2); not on the navigation
    // layer's floor but on the same layer, so it cuts the mesh.
    auto& wall = GameObject::Create("wall");
    wall.SetLayer(_layer);
    wall.GetTransform().SetParent(&_room->GetTransform());
    wall.GetTransform().SetPosition({0, 1, 1.5f});
    wall.AddComponent<BoxCollider>().SetSize({0.4f, 2, 7});
    // Something on another layer is not built from.
    auto& other = GameObject::Create("other");
    other.GetTransform().SetParent(&_room->GetTransform());
    other.GetTransform().SetPosition({-3, 1, -3.5f});
    other.AddComponent<BoxCollider>().SetSize({2, 2, 2});

    auto& surface = Surface();
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_GT(surface.Data()->PolygonCount(), 0);
    ExpectNear(surface.SourceBounds().Size(), {10, 2.2f, 10}, 1e-3f);

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, 3}, {3, 0, 3}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.Corners().size(), 5u);
    // Round the wall's end (x -0.2..0.2, z from -2), kept an agent radius (0.5) away from it;
    // the eroded corner is cut into two edges, so the way round has three corners.
    ExpectNear(path.Corners()[0], {-3, 0, 3}, 0.1f);
    ExpectNear(path.Corners()[1], {-0.8f, 0, -2.35f}, 0.2f);
    ExpectNear(path.Corners()[2], {0, 0, -2.6f}, 0.2f);
    ExpectNear(path.Corners()[3], {0.8f, 0, -2.35f}, 0.2f);
    ExpectNear(path.Corners()[4], {3, 0, 3}, 0.1f);
    for (auto& corner : path.Corners())
    {
        // Never closer to the wall than the agent's radius, less a voxel.
        float dx = std::max(0.0f, std::fabs(corner.x) - 0.2f);
        float dz = std::max(0.0f, -2.0f - corner.z);
        EXPECT_GE(std::sqrt(dx * dx + dz * dz), 0.5f - 0.17f);
    }

    // The box on the other layer did not cut the mesh.
    NavMeshPath across;
    ASSERT_TRUE(NavMesh::CalculatePath({-4, 0, -3.5f}, {-2, 0, -3.5f}, NavMesh::AllAreas, across));
    EXPECT_EQ(across.Corners().size(), 2u);
}

TEST_F(Navigation, QueriesOffTheMeshReportTheirStatus)
{
    Slab("floor", -5, 5, -5, 5);
    // An island that no walk reaches.
    Slab("island", 8, 12, -2, 2);
    ASSERT_TRUE(Surface().BuildNavMesh());

    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({30, 0, 30}, {0, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.Corners().empty());
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {0, 10, 0}, NavMesh::AllAreas, path));

    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {10, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
    // Ends at the edge of the walkable floor nearest the island.
    EXPECT_NEAR(path.Corners().back().x, 4.5f, 0.3f);

    struct Sample
    {
        Vector3 source;
        float radius;
        bool found;
        Vector3 expected;
    };
    const Sample samples[] = {
        {{0, 0.5f, 0}, 1, true, {0, 0, 0}},
        {{0, 0, 4.9f}, 1, true, {0, 0, 4.5f}},
        {{0, 0, 4.9f}, 0.2f, false, {}},
        {{0, 5, 0}, 1, false, {}},
    };
    for (auto& s : samples)
    {
        auto hit = NavMesh::SamplePosition(s.source, s.radius);
        ASSERT_EQ(hit.has_value(), s.found);
        if (s.found)
        {
            ExpectNear(hit->position, s.expected, 0.2f);
            EXPECT_LE(hit->distance, s.radius);
        }
    }
}

TEST_F(Navigation, MinimumRegionAreaAreaOverridesAndBuildBox)
{
    Slab("floor", -5, 5, -5, 5);
    // A 2x2 platform apart from the floor: an agent's radius leaves 1x1 of it.
    Slab("platform", 8, 10, 0, 2, 0);
    auto& strip = Slab("strip", -5, 5, 6, 9);
    auto& modifier = strip.AddComponent<NavMeshModifier>();
    modifier.SetOverrideArea(true);
    modifier.SetArea(3);

    auto& surface = Surface(0.5f);
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_TRUE(NavMesh::SamplePosition({9, 0, 1}, 0.3f).has_value());
    auto onStrip = NavMesh::SamplePosition({0, 0, 7.5f}, 0.3f);
    ASSERT_TRUE(onStrip.has_value());
    EXPECT_EQ(onStrip->area, 3);
    EXPECT_EQ(onStrip->mask, 1 << 3);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 7.5f}, 0.3f, ~(1 << 3)).has_value());

    surface.SetMinRegionArea(2);
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_FALSE(NavMesh::SamplePosition({9, 0, 1}, 0.3f).has_value());
    EXPECT_EQ(NavMesh::DataCount(), 1);

    // Geometry outside the build box is left out.
    surface.SetBuildBounds(Bounds({0, 0, 0}, {10, 4, 10}));
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 7.5f}, 0.3f).has_value());
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 0.3f).has_value());

    // Leaving the strip out of the build altogether.
    modifier.SetIgnoreFromBuild(true);
    surface.SetBuildBounds(std::nullopt);
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 7.5f}, 0.3f).has_value());

    surface.SetEnabled(false);
    EXPECT_EQ(NavMesh::DataCount(), 0);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 1).has_value());
}

TEST_F(Navigation, AgentFollowsAPathAndWaitsAtOffMeshLinks)
{
    Slab("left", -6, -1, -2, 2);
    Slab("right", 1, 6, -2, 2);
    auto& linkObject = GameObject::Create("link");
    linkObject.GetTransform().SetParent(&_room->GetTransform());
    auto& from = GameObject::Create("from");
    from.GetTransform().SetPosition({-1.8f, 0, 0});
    auto& to = GameObject::Create("to");
    to.GetTransform().SetPosition({1.8f, 0, 0});
    auto& link = linkObject.AddComponent<OffMeshLink>();
    link.SetStartTransform(&from.GetTransform());
    link.SetEndTransform(&to.GetTransform());
    ASSERT_TRUE(Surface().BuildNavMesh());

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-4, 0, 0}, {4, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.Corners().size(), 4u);
    EXPECT_TRUE(path.StartsLink(1));
    ExpectNear(path.Corners()[1], {-1.8f, 0, 0}, 0.1f);
    ExpectNear(path.Corners()[2], {1.8f, 0, 0}, 0.1f);
    // Without the jump area the two floors do not connect.
    NavMeshPath walkOnly;
    NavMesh::CalculatePath({-4, 0, 0}, {4, 0, 0}, 1 << NavMesh::WalkableArea, walkOnly);
    EXPECT_NE(walkOnly.Status(), NavMeshPathStatus::PathComplete);

    auto& body = GameObject::Create("walker");
    body.GetTransform().SetPosition({-4, 0, 0});
    auto& agent = body.AddComponent<NavMeshAgent>();
    agent.SetSpeed(2);
    agent.SetAcceleration(4);
    agent.SetUpdateRotation(false);
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    EXPECT_TRUE(agent.HasPath());

    harness.Step(1, 20);
    float previousX = body.GetTransform().Position().x;
    int frames = 0;
    while (!agent.IsOnOffMeshLink() && frames++ < 500)
    {
        harness.Step(1, 20);
        float x = body.GetTransform().Position().x;
        // Never faster than its speed, never backwards.
        EXPECT_LE(x - previousX, 2 * 0.02f + 1e-4f);
        EXPECT_GE(x, previousX - 1e-5f);
        previousX = x;
    }
    ASSERT_TRUE(agent.IsOnOffMeshLink());
    auto data = agent.CurrentOffMeshLinkData();
    EXPECT_TRUE(data.valid);
    ExpectNear(data.endPos, {1.8f, 0, 0}, 0.1f);
    // It waits there until the caller completes the link; its rotation stayed its own.
    harness.Step(10, 20);
    ExpectNear(body.GetTransform().Position(), data.startPos, 1e-3f);
    EXPECT_EQ(body.GetTransform().Rotation(), Quaternion::Identity());

    agent.CompleteOffMeshLink();
    ExpectNear(body.GetTransform().Position(), data.endPos, 1e-3f);
    frames = 0;
    while (agent.HasPath() && frames++ < 500)
        harness.Step(1, 20);
    EXPECT_FALSE(agent.HasPath());
    ExpectNear(body.GetTransform().Position(), {4, 0, 0}, 0.1f);

    // Re-planning with a stopping distance stops short of the end; a stop holds it.
    ASSERT_TRUE(agent.SetDestination({2.5f, 0, 1}));
    agent.SetStoppingDistance(1);
    agent.SetUpdateRotation(true);
    frames = 0;
    while (agent.HasPath() && frames++ < 500)
        harness.Step(1, 20);
    EXPECT_NEAR(Vector3::Distance(body.GetTransform().Position(), {2.5f, 0, 1}), 1, 0.1f);
    EXPECT_GT(Vector3::Dot(body.GetTransform().Forward(), Vector3(-1.5f, 0, 1).Normalized()), 0.9f);

    ASSERT_TRUE(agent.Warp({5, 0, -1}));
    ExpectNear(agent.NextPosition(), {5, 0, -1}, 0.1f);
    EXPECT_FALSE(agent.Warp({30, 0, 0}));
    agent.SetDestination({2, 0, 0});
    agent.SetIsStopped(true);
    Vector3 held = body.GetTransform().Position();
    harness.Step(5, 20);
    ExpectNear(body.GetTransform().Position(), held, 1e-5f);
}

TEST_F(Navigation, ACopiedRoomBuildsItsOwnMesh)
{
    Slab("floor", -5, 5, -5, 5);
    auto& surface = Surface();
    ASSERT_TRUE(surface.BuildNavMesh());
    auto& copy = Instantiate(*_room);
    auto* copiedSurface = copy.GetComponent<NavMeshSurface>();
    ASSERT_NE(copiedSurface, nullptr);
    EXPECT_EQ(copiedSurface->Data(), nullptr);
    EXPECT_EQ(copiedSurface->MinRegionArea(), 0.5f);
    // Taking the copy away leaves the original's mesh in the queries.
    DestroyImmediate(&copy);
    EXPECT_EQ(NavMesh::DataCount(), 1);
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 0.5f).has_value());
}
