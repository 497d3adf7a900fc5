/*
 * Plays animations on a one-bone skeleton and checks what the animation state reports and which
 * pose it leaves. Nearly all the pose tests go through one fixture whose Step advances the state
 * and then applies it to the body, so each expected number follows from the seconds passed in. The
 * same fixture logs the state's callbacks as strings, and a table of short scripts is compared
 * with that log, order included. Because the animations hold constant values, a rotation or
 * position between two of them comes from mixing or layering, not from keyframe interpolation.
 * Unless a test sets a mix, a change of animation fades over 0.1 seconds.
 */
#include "SkeletonFixture.h"

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonException.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Zenvar::Skeletal;
using namespace Zenvar::Skeletal::Testing;

namespace
{

// One bone "b" (setup rotation 0). Every animation lasts one second.
const char* const StateSkeleton = R"({
  "bones": [ { "name": "b" } ],
  "events": { "tick": {} },
  "animations": {
    "zero":   { "bones": { "b": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 0 } ] } } },
    "ninety": { "bones": { "b": { "rotate": [ { "time": 0, "angle": 90 }, { "time": 1, "angle": 90 } ] } } },
    "move":   { "bones": { "b": { "translate": [ { "time": 0, "x": 10 }, { "time": 1, "x": 10 } ] } } },
    "loop":   { "bones": { "b": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 0 } ] } },
                "events": [ { "time": 0.5, "name": "tick" } ] }
  }
})";

// One state, one body and the log of what the state reported. The listeners capture this, so a
// copied or moved fixture would still log into the old object; build it in place and use it by
// reference.
struct StateFixture
{
    // Members initialise in declaration order: the state data and the body both need Loaded, and
    // the state needs Data. Moving Loaded or Data further down would hand an unbuilt pointer to
    // the ones that use it.
    LoadedFixture Loaded = LoadFixture(StateSkeleton);
    std::shared_ptr<AnimationStateData> Data = std::make_shared<AnimationStateData>(Loaded.Data);
    AnimationState State{Data};
    Skeleton Body{Loaded.Data};
    std::vector<std::string> Log;

    StateFixture()
    {
        // Captured by value in the listeners below, because this local is gone once the
        // constructor returns while the listeners stay in the state.
        auto name = [](TrackEntry& e) { return e.Animation()->Name(); };
        State.Start.push_back([this, name](TrackEntry& e) { Log.push_back("start:" + name(e)); });
        State.Interrupt.push_back([this, name](TrackEntry& e) { Log.push_back("interrupt:" + name(e)); });
        State.Complete.push_back([this, name](TrackEntry& e) { Log.push_back("complete:" + name(e)); });
        State.End.push_back([this, name](TrackEntry& e) { Log.push_back("end:" + name(e)); });
        // Logs the name of the event, not of the animation, so the "tick" of "loop" shows as
        // "event:tick".
        State.Event.push_back([this](TrackEntry&, const Event& ev) { Log.push_back("event:" + ev.Data->Name); });
    }

    // Advances the state, poses the body and returns the local rotation of "b". Update comes first
    // so that the pose shows the time after delta; Step(0) applies the present state without
    // moving it. The body is not reset between steps, so a value left by an earlier step would
    // show up here.
    float Step(float delta)
    {
        State.Update(delta);
        State.Apply(Body);
        return Body.Bones()[0]->Rotation;
    }
};

// A script run on a new fixture and the exact log it must leave. A "|" in Expected is pushed by
// the script itself, to show which step raised which callbacks.
struct QueueCase
{
    const char* Name;
    std::function<void(StateFixture&)> Run;
    std::vector<std::string> Expected;
};

