/*
 * Checks the transform, game object and undo helpers against a live engine. Each test creates an
 * EngineHarness first and then builds small hierarchies through Node, whose references point at
 * engine objects. The undo test joins three parts: a loaded UndoManager supplies a holder object,
 * a command saves its target there, and an UndoStack decides when that command runs forward or
 * back. ObjectRef handles show whether an object has been destroyed.
 */
#include "core/ModuleLoader.h"
#include "core/SceneObjectExtensions.h"
#include "core/TransformExtensions.h"
#include "core/UndoManager.h"
#include "core/UndoStack.h"
#include "platform/engine/SceneManager.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{

// Without a parent the object stays a root, so the paths in these tests start at its name. The
// returned reference must not be used once the object is destroyed.
Transform& Node(const char* name, Transform* parent = nullptr)
{
    auto& t = GameObject::Create(name).GetTransform();
    if (parent)
        t.SetParent(parent, false);
    return t;
}

class Marker : public Component
{
};

} // namespace

TEST(TransformExtensions, LookAtXZTurnsAboutTheVerticalOnly)
{
    Testing::EngineHarness engine;
    auto& node = Node("n");
    node.SetPosition({1, 0, 1});
    // The offset to the target is (0, 10, 4). Dropping its height leaves (0, 0, 4), so the node
    // faces +Z without tilting.
    TransformExtensions::LookAtXZ(node, {1, 10, 5});
    EXPECT_EQ(node.Forward(), Vector3(0, 0, 1));
    TransformExtensions::LookAtXZ(node, {4, -3, 1});
    EXPECT_EQ(node.Forward(), Vector3(1, 0, 0));
    EXPECT_EQ(node.Up(), Vector3(0, 1, 0));
    // Straight above: left as it was.
    TransformExtensions::LookAtXZ(node, {1, 7, 1});
    // The offset (0, 7, 0) is zero once height is dropped, which gives no direction to turn to.
    EXPECT_EQ(node.Forward(), Vector3(1, 0, 0));
}

TEST(TransformExtensions, CopyPathAndChildTests)
{
    Testing::EngineHarness engine;
    auto& room = Node("room");
    auto& furniture = Node("furniture", &room);
    auto& lamp = Node("lamp", &furniture);
    room.SetPosition({5, 0, 0});
    room.SetLocalScale({2, 2, 2});
    lamp.SetLocalPosition({1, 1, 1});
    lamp.SetLocalScale({3, 3, 3});

    EXPECT_EQ(TransformExtensions::GetPath(lamp), "room/furniture/lamp");
    // The given root is left out of the path, so passing the node itself yields an empty string.
    EXPECT_EQ(TransformExtensions::GetPath(lamp, &room), "furniture/lamp");
    EXPECT_EQ(TransformExtensions::GetPath(lamp, &lamp), "");
    // A root that is not an ancestor: the whole way up.
    auto& other = Node("other");
    EXPECT_EQ(TransformExtensions::GetPath(lamp, &other), "room/furniture/lamp");

    auto& copy = Node("copy");
    TransformExtensions::CopyFrom(copy, lamp);
    // furniture adds no offset or scale, so lamp is at 5 + 2 * 1 = 7 on X and at 2 on Y and Z. Its
    // world scale is 6, which the scale check below tells apart from the local 3.
    EXPECT_EQ(copy.Position(), lamp.Position());
    EXPECT_EQ(copy.Rotation(), lamp.Rotation());
    // The local scale, not the world one.
    EXPECT_EQ(copy.LocalScale(), Vector3(3, 3, 3));

    auto& marker = furniture.GetGameObject().AddComponent<Marker>();
    auto& otherMarker = other.GetGameObject().AddComponent<Marker>();
    EXPECT_TRUE(TransformExtensions::IsChildOf(lamp, {&otherMarker, &marker}));
    // A transform counts as a child of itself.
    EXPECT_TRUE(TransformExtensions::IsChildOf(furniture, {&marker}));
    EXPECT_FALSE(TransformExtensions::IsChildOf(room, {&otherMarker, &marker}));
    EXPECT_FALSE(TransformExtensions::IsChildOf(room, {}));
}

