// Scene objects, transforms, ray queries and navigation paths.
#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/NavMesh.h"
#include "platform/engine/NavMeshSurface.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Zenvar::Engine;

namespace
{

// 10,000 objects in 100 trees of 100 (a root, ten children, nine grandchildren each);
// each frame 10% get a new local position, then every world position is read.
void BM_TransformFrame10kMoved10Percent(benchmark::State& state)
{
    std::vector<Transform*> all;
    for (int r = 0; r < 100; ++r)
    {
        auto& root = GameObject::Create("root").GetTransform();
        all.push_back(&root);
        // Eleven children with eight grandchildren each, plus the root, make 1 + 11 * 9 = 100
        // transforms per tree.
        for (int c = 0; c < 11; ++c)
        {
            auto& child = GameObject::Create("child").GetTransform();
            child.SetParent(&root, false);
            child.SetLocalPosition({1, 0, 0});
            all.push_back(&child);
            for (int g = 0; g < 8 && all.size() % 100 != 0; ++g)
            {
                auto& grand = GameObject::Create("grand").GetTransform();
                grand.SetParent(&child, false);
                grand.SetLocalRotation(Quaternion::Euler(0, 10, 0));
                all.push_back(&grand);
            }
        }
    }
    // The loops already give 100 * 100 = 10,000 entries, so the size stays as it is. With other
    // loop counts this would cut the list or repeat its last transform.
    all.resize(10000, all.back());
    size_t next = 0;
    float t = 0;
    for (auto _ : state)
    {
        t += 0.01f;
        for (int i = 0; i < 1000; ++i)
        {
            all[next]->SetLocalPosition({t, 0, 0});
            // 7 shares no factor with 10,000, so the walk reaches every transform before it
            // repeats one. A frame's 1000 steps cover 7000 places and thus hit 1000 different
            // transforms; the next frame carries on from there.
            next = (next + 7) % all.size();
        }
        // Reading every position after the writes, including those below a moved parent, keeps any
        // work the setters put off inside the measured time.
        for (Transform* tr : all)
            benchmark::DoNotOptimize(tr->Position());
    }
    // The objects belong to the scene and not to this function, which the library may call several
    // times. Without the unload, a later run would start with the objects of this one.
    SceneManager::UnloadAll();
}
BENCHMARK(BM_TransformFrame10kMoved10Percent)->Unit(benchmark::kMicrosecond);

// One ray through a room of 300 colliders (boxes and spheres on a 20 x 15 grid).
void BM_RayAgainst300Colliders(benchmark::State& state)
{
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 15; ++z)
        {
            auto& go = GameObject::Create("c");
            go.GetTransform().SetPosition({x * 2.0f, 0, z * 2.0f});
            // Box and sphere alternate like a chessboard, 150 of each.
            if ((x + z) % 2)
                go.AddComponent<BoxCollider>();
            else
                go.AddComponent<SphereCollider>();
        }
    // Starts 5 units before the first column and drifts 0.05 in z per unit of x, so z goes from
    // 7.3 to about 9.45 at the last column, x = 38. The length of 100 reaches past the grid.
    Ray ray({-5, 0.2f, 7.3f}, {1, 0, 0.05f});
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::Raycast(ray, 100));
    SceneManager::UnloadAll();
}
BENCHMARK(BM_RayAgainst300Colliders)->Unit(benchmark::kMicrosecond);

// A path across a 40 x 40 room with pillars every four units.
void BM_NavPathAcross40x40Room(benchmark::State& state)
{
    auto& room = GameObject::Create("room");
    auto& floor = GameObject::Create("floor");
    floor.GetTransform().SetParent(&room.GetTransform());
    // A floor 0.2 thick centred at y = -0.1 has its top at y = 0, the height of the path's end
    // points, and spans 0 to 40 in x and z.
    floor.GetTransform().SetPosition({20, -0.1f, 20});
    floor.AddComponent<BoxCollider>().SetSize({40, 0.2f, 40});
    for (int x = 4; x < 40; x += 4)
        for (int z = 4; z < 40; z += 4)
        {
            auto& pillar = GameObject::Create("pillar");
            pillar.GetTransform().SetParent(&room.GetTransform());
            // With a height of 2 and its centre at y = 1, a pillar stands on the floor. Nine
            // positions per axis, 4 to 36, give 81 pillars.
            pillar.GetTransform().SetPosition({static_cast<float>(x), 1, static_cast<float>(z)});
            pillar.AddComponent<BoxCollider>().SetSize({1, 2, 1});
        }
    auto& surface = room.AddComponent<NavMeshSurface>();
    // The surface sits on the room and collects from its children, so the floor and pillars must
    // be parented to the room to become part of the mesh.
    surface.SetCollectObjects(CollectObjects::Children);
    surface.SetVoxelSize(0.2f);
    if (!surface.BuildNavMesh())
    {
        state.SkipWithError("no mesh");
        return;
    }
    NavMeshPath path;
    for (auto _ : state)
    {
        NavMesh::CalculatePath({1, 0, 1}, {39, 0, 38}, NavMesh::AllAreas, path);
        benchmark::DoNotOptimize(path.Corners().data());
    }
    // Taken from the last path computed. It is reported beside the time, so that a change in the
    // path's shape is not mistaken for a change in speed.
    state.counters["corners"] = static_cast<double>(path.Corners().size());
    SceneManager::UnloadAll();
}
BENCHMARK(BM_NavPathAcross40x40Room)->Unit(benchmark::kMicrosecond);

// Each N makes a distinct type, which gives the lookup 20 component types to tell apart without 20
// written classes.
template <int N> class Part : public Component
{
};

// The comma fold runs from left to right, so Part<0> is added first and Part<19> last.
// BM_GetComponentOf20 relies on that order.
template <int... I> void AddParts(GameObject& go, std::integer_sequence<int, I...>)
{
    (go.AddComponent<Part<I>>(), ...);
}

// The last of 20 component types on one object.
void BM_GetComponentOf20(benchmark::State& state)
{
    auto& go = GameObject::Create("many");
    AddParts(go, std::make_integer_sequence<int, 20>{});
    for (auto _ : state)
        benchmark::DoNotOptimize(go.GetComponent<Part<19>>());
    SceneManager::UnloadAll();
}
BENCHMARK(BM_GetComponentOf20);

} // namespace

BENCHMARK_MAIN();