// The table fixes the order of the callbacks as well as their number. With a mix, the old entry
// ends after the new one has started; without one, it ends before.
TEST(SkeletonAnimationState, CallbackOrderForQueueAndInterruptCases)
{
    const QueueCase cases[] = {
        {"replace with a mix",
         [](StateFixture& f)
         {
             f.State.SetAnimation(0, "zero", false);
             f.Step(0.5f);
             f.State.SetAnimation(0, "ninety", false);
             f.Step(0.2f);
         },
         {"start:zero", "interrupt:zero", "start:ninety", "end:zero"}},
        {"replace without a mix ends at once",
         [](StateFixture& f)
         {
             // Replaces the 0.1 default for this pair and direction. With no fade to wait for,
             // "zero" ends inside SetAnimation, before "ninety" starts and with no Step at all.
             f.Data->SetMix("zero", "ninety", 0);
             f.State.SetAnimation(0, "zero", false);
             f.State.SetAnimation(0, "ninety", false);
         },
         {"start:zero", "interrupt:zero", "end:zero", "start:ninety"}},
        {"queued entry starts a mix before the end",
         [](StateFixture& f)
         {
             f.State.SetAnimation(0, "zero", false);
             f.State.AddAnimation(0, "ninety", false, 0);
             f.Step(0.85f); // queued start is at 1 - 0.1
             f.Log.push_back("|");
             // Time 0.95 is past the queued start at 0.9, so "ninety" takes over while "zero"
             // still has 0.05 to play.
             f.Step(0.1f);
             f.Log.push_back("|");
             // At 1.05 the outgoing "zero" has passed its own end at 1 and the 0.1 fade is over.
             // It goes on advancing while it fades, which is why it still reports complete before
             // end.
             f.Step(0.1f);
         },
         {"start:zero", "|", "interrupt:zero", "start:ninety", "|", "complete:zero", "end:zero"}},
        {"looping completes once per pass",
         [](StateFixture& f)
         {
             f.State.SetAnimation(0, "zero", true);
             // Update alone is enough for complete. The track time goes 0.6, 1.2, 2.2 and crosses
             // 1 and then 2, which gives two completions.
             f.State.Update(0.6f);
             f.State.Update(0.6f);
             f.State.Update(1.0f);
         },
         {"start:zero", "complete:zero", "complete:zero"}},
        {"events fire when applied, each pass",
         [](StateFixture& f)
         {
             f.State.SetAnimation(0, "loop", true);
             f.Step(0.6f);
             f.Step(0.6f);
             f.Step(0.4f);
         },
         {"start:loop", "event:tick", "complete:loop", "event:tick"}},
        {"empty animation fades out and clears the track",
         [](StateFixture& f)
         {
             f.State.SetAnimation(0, "zero", false);
             // An entry named "<empty>" that fades "zero" out over 0.2 seconds. The steps below
             // reach 0.21, just past the fade, and the track is then left with neither entry.
             f.State.SetEmptyAnimation(0, 0.2f);
             f.Step(0.2f);
             f.Step(0.01f);
         },
         {"start:zero", "interrupt:zero", "start:<empty>", "complete:<empty>", "end:zero", "end:<empty>"}},
        {"clearing ends the current entry and those it fades over",
         [](StateFixture& f)
         {
             f.State.SetAnimation(0, "zero", false);
             f.State.SetAnimation(0, "ninety", false);
             // Clearing does not wait for the mix: both entries end at once, the current one first
             // and then the one it was fading over.
             f.State.ClearTrack(0);
         },
         {"start:zero", "interrupt:zero", "start:ninety", "end:ninety", "end:zero"}},
        {"setting drops what was queued",
         [](StateFixture& f)
         {
             f.State.SetAnimation(0, "zero", false);
             f.State.AddAnimation(0, "ninety", false, 0);
             f.State.SetAnimation(0, "move", false);
             // Two seconds pass the end of both entries, so "move" and the fading "zero" each
             // complete. "ninety" was queued behind "zero" and leaves no trace in the log.
             f.Step(2);
         },
         {"start:zero", "interrupt:zero", "start:move", "complete:move", "complete:zero", "end:zero"}},
        {"events of an entry mixing out are not fired",
         [](StateFixture& f)
         {
             // A one-second mix keeps "loop" on the track for the whole script. With the 0.1
             // default it would be gone before the last step finished, and a missing tick would
             // prove less.
             f.Data->SetMix("loop", "zero", 1);
             f.State.SetAnimation(0, "loop", true);
             f.Step(0.4f);
             f.State.SetAnimation(0, "zero", false);
             f.Step(0.2f); // the loop passes 0.5 while fading
         },
         {"start:loop", "interrupt:loop", "start:zero"}},
        {"a listener may set the next animation",
         [](StateFixture& f)
         {
             auto entry = f.State.SetAnimation(0, "zero", false);
             // Runs inside the state's own Update, so the track changes while it is being
             // advanced. The interrupt and start of the nested call must follow the complete that
             // caused them.
             entry->Complete = [&f](TrackEntry&) { f.State.SetAnimation(0, "ninety", false); };
             f.Step(1.0f);
         },
         {"start:zero", "complete:zero", "interrupt:zero", "start:ninety"}},
    };
    for (const auto& c : cases)
    {
        // New for each case, since a mix set by one script, such as the 0 for "zero" to "ninety",
        // would otherwise change the ones after it.
        StateFixture fixture;
        c.Run(fixture);
        EXPECT_EQ(fixture.Log, c.Expected) << c.Name;
    }
}