TEST(SceneObjectExtensions, LayersComponentsAndDeferredDestroy)
{
    Testing::EngineHarness engine;
    auto& root = Node("root");
    auto& a = Node("a", &root);
    auto& b = Node("b", &a);
    auto& c = Node("c", &root);
    SceneObjectExtensions::SetLayerRecursively(root.GetGameObject(), 8);
    for (Transform* t : {&root, &a, &b, &c})
        EXPECT_EQ(t->GetGameObject().Layer(), 8);

    auto& first = SceneObjectExtensions::GetOrAddComponent<Marker>(a.GetGameObject());
    auto& second = SceneObjectExtensions::GetOrAddComponent<Marker>(a.GetGameObject());
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(a.GetGameObject().GetComponents<Marker>().size(), 1u);

    ObjectRef<GameObject> ref(c.GetGameObject());
    // Destruction is deferred: ref stays valid until the engine steps a frame. A null object is
    // accepted.
    SceneObjectExtensions::DestroySafe(&c.GetGameObject());
    SceneObjectExtensions::DestroySafe(nullptr);
    EXPECT_TRUE(ref);
    engine.Step();
    EXPECT_FALSE(ref);
}

namespace
{

// Removes an object on do and brings it back on undo.
class RemoveObject : public Design::UndoCommand
{
public:
    // The parent is read here because Apply moves the target away from it, and undo needs the
    // original one.
    explicit RemoveObject(GameObject& target) : _target(target), _parent(target.GetTransform().Parent()) {}
    // Serves both directions, with IsUndo choosing between them. Undo passes true to SetParent,
    // unlike Node.
    void Apply() override
    {
        if (IsUndo())
            _target->GetTransform().SetParent(_parent.Get(), true);
        else
            Save(*_target);
    }

private:
    // Handles rather than raw pointers, since a command can stay on the stack after its target has
    // been destroyed.
    ObjectRef<GameObject> _target;
    ObjectRef<Transform> _parent;
};

} // namespace

TEST(UndoManager, SavedObjectsWaitInactiveUnderTheHiddenHolder)
{
    Testing::EngineHarness engine;
    auto manager = std::make_shared<Design::UndoManager>();
    manager->SetName("UndoManager");
    auto loader = ModuleLoader::CreateInstance({}, {manager});
    auto ctx = Async::Run([&]() -> Task<> { co_await loader->LoadModulesAsync(AsyncContext::Current()); });
    ASSERT_TRUE(engine.RunUntilComplete(ctx));

    GameObject* holder = manager->Holder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Name(), "Undo");
    EXPECT_FALSE(holder->ActiveSelf());
    EXPECT_EQ(holder->GetHideFlags(), HideFlags::DontSave);

    auto& room = Node("room");
    auto& chair = Node("chair", &room);
    chair.SetPosition({2, 0, 3});
    Design::UndoStack stack;
    // Runs Apply at once, which moves chair under the inactive holder. That makes chair inactive
    // in the hierarchy while its world position is kept.
    stack.Do(std::make_shared<RemoveObject>(chair.GetGameObject()), false, {});
    EXPECT_EQ(chair.Parent(), &holder->GetTransform());
    EXPECT_FALSE(chair.GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(chair.Position(), Vector3(2, 0, 3));

    // A scene change does not take the saved object with it.
    ObjectRef<GameObject> chairRef(chair.GetGameObject());
    SceneManager::LoadScene("next", LoadSceneMode::Single);
    ASSERT_TRUE(chairRef);

    auto& newRoom = Node("room2");
    auto& lamp = Node("lamp", &newRoom);
    stack.Do(std::make_shared<RemoveObject>(lamp.GetGameObject()), false, {});
    // Takes back the latest command alone, so lamp returns to its room while chair stays saved.
    stack.Undo();
    EXPECT_EQ(lamp.Parent(), &newRoom);
    EXPECT_TRUE(lamp.GetGameObject().ActiveInHierarchy());

    ObjectRef<GameObject> holderRef(*holder);
    // Unloading the module destroys the holder and the chair still parked under it, with no engine
    // step in between.
    loader->UnloadModules();
    EXPECT_FALSE(holderRef);
    EXPECT_FALSE(chairRef);
    stack.Clear();
}
