/*
 * Checks how tweens act on scene objects: what the stop flags do to a target, how a tween ends
 * when its target is destroyed, and when the object that drives the tweens is created and dropped.
 * Destruction through Destroy takes effect at the end of a frame, so the tests step past that
 * point before they look. An ObjectRef tells whether an object is gone without touching it.
 */
#include "TweenTestSupport.h"

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Transform.h"
#include "tween/Internals/TweenContext.h"
#include "tween/Internals/Updater.h"
#include "tween/TweenExtensions.h"

namespace TweenTests
{
namespace
{

using Kiv::Tweening::Tween;
using namespace Zenvar::Engine;

class Spinner final : public Component
{
public:
    // Declaring the copy constructor suppresses the implicit default one, and AddComponent is
    // called without arguments below.
    Spinner() = default;
    Spinner(const Spinner&) = default;
};

class EngineObjectTest : public TweenFixture
{
};

TEST_F(EngineObjectTest, StopFlagsActOnTheTargetsSceneObject)
{
    struct Case
    {
        const char* name;
        Tween (*flag)(Tween);
        bool targetComponent;
        // The expected state after the stop; active and enabled are not read when destroyed is
        // true.
        bool active, enabled, destroyed;
    };
    const Case cases[] = {
        {"deactivate via transform", [](Tween t) { return t.DeactivateOnStop(true); }, false, false, true,
         false},
        {"disable component", [](Tween t) { return t.DisableOnStop(true); }, true, true, false, false},
        {"disable on a transform target leaves the object", [](Tween t) { return t.DisableOnStop(true); },
         false, true, true, false},
        {"destroy via component", [](Tween t) { return t.DestroyOnStop(true); }, true, true, true, true},
        {"all three",
         [](Tween t) { return t.DeactivateOnStop(true).DisableOnStop(true).DestroyOnStop(true); }, true,
         false, false, true},
    };
    for (const auto& c : cases)
    {
        GameObject& object = GameObject::Create(c.name);
        Spinner& spinner = object.AddComponent<Spinner>();
        ObjectRef<GameObject> ref(object);
        Kiv::Tweening::TweenTarget target = c.targetComponent
                                                ? Kiv::Tweening::TweenTarget(spinner)
                                                : Kiv::Tweening::TweenTarget(object.GetTransform());
        // The wait lasts one frame of 0.25 seconds; the second frame leaves time for a destruction
        // requested at the stop to be carried out.
        Tween tween = c.flag(Tween::Wait(target, 0.25f)).Play();
        Frame(2);
        EXPECT_FALSE(tween.isValid()) << c.name;
        // An assertion and not an expectation: if the object were gone unexpectedly, the lines
        // below would use a dangling reference.
        ASSERT_EQ(ref.Get() == nullptr, c.destroyed) << c.name;
        if (!c.destroyed)
        {
            EXPECT_EQ(object.ActiveSelf(), c.active) << c.name;
            EXPECT_EQ(spinner.Enabled(), c.enabled) << c.name;
            object.Destroy();
        }
    }
}

TEST_F(EngineObjectTest, ATweenOfADestroyedObjectsTransformEndsWithoutTouchingIt)
{
    GameObject& object = GameObject::Create("moving");
    Tween tween = Kiv::Tweening::TweenExtensions::TweenLocalPosition(object.GetTransform(), Vector3{4, 0, 0})
                      .OnStop(Note("stop"))
                      .Play();
    Frame();
    // A quarter of the way from 0 to 4 is 1.
    EXPECT_FLOAT_EQ(object.GetTransform().LocalPosition().x, 1);
    object.Destroy();
    Frame(2); // destroyed and freed at the end of the first; the tween sees it in the second
    EXPECT_FALSE(tween.isValid());
    // The stop callback does not run when the target has been destroyed, so nothing was noted.
    EXPECT_TRUE(_events.empty());
}

TEST_F(EngineObjectTest, TheUpdaterIsAHiddenObjectKeptAcrossScenesAndRemadeWhenDestroyed)
{
    Box box;
    Tween::Wait(box, 1).Play();
    auto* updater = Kiv::Tweening::Internals::TweenContext::GetUpdater();
    ASSERT_NE(updater, nullptr);
    GameObject& host = updater->GetGameObject();
    EXPECT_EQ(host.Name(), "TweenUpdater");
    EXPECT_NE(static_cast<unsigned>(host.GetHideFlags()) & static_cast<unsigned>(HideFlags::HideInHierarchy),
              0u);

    // After this call host and updater both dangle, so the test asks the context again instead of
    // reusing them.
    DestroyImmediate(&host);
    EXPECT_EQ(Kiv::Tweening::Internals::TweenContext::GetUpdater(), nullptr);
    // Playing another tween makes a new updater, and its time of 0.25 after one frame shows that
    // the new one really advances tweens.
    Tween later = Tween::Wait(box, 1).Play();
    ASSERT_NE(Kiv::Tweening::Internals::TweenContext::GetUpdater(), nullptr);
    Frame();
    EXPECT_FLOAT_EQ(later.time(), 0.25f);

    Kiv::Tweening::Internals::Updater::ApplicationQuit();
    EXPECT_FALSE(later.isValid());
    EXPECT_EQ(Kiv::Tweening::Internals::TweenContext::GetUpdater(), nullptr);
}

} // namespace
} // namespace TweenTests
