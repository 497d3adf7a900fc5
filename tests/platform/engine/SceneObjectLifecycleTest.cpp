/*
 * Runs objects and components through their lives in a stepped engine and compares what they
 * reported with what is expected. Recorder and Quiet append to one shared log, s_calls, in call
 * order, so a test checks sequences rather than single flags. The table-driven test creates
 * objects, clears or marks the log once the setup noise is past, steps frames and compares the
 * whole log. Later tests check references, hook registration, lookups, copying, scenes, routines
 * and delayed destruction, mostly by stepping the fixture's harness and reading state directly.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneRuntime.h"
#include "platform/engine/Time.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{

// Shared by all tests here and outlives each fixture, so it must be cleared before a measured
// stretch. Tests also push "--" themselves to split the log into a before and an after.
std::vector<std::string> s_calls;

// Records every lifecycle call as "<object>.<hook>".
class Recorder : public Component
{
public:
    // Runs after the hook has logged itself, so what the callback triggers appears later in the
    // log than the hook's own entry.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;

protected:
    // Logging comes before the callback: a component added by onAwake must show up behind
    // "a.Awake", not ahead of it.
    void Awake() override
    {
        Log("Awake");
        if (onAwake)
            onAwake(*this);
    }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    // The entry is written while the object is certainly still there; the callback may destroy
    // this object or another one.
    void Update() override
    {
        Log("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnTransformParentChanged() override { Log("ParentChanged"); }

private:
    // The name is read at the time of the call, so a copy that is renamed after waking has its
    // first entries under the original's name.
    void Log(const char* hook) { s_calls.push_back(GetGameObject().Name() + "." + hook); }
};

// Only the wake-up hooks; never in the per-frame lists.
class Quiet : public Component
{
protected:
    // Its own suffix keeps it apart from a Recorder's Awake when both sit on the same object.
    void Awake() override { s_calls.push_back(GetGameObject().Name() + ".QuietAwake"); }
};

// GoogleTest builds a new fixture for each test, so each gets its own harness. Only the log
// carries over, which is why SetUp empties it.
class SceneObjectLifecycle : public ::testing::Test
{
protected:
    void SetUp() override { s_calls.clear(); }
    Testing::EngineHarness harness;
};

struct Scenario
{
    const char* name;
    std::function<void(Testing::EngineHarness&)> run;
    // Compared as a whole with the log, so an extra call or a swapped pair fails just as a missing
    // call does.
    std::vector<std::string> expected;
};

// The new object is active, so Awake and OnEnable are already logged when this returns. Callers
// that care only about later calls clear s_calls afterwards.
GameObject& WithRecorder(const char* name)
{
    auto& go = GameObject::Create(name);
    go.AddComponent<Recorder>();
    return go;
}

} // namespace

TEST_F(SceneObjectLifecycle, RecordedSequences)
{
    const Scenario scenarios[] = {
        {"added to an active object, then two frames",
         [](auto& h)
         {
             WithRecorder("a");
             // Start appears once, just before the first Update; the second frame adds only Update
             // and LateUpdate.
             h.Step(2);
         },
         {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}},
        {"added to an inactive object wakes only when activated",
         [](auto& h)
         {
             auto& go = GameObject::Create("a");
             // Must come before AddComponent, otherwise the recorder would wake on being added.
             go.SetActive(false);
             go.AddComponent<Recorder>();
             h.Step();
             // The expected list begins with this marker, which proves that neither adding the
             // component nor the frame above called a hook.
             s_calls.push_back("--");
             go.SetActive(true);
             h.Step();
         },
         {"--", "a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
        {"deactivating a parent disables the children, reactivating does not wake twice",
         [](auto& h)
         {
             auto& parent = WithRecorder("p");
             auto& child = WithRecorder("c");
             child.GetTransform().SetParent(&parent.GetTransform());
             // Drops the wake-up calls and the child's ParentChanged from SetParent, leaving only
             // what the activity changes cause.
             s_calls.clear();
             parent.SetActive(false);
             // The child's own flag stays set while its parent switches it off in the hierarchy.
             // That is what lets it come back with the parent.
             EXPECT_FALSE(child.ActiveInHierarchy());
             EXPECT_TRUE(child.ActiveSelf());
             h.Step();
             // No frame follows, so the list ends with OnEnable. Start is still outstanding,
             // because neither object had an active frame before.
             parent.SetActive(true);
         },
         {"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"}},
        {"disabled component: awake but no enable, start or update",
         [](auto& h)
         {
             auto& go = GameObject::Create("a");
             // Keeps the component asleep until it has been disabled. On an active object,
             // OnEnable would run before SetEnabled(false) could prevent it.
             go.SetActive(false);
             go.AddComponent<Recorder>().SetEnabled(false);
             go.SetActive(true);
             h.Step();
             s_calls.push_back("--");
             // Enabling brings OnEnable and then Start in the next frame, but no second Awake,
             // since that ran on activation.
             go.GetComponent<Recorder>()->SetEnabled(true);
             h.Step();
         },
         {"a.Awake", "--", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
        {"reparenting under an inactive parent disables, and tells the component",
         [](auto&)
         {
             auto& parent = GameObject::Create("p");
             parent.SetActive(false);
             auto& child = WithRecorder("c");
             s_calls.clear();
             // The parent change is reported before the resulting disable. Moving back to the root
             // mirrors it: ParentChanged, then OnEnable.
             child.GetTransform().SetParent(&parent.GetTransform());
             child.GetTransform().SetParent(nullptr);
         },
         {"c.ParentChanged", "c.OnDisable", "c.ParentChanged", "c.OnEnable"}},
        {"a copy of an active object wakes at once, a copy of an inactive one only when activated",
         [](auto& h)
         {
             auto& original = WithRecorder("o");
             h.Step();
             s_calls.clear();
             // The copy wakes inside this call, still named "o", so "o.Awake" and "o.OnEnable" in
             // the expected list belong to the copy. "o.OnDisable" is the original being
             // deactivated below.
             auto& copy = Instantiate(original);
             copy.SetName("copy");
             original.SetActive(false);
             // Takes over the inactive state and therefore logs nothing before the marker.
             auto& sleeping = Instantiate(original);
             sleeping.SetName("sleeping");
             s_calls.push_back("--");
             sleeping.SetActive(true);
         },
         {"o.Awake", "o.OnEnable", "o.OnDisable", "--", "sleeping.Awake", "sleeping.OnEnable"}},
        {"deferred destroy: runs at the end of the frame, children too, no update after the request",
         [](auto& h)
         {
             auto& parent = WithRecorder("p");
             auto& child = WithRecorder("c");
             child.GetTransform().SetParent(&parent.GetTransform());
             h.Step();
             s_calls.clear();
             ObjectRef<GameObject> ref(child);
             Destroy(&parent);
             // Destroy only queues the object. The reference turns null once the frame below has
             // carried it out.
             EXPECT_TRUE(ref);
             // Both objects skip Update in this frame. Teardown then goes in two passes, OnDisable
             // for parent and child, then OnDestroy for both.
             h.Step();
             EXPECT_FALSE(ref);
         },
         {"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}},
        {"destroying another object mid-update: it is never called again",
         [](auto& h)
         {
             auto& first = WithRecorder("first");
             auto& second = WithRecorder("second");
             h.Step();
             s_calls.clear();
             ObjectRef<GameObject> victim(second);
             // The lambda captures a reference, not a pointer, so the check inside it reads null
             // once the victim is gone and a later Update would do nothing.
             first.GetComponent<Recorder>()->onUpdate = [victim](Recorder&)
             {
                 if (victim)
                     DestroyImmediate(victim.Get());
             };
             // second had not been updated when first destroyed it, so it gets neither Update nor
             // LateUpdate, while first still finishes its frame.
             h.Step();
         },
         {"first.Update", "second.OnDisable", "second.OnDestroy", "first.LateUpdate"}},
        {"destroying itself mid-update with deferred destroy: no late update",
         [](auto& h)
         {
             auto& a = WithRecorder("a");
             h.Step();
             s_calls.clear();
             a.GetComponent<Recorder>()->onUpdate = [](Recorder& r) { Destroy(&r.GetGameObject()); };
             h.Step();
             // A further frame shows that nothing is called after the teardown.
             h.Step();
         },
         {"a.Update", "a.OnDisable", "a.OnDestroy"}},
        {"destroying a component only",
         [](auto& h)
         {
             auto& a = WithRecorder("a");
             a.AddComponent<Quiet>();
             h.Step();
             s_calls.clear();
             // Only the recorder goes; the object and its other component stay, and the frame
             // below adds no more entries.
             DestroyImmediate(a.GetComponent<Recorder>());
             EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
             EXPECT_NE(a.GetComponent<Quiet>(), nullptr);
             h.Step();
         },
         {"a.OnDisable", "a.OnDestroy"}},
        {"a component added during Awake wakes too, and starts in the first frame",
         [](auto& h)
         {
             auto& go = GameObject::Create("a");
             go.SetActive(false);
             // The callback is set while the object is inactive, so it is in place before Awake.
             // The component it adds wakes during the activation, between the recorder's Awake and
             // OnEnable.
             go.AddComponent<Recorder>().onAwake = [](Recorder& r)
             { r.GetGameObject().AddComponent<Quiet>(); };
             go.SetActive(true);
             h.Step();
         },
         {"a.Awake", "a.QuietAwake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
        {"an object that was never active is destroyed without callbacks",
         [](auto& h)
         {
             auto& go = GameObject::Create("a");
             go.SetActive(false);
             go.AddComponent<Recorder>();
             // Awake never ran, so there is no OnDisable or OnDestroy to balance it and the log
             // stays empty.
             Destroy(&go);
             h.Step();
         },
         {}},
        {"unloading a scene destroys what is in it",
         [](auto&)
         {
             auto& scene = SceneManager::CreateScene("room");
             auto& go = GameObject::Create("a", &scene);
             go.AddComponent<Recorder>();
             s_calls.clear();
             // Takes effect inside the call: no frame is stepped, yet both teardown hooks are
             // expected.
             SceneManager::UnloadScene(scene);
         },
         {"a.OnDisable", "a.OnDestroy"}},
    };
    for (auto& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        // Discards whatever unloading the previous scenario logged.
        s_calls.clear();
        scenario.run(harness);
        EXPECT_EQ(s_calls, scenario.expected);
        // Comes after the comparison, as unloading can log more teardown calls. Without it,
        // leftover objects would be updated in the next scenario's frames and spoil its log.
        SceneManager::UnloadAll();
    }
}

TEST_F(SceneObjectLifecycle, RefsReadNullAfterDestroyAndThrowOnAccess)
{
    auto& go = GameObject::Create("a");
    auto& recorder = go.AddComponent<Recorder>();
    ObjectRef<GameObject> objectRef(go);
    ObjectRef<Recorder> componentRef(recorder);
    // Converted from the derived reference while the object is alive; it must notice the
    // destruction as well as the one it came from.
    ObjectRef<Component> baseRef = componentRef;
    ObjectRef<Transform> transformRef(go.GetTransform());
    // Destroying the object also ends its components, its Transform included, so all four
    // references read null without a frame being stepped.
    DestroyImmediate(&go);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(baseRef);
    EXPECT_FALSE(transformRef);
    EXPECT_TRUE(objectRef == nullptr);
    // Access through a dead reference is checked and throws instead of touching freed memory.
    EXPECT_THROW(objectRef->Name(), NullReferenceException);
}

TEST_F(SceneObjectLifecycle, UpdateListsHoldOnlyTypesThatOverrideTheHooks)
{
    auto& go = GameObject::Create("a");
    go.AddComponent<Quiet>();
    go.AddComponent<Recorder>();
    harness.Step(3);
    // The quiet one was called once by the base hooks and then dropped.
    EXPECT_EQ(SceneRuntime::RegisteredCount(SceneRuntime::UpdateList), 1u);
    EXPECT_EQ(SceneRuntime::RegisteredCount(SceneRuntime::LateUpdateList), 1u);
    // Neither component type overrides the fixed-update hook.
    EXPECT_EQ(SceneRuntime::RegisteredCount(SceneRuntime::FixedUpdateList), 0u);
}

TEST_F(SceneObjectLifecycle, DestroyingManyObjectsFromOneUpdateLeavesTheRestRunning)
{
    // References rather than pointers, since half of the objects die and the last loop still has
    // to ask about them.
    std::vector<ObjectRef<GameObject>> objects;
    for (int i = 0; i < 20; ++i)
        objects.emplace_back(WithRecorder(("o" + std::to_string(i)).c_str()));
    // Gets Start and the first Update out of the way, so the measured frame is an ordinary one.
    harness.Step();
    // The fifth destroys every odd one, before and after it in the list.
    objects[4]->GetComponent<Recorder>()->onUpdate = [&objects](Recorder&)
    {
        // When o4 runs, o1 and o3 have had their update and o5 to o19 have not. Removing on both
        // sides of the running entry must neither skip a survivor nor call one twice.
        for (size_t i = 1; i < objects.size(); i += 2)
            DestroyImmediate(objects[i].Get());
    };
    s_calls.clear();
    harness.Step();
    int updates = 0;
    // The dot matters: "o6.LateUpdate" ends with "LateUpdate", so it is not counted.
    for (auto& call : s_calls)
        if (call.ends_with(".Update"))
            ++updates;
    // o0..o4 ran (five), then the even ones after it: o6, o8, ..., o18 (seven).
    EXPECT_EQ(updates, 12);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(static_cast<bool>(objects[i]), i % 2 == 0);
}

TEST_F(SceneObjectLifecycle, ComponentLookupsFollowTheTree)
{
    auto& root = GameObject::Create("root");
    auto& mid = GameObject::Create("mid");
    auto& leaf = GameObject::Create("leaf");
    mid.GetTransform().SetParent(&root.GetTransform());
    leaf.GetTransform().SetParent(&mid.GetTransform());
    auto& inLeaf = leaf.AddComponent<Quiet>();
    auto& inRoot = root.AddComponent<Recorder>();

    EXPECT_EQ(root.GetComponentInChildren<Quiet>(), &inLeaf);
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &inRoot);
    EXPECT_EQ(leaf.GetComponent<Transform>(), &leaf.GetTransform());
    // The Transform counts as a component: root has it and the Recorder. Over the whole tree that
    // makes three transforms, one Quiet and one Recorder, five in all.
    EXPECT_EQ(root.GetComponents<Component>().size(), 2u);
    EXPECT_EQ(root.GetComponentsInChildren<Component>().size(), 5u);

    // Also makes leaf inactive in the hierarchy, though its own flag is untouched, so the default
    // search no longer finds its component.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Quiet>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Quiet>(true), &inLeaf);
    // Inactive objects on the way up are passed over; the active root still counts.
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &inRoot);
    // The upward search begins at leaf itself. Its own Quiet is skipped because leaf is inactive,
    // and is found when inactive objects are included.
    EXPECT_EQ(leaf.GetComponentInParent<Quiet>(), nullptr);
    EXPECT_EQ(leaf.GetComponentInParent<Quiet>(true), &inLeaf);
}

namespace
{

// Has no tie to Component, so finding it through GetComponent depends on the actual type of the
// component, not on its base class.
class IGreeter
{
public:
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};

class Greeter : public Component, public IGreeter
{
public:
    std::string Greet() const override { return "hi " + GetGameObject().Name(); }
};

// Holds a reference into its own tree and one outside it.
class Linker : public Component
{
public:
    ObjectRef<GameObject> inside;
    ObjectRef<GameObject> outside;
    int value = 0;

protected:
    // Called on the copy during Instantiate. Both fields go through Remap because the component
    // need not know which target lies in the copied tree: a copied target yields its copy, another
    // one comes back unchanged. Without this, the copy's inside would still point at the
    // original's child.
    void RemapReferences(const InstantiateMap& map) override
    {
        inside = map.Remap(inside);
        outside = map.Remap(outside);
    }
};

class NotCopyable : public Component
{
public:
    // Has to be spelled out, because declaring the copy constructor suppresses the implicit
    // default one.
    NotCopyable() = default;
    NotCopyable(const NotCopyable&) = delete;
};

} // namespace

TEST_F(SceneObjectLifecycle, LookupByInterface)
{
    auto& go = GameObject::Create("g");
    // Added first, so the lookup has to pass over a component that does not implement the
    // interface.
    go.AddComponent<Quiet>();
    go.AddComponent<Greeter>();
    auto* greeter = go.GetComponent<IGreeter>();
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->Greet(), "hi g");
}

TEST_F(SceneObjectLifecycle, InstantiateCopiesTheTreeAndRemapsReferencesInsideIt)
{
    auto& other = GameObject::Create("other");
    auto& root = GameObject::Create("root");
    auto& child = GameObject::Create("child");
    child.GetTransform().SetParent(&root.GetTransform());
    child.GetTransform().SetLocalPosition({1, 2, 3});
    child.SetLayer(4);
    auto& linker = root.AddComponent<Linker>();
    linker.inside = child;
    linker.outside = other;
    linker.value = 7;
    // Moves the child along with it: the copied child is expected at (10,0,0) + (1,2,3) =
    // (11,2,3).
    root.GetTransform().SetPosition({10, 0, 0});

    auto& copy = Instantiate(root);
    // An assertion that stops the test, as the next line needs a first child.
    ASSERT_EQ(copy.GetTransform().ChildCount(), 1);
    auto& childCopy = copy.GetTransform().GetChild(0).GetGameObject();
    EXPECT_NE(&childCopy, &child);
    EXPECT_EQ(childCopy.Name(), "child");
    EXPECT_EQ(childCopy.Layer(), 4);
    EXPECT_EQ(childCopy.GetTransform().Position(), Vector3(11, 2, 3));
    auto* linkerCopy = copy.GetComponent<Linker>();
    ASSERT_NE(linkerCopy, nullptr);
    EXPECT_EQ(linkerCopy->value, 7);
    EXPECT_EQ(linkerCopy->inside.Get(), &childCopy);
    EXPECT_EQ(linkerCopy->outside.Get(), &other);

    root.AddComponent<NotCopyable>();
    // Taken before the failing copy. An equal count afterwards shows that the exception leaves no
    // half-built tree behind in the scene.
    int roots = SceneManager::GetActiveScene().RootCount();
    EXPECT_THROW(Instantiate(root), InvalidOperationException);
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), roots);
}

TEST_F(SceneObjectLifecycle, ScenesAndKeptObjects)
{
    auto& first = SceneManager::LoadScene("first", LoadSceneMode::Single);
    auto& kept = GameObject::Create("kept");
    auto& child = GameObject::Create("child");
    child.GetTransform().SetParent(&kept.GetTransform());
    auto& dropped = GameObject::Create("dropped");
    ObjectRef<GameObject> keptRef(kept), droppedRef(dropped);
    EXPECT_EQ(&dropped.GetScene(), &first);

    // Asking for a child keeps its whole tree.
    SceneManager::DontDestroyOnLoad(child);
    EXPECT_EQ(kept.GetScene().Name(), SceneManager::KeptSceneName);
    EXPECT_EQ(child.GetScene().Name(), SceneManager::KeptSceneName);

    // Single mode unloads the first scene and dropped with it. The kept tree survives because it
    // was moved to a scene of its own.
    auto& second = SceneManager::LoadScene("second", LoadSceneMode::Single);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
    EXPECT_EQ(&SceneManager::GetActiveScene(), &second);
    EXPECT_EQ(SceneManager::GetSceneByName("first"), nullptr);

    auto& extra = SceneManager::LoadScene("extra", LoadSceneMode::Additive);
    auto& mover = GameObject::Create("mover");
    SceneManager::MoveGameObjectToScene(mover, extra);
    EXPECT_EQ(&mover.GetScene(), &extra);
    // mover has left, and kept lives in the kept scene, so no root remains here.
    EXPECT_EQ(second.RootCount(), 0);
    // child hangs below kept, and a move on its own is refused.
    EXPECT_THROW(SceneManager::MoveGameObjectToScene(child, extra), ArgumentException);
}

TEST_F(SceneObjectLifecycle, RoutinesStopWhenTheComponentIsDisabledOrDestroyed)
{
    auto& go = GameObject::Create("a");
    auto& c = go.AddComponent<Quiet>();
    int ticks = 0;
    // The counter is a reference parameter, and the coroutine holds that reference, not a copy. It
    // must therefore outlive every resumption of the routine.
    auto counting = [](int& t) -> Routine
    {
        while (true)
        {
            ++t;
            co_yield nullptr;
        }
    };
    auto handle = c.StartRoutine(counting(ticks));
    // Starting runs the body up to its first yield at once. Yielding nullptr then waits one frame,
    // so two steps bring the count to 3.
    EXPECT_EQ(ticks, 1);
    harness.Step(2);
    EXPECT_EQ(ticks, 3);
    // Ends the routine for good rather than pausing it: the handle reads done, and enabling the
    // component again requires a new start.
    c.SetEnabled(false);
    EXPECT_TRUE(handle->IsDone());
    harness.Step(2);
    EXPECT_EQ(ticks, 3);

    // Not started on a disabled component.
    auto refused = c.StartRoutine(counting(ticks));
    // The caller still gets a usable handle, already done, and the body has not run at all, as the
    // unchanged count shows.
    EXPECT_TRUE(refused->IsDone());
    EXPECT_EQ(ticks, 3);

    c.SetEnabled(true);
    auto again = c.StartRoutine(counting(ticks));
    EXPECT_EQ(ticks, 4);
    DestroyImmediate(&go);
    // The handle can still be asked after its component is gone.
    EXPECT_TRUE(again->IsDone());
    harness.Step();
    EXPECT_EQ(ticks, 4);
}

TEST_F(SceneObjectLifecycle, RoutineWaitsResumeInLaterFramesOrAtTheEndOfTheFrame)
{
    std::vector<std::string> steps;
    auto routine = [](std::vector<std::string>& out) -> Routine
    {
        out.push_back("start@" + std::to_string(Time::FrameCount()));
        co_yield WaitForSeconds(0);
        out.push_back("zero@" + std::to_string(Time::FrameCount()));
        co_yield WaitForEndOfFrame();
        out.push_back("end@" + std::to_string(Time::FrameCount()));
        co_yield WaitForSeconds(0.1f);
        out.push_back("tenth@" + std::to_string(Time::FrameCount()));
    };
    auto& go = GameObject::Create("a");
    auto& c = go.AddComponent<Quiet>();
    // Runs one frame first, so that the routine starts with FrameCount at 1.
    harness.Step();
    c.StartRoutine(routine(steps));
    // The last wait begins at the end of frame 2. Six frames of 16 ms give 96 ms, too little for
    // 0.1 s; the seventh gives 112 ms, and that is frame 9.
    harness.Step(9, 16);
    // Started in frame 1; the wait of 0 s resumes in frame 2, never at once; the end-of-frame
    // wait resumes in frame 2 itself; 0.1 s of 16 ms frames is done in frame 9.
    EXPECT_EQ(steps, (std::vector<std::string>{"start@1", "zero@2", "end@2", "tenth@9"}));
}

TEST_F(SceneObjectLifecycle, DelayedDestroyWaitsForScaledTime)
{
    auto& go = WithRecorder("a");
    ObjectRef<GameObject> ref(go);
    harness.Step();
    Destroy(&go, 0.5f);
    // 18 frames of 16 ms are 288 ms, short of the 500 ms delay. The frame stepped earlier does not
    // count, as Destroy had not been called yet.
    harness.Step(18, 16);
    // 0.29 s: still there and still updated.
    EXPECT_TRUE(ref);
    s_calls.clear();
    harness.Step(1, 16);
    EXPECT_EQ(s_calls.front(), "a.Update");
    // Brings the total to 34 frames, or 544 ms. The delay runs out on the way, since 31 frames are
    // 496 ms and 32 are 512 ms.
    harness.Step(15, 16);
    EXPECT_FALSE(ref);
    EXPECT_EQ(s_calls.back(), "a.OnDestroy");
}
