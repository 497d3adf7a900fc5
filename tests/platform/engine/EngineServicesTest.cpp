/*
 * Tests engine services whose results can be worked out by hand: random ranges, parallel loops,
 * animation curves and clips, and frame pacing. Random draws come from a scripted source or a
 * fixed seed, and parallel work is checked only after Complete has returned. The animation and
 * pacing tests step an engine harness by set amounts of time, so poses and frame counts follow
 * from simple arithmetic. Curves are tested alone first, and the clips are then built from them.
 */
#include "platform/engine/Animation.h"
#include "platform/engine/EngineLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JobHandle.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{

// Gives back a fixed sequence of raw values.
class ScriptedSource : public IRandomSource
{
public:
    explicit ScriptedSource(std::vector<uint32_t> values) : _values(std::move(values)) {}
    // Wraps round at the end of the list, so the list must hold at least one value.
    uint32_t NextUInt() override { return _values[_next++ % _values.size()]; }

private:
    std::vector<uint32_t> _values;
    size_t _next = 0;
};

} // namespace

TEST(EngineRandom, RangesFromAnInjectedSource)
{
    // Each call below uses up the next raw value: 0 maps to 0, the largest to 1, and 0x80000000 to
    // one half, hence 15 between 10 and 20. The order of the calls is therefore part of the test.
    Random::SetSource(
        std::make_shared<ScriptedSource>(std::vector<uint32_t>{0, 0xFFFFFFFFu, 0x80000000u, 7}));
    EXPECT_EQ(Random::Value(), 0.0f);
    EXPECT_EQ(Random::Value(), 1.0f);
    EXPECT_NEAR(Random::Range(10.0f, 20.0f), 15.0f, 1e-3f);
    // 7 mod (5 - (-2)) = 0: the low end; the high end of an int range is never drawn.
    EXPECT_EQ(Random::Range(-2, 5), -2);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(4, 1), 4);
    // Drops the scripted source, so that the seed decides the numbers from here on.
    Random::SetSource(nullptr);

    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Random::Range(0, 1000), first[static_cast<size_t>(i)]);
    for (int i = 0; i < 1000; ++i)
    {
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        // The width of this range is 2^32 - 1, which does not fit a signed int, so it exercises
        // the overflow edge of the range arithmetic.
        int n = Random::Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(n, INT32_MAX);
        ASSERT_LE(Random::InsideUnitCircle().SqrMagnitude(), 1.0f + 1e-6f);
    }
}

TEST(ConcurrencyParallelFor, FillsARawBufferAndRethrowsFailures)
{
    // No result i * 2 equals -1, so an element that was skipped would show. 10007 is not a
    // multiple of 64: 156 full batches leave a last one of 23.
    std::vector<int> buffer(10007, -1);
    auto handle =
        ParallelFor::Schedule<int>(std::span<int>(buffer), 64, [](int i, int& value) { value = i * 2; });
    // The workers write into the vector's own memory, so it must stay alive and unread until this
    // returns.
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], static_cast<int>(i) * 2);

    std::atomic<int> ran{0};
    auto failing = ParallelFor::Schedule(100, 10,
                                         [&](int i)
                                         {
                                             // Counted before the throw: the batch 50..59 adds six
                                             // (50 to 55) and the nine others add ten each, which
                                             // makes 96.
                                             ran.fetch_add(1);
                                             if (i == 55)
                                                 throw std::runtime_error("bad chunk");
                                         });
    // The exception thrown in the batch comes out here, in the thread that waits.
    EXPECT_THROW(failing.Complete(), std::runtime_error);
    // The failing batch stopped at its failure; every other batch ran whole.
    EXPECT_EQ(ran.load(), 96);

    // Nothing to do completes at once.
    ParallelFor::Run(0, 8, [](int) { FAIL(); });
}

TEST(EngineCurves, HermiteBetweenKeysAndClampedOutside)
{
    // From value 0 at time 0 to value 10 at time 2, so time 1 gives 5. Before and after the keys
    // the end values hold.
    AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 10);
    EXPECT_NEAR(linear.Evaluate(1), 5, 1e-5f);
    EXPECT_NEAR(linear.Evaluate(-1), 0, 1e-5f);
    EXPECT_NEAR(linear.Evaluate(3), 10, 1e-5f);
    // Flat tangents ease in and out: at a quarter, 3t^2 - 2t^3 = 0.15625.
    AnimationCurve eased({Keyframe{0, 0}, Keyframe{1, 1}});
    EXPECT_NEAR(eased.Evaluate(0.25f), 0.15625f, 1e-5f);
    AnimationCurve stepped({Keyframe{0, 1, 0, INFINITY}, Keyframe{1, 5}});
    // The infinite outgoing tangent makes a step: the first key's value holds until the next key.
    // Nothing is interpolated, so the comparison can be exact.
    EXPECT_EQ(stepped.Evaluate(0.9f), 1);
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
}