// The new entry's share is the elapsed time divided by the mix duration, stopping at 1, and the
// two entries stay linked through MixingFrom for just as long.
TEST(SkeletonAnimationState, MixingWeightsFollowTheElapsedFraction)
{
    StateFixture f;
    f.State.SetAnimation(0, "zero", false);
    EXPECT_FLOAT_EQ(f.Step(0), 0);
    auto ninety = f.State.SetAnimation(0, "ninety", false);
    EXPECT_FLOAT_EQ(ninety->MixDuration(), 0.1f); // the default mix
    auto zero = ninety->MixingFrom();
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->IsMixingOut());
    EXPECT_FALSE(ninety->IsMixingOut());
    // 0.025 of 0.1 seconds is a quarter, so the rotation is a quarter of 90. The next step brings
    // the total to 0.075, three quarters, which gives 67.5.
    EXPECT_NEAR(f.Step(0.025f), 22.5f, 1e-3f);
    EXPECT_NEAR(f.Step(0.05f), 67.5f, 1e-3f);
    // The total is now 0.125, beyond the mix, and the share stops at 1: the result is 90 and not
    // 112.5. The link to "zero" is dropped in the same step.
    EXPECT_NEAR(f.Step(0.05f), 90, 1e-3f);
    EXPECT_FALSE(ninety->MixingFrom());
    EXPECT_FALSE(zero->IsMixingOut());
    EXPECT_TRUE(zero->HasEnded());
}

// Interrupting a running mix makes a chain of three: the newest entry fades over the second, which
// is still fading over the first. The older mix keeps its own clock.
TEST(SkeletonAnimationState, InterruptingAMixContinuesFromTheBlendedPose)
{
    StateFixture f;
    f.State.SetAnimation(0, "zero", false);
    f.Step(0);
    f.State.SetAnimation(0, "ninety", false);
    EXPECT_NEAR(f.Step(0.05f), 45, 1e-3f);
    // A third entry fades in over the unfinished mix: no jump at its start.
    auto move = f.State.SetAnimation(0, "zero", false);
    // Apply without Update, so the new fade stands at 0 and the blended 45 must come back
    // unchanged.
    f.State.Apply(f.Body);
    EXPECT_NEAR(f.Body.Bones()[0]->Rotation, 45, 1e-3f);
    // The older mix finishes (90) while the new entry is half in: halfway to 0.
    EXPECT_NEAR(f.Step(0.05f), 45, 1e-3f);
    // More than the 0.05 seconds left of the newest fade, so the chain is gone and the newest
    // entry alone sets the rotation.
    f.Step(0.2f);
    EXPECT_FALSE(move->MixingFrom());
    EXPECT_NEAR(f.Body.Bones()[0]->Rotation, 0, 1e-3f);
}