TEST(EngineAnimation, PlayCrossFadeAndStop)
{
    Testing::EngineHarness harness;
    auto& go = GameObject::Create("animated");
    auto& child = GameObject::Create("arm");
    child.GetTransform().SetParent(&go.GetTransform());
    auto& animation = go.AddComponent<Animation>();

    auto rise = std::make_shared<AnimationClip>();
    // An empty path means the object that carries the Animation; "arm" is looked up as its child,
    // which is why the parent is set above.
    rise->SetCurve("", TransformProperty::LocalPositionY, AnimationCurve::Linear(0, 0, 1, 10));
    rise->SetCurve("arm", TransformProperty::LocalEulerY, AnimationCurve::Linear(0, 0, 1, 90));
    auto hold = std::make_shared<AnimationClip>();
    hold->SetCurve("", TransformProperty::LocalPositionY, AnimationCurve::Constant(0, 1, 20));
    hold->SetWrapMode(WrapMode::Loop);
    animation.AddClip(rise, "rise");
    animation.AddClip(hold, "hold");

    EXPECT_FALSE(animation.Play("missing"));
    // The first frame measures no time, so it is spent before Play and each later step counts in
    // full.
    harness.Step();
    ASSERT_TRUE(animation.Play("rise"));
    // Frames of at most a third of a second count whole.
    harness.Step(2, 250);
    // Two steps of 250 ms put the clip at 0.5 s: half of 10 and half of 90.
    EXPECT_NEAR(go.GetTransform().LocalPosition().y, 5, 1e-3f);
    EXPECT_NEAR(child.GetTransform().LocalEulerAngles().y, 45, 1e-2f);
    EXPECT_TRUE(animation.IsPlaying("rise"));
    harness.Step(3, 250);
    // Played once: the last pose stays and the clip no longer plays.
    EXPECT_NEAR(go.GetTransform().LocalPosition().y, 10, 1e-3f);
    EXPECT_FALSE(animation.IsPlaying());

    // Playing a finished clip starts it again from 0, so the two steps of 250 ms below bring it to
    // 0.5 s.
    animation.Play("rise");
    harness.Step(1, 250);
    animation.CrossFade("hold", 0.5f);
    harness.Step(1, 250);
    // Half way through the fade: rise at 0.5 s gives 5, hold gives 20, equal weights.
    EXPECT_NEAR(go.GetTransform().LocalPosition().y, 12.5f, 1e-2f);
    // The fade is now 0.55 s old and past its 0.5 s, so the old clip has dropped out and only the
    // held value is left.
    harness.Step(1, 300);
    EXPECT_FALSE(animation.IsPlaying("rise"));
    EXPECT_TRUE(animation.IsPlaying("hold"));
    EXPECT_NEAR(go.GetTransform().LocalPosition().y, 20, 1e-3f);
    // 2.5 s is well past the one-second clip, so only its loop mode keeps it playing.
    harness.Step(10, 250);
    EXPECT_TRUE(animation.IsPlaying("hold"));
    animation.Stop();
    EXPECT_FALSE(animation.IsPlaying());
}

TEST(EngineFramePacing, RenderIntervalAndTargetRate)
{
    Testing::EngineHarness harness;
    int rendered = 0;
    EngineLoop::SetRenderCallback([&] { ++rendered; });
    EngineLoop::SetRenderFrameInterval(3);
    // Compared as a difference, so frames rendered earlier do not matter.
    int before = Time::RenderedFrameCount();
    harness.Step(9);
    EXPECT_EQ(rendered, 3);
    EXPECT_EQ(Time::RenderedFrameCount() - before, 3);
    // An interval below 1 is raised to 1, which renders every frame.
    EngineLoop::SetRenderFrameInterval(0);
    EXPECT_EQ(EngineLoop::RenderFrameInterval(), 1);
    EngineLoop::SetTargetFrameRate(40);
    // 1000 ms / 40 = 25 ms. A rate of -1 below means no limit, given as a period of zero.
    EXPECT_EQ(EngineLoop::FramePeriod(), std::chrono::milliseconds(25));
    EngineLoop::SetTargetFrameRate(-1);
    EXPECT_EQ(EngineLoop::FramePeriod(), std::chrono::nanoseconds(0));
}