// "move" keys only the position and "ninety" only the rotation. Halfway through the fade x is 10 *
// 0.5 = 5, on its way to the setup value 0, and the rotation is 90 * 0.5 = 45.
TEST(SkeletonAnimationState, PropertiesOnlyTheOldEntryKeysReturnToSetup)
{
    StateFixture f;
    f.State.SetAnimation(0, "move", false);
    f.Step(0);
    EXPECT_FLOAT_EQ(f.Body.Bones()[0]->X, 10);
    f.State.SetAnimation(0, "ninety", false);
    f.Step(0.05f);
    EXPECT_NEAR(f.Body.Bones()[0]->X, 5, 1e-3f);
    EXPECT_NEAR(f.Body.Bones()[0]->Rotation, 45, 1e-3f);
    // At 0.15 seconds the fade is over. X must be back at 0 although the current entry has no key
    // for it.
    f.Step(0.1f);
    EXPECT_NEAR(f.Body.Bones()[0]->X, 0, 1e-3f);
}

TEST(SkeletonAnimationState, HigherTracksLayerWithTheirAlpha)
{
    StateFixture f;
    f.State.SetAnimation(0, "move", true);
    auto top = f.State.SetAnimation(1, "ninety", true);
    // Track 1 is applied over track 0 at half strength: from the 0 below it towards 90 gives 45.
    top->SetAlpha(0.5f);
    f.Step(0.3f);
    EXPECT_NEAR(f.Body.Bones()[0]->Rotation, 45, 1e-3f);
    EXPECT_NEAR(f.Body.Bones()[0]->X, 10, 1e-3f); // track 0's value, untouched by track 1
    // Fading track 1 out to nothing returns the rotation to what track 0 gives.
    f.State.SetEmptyAnimation(1, 0.2f);
    // Half of the 0.2 second fade leaves half of the 45, so the alpha and the fade multiply: 90 *
    // 0.5 * 0.5 = 22.5.
    EXPECT_NEAR(f.Step(0.1f), 22.5f, 1e-3f);
    f.Step(0.2f);
    // A step beyond the end of the fade, after which the track must have no current entry.
    f.Step(0.01f);
    EXPECT_FALSE(f.State.GetCurrent(1));
    EXPECT_NEAR(f.Step(0.01f), 0, 1e-3f);
}

TEST(SkeletonAnimationState, TimeScaleDelayAndQueueTiming)
{
    StateFixture f;
    // On an empty track the added entry is current at once, but its time stands still until the
    // delay has run out. After 0.4 + 0.2 seconds, 0.1 is left beyond the 0.5 delay, and that
    // remainder counts as track time.
    auto entry = f.State.AddAnimation(0, "zero", false, 0.5f);
    EXPECT_EQ(f.State.GetCurrent(0), entry);
    f.State.Update(0.4f);
    EXPECT_FLOAT_EQ(entry->TrackTime(), 0);
    f.State.Update(0.2f);
    EXPECT_NEAR(entry->TrackTime(), 0.1f, 1e-5f);

    // The two scales multiply. The entry's 2 turns 0.1 into 0.2, for a total of 0.3; with the
    // state's 0.5 on top, the next 0.1 adds 0.1.
    entry->SetTimeScale(2);
    f.State.Update(0.1f);
    EXPECT_NEAR(entry->TrackTime(), 0.3f, 1e-5f);
    f.State.SetTimeScale(0.5f);
    f.State.Update(0.1f);
    EXPECT_NEAR(entry->TrackTime(), 0.4f, 1e-5f);
    EXPECT_NEAR(entry->AnimationTime(), 0.4f, 1e-5f);

    // A looping entry queues its successor at the end of the pass it is in.
    StateFixture g;
    auto looping = g.State.SetAnimation(0, "loop", true);
    g.State.Update(1.3f);
    auto next = g.State.AddAnimation(0, "zero", false, 0);
    // At 1.3 the loop is in its second pass, which ends at 2. The start lies one mix duration
    // earlier, at 1.9, so that the fade ends with the pass.
    EXPECT_NEAR(next->Delay(), 2 - 0.1f, 1e-5f);
    // TrackTime keeps counting across passes, while AnimationTime wraps into the current one: 1.3
    // becomes 0.3.
    EXPECT_NEAR(looping->AnimationTime(), 0.3f, 1e-5f);
    EXPECT_THROW(g.State.SetAnimation(0, "nothing", false), Zenvar::ArgumentException);
}

} // namespace
