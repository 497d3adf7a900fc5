/*
 * Drives tweens through their whole life, from creation through Play, Pause, looping and stopping
 * to the reuse of their contexts, and checks values, callbacks and handles on the way. Time moves
 * only when a test calls Frame, a quarter second per step, or Update on a manual tween. A tween
 * without a set duration lasts one second, so a frame advances it by a quarter. Callbacks made
 * with Note append their name to _events, which shows both count and order. Later tests cover
 * nested stops, update modes, the pool's state lists and the exact error messages.
 */
#include "TweenTestSupport.h"

#include "platform/base/Exceptions.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "tween/Internals/TweenContext.h"
#include "tween/WaitForTween.h"

#include <functional>
#include <memory>

namespace TweenTests
{
namespace
{

using Kiv::Tweening::Tween;
using Kiv::Tweening::UpdateMode;
using Kiv::Tweening::Internals::TweenContext;
using Strings = std::vector<std::string>;

class TweenEngineTest : public TweenFixture
{
};

TEST_F(TweenEngineTest, ToTweenWritesTheStartValueAndRunsItsPlayCallbackInsidePlay)
{
    // The count goes up with each write through the Counting provider, so it tells a write of an
    // equal value from no write. Creating the tween writes nothing; Play writes the start value 3
    // once.
    Box box{3};
    Tween tween = Tween::To(Counting(), box, 7.0f).OnPlay(Note("play"));
    EXPECT_EQ(box.count, 0);
    tween.Play();
    EXPECT_EQ(_events, Strings{"play"});
    EXPECT_EQ(box.count, 1);
    EXPECT_FLOAT_EQ(box.value, 3);
    Frame();
    // A quarter of the way from 3 to 7 is 3 + 4 * 0.25 = 4.
    EXPECT_FLOAT_EQ(box.value, 4);
    Frame(3);
    EXPECT_FLOAT_EQ(box.value, 7);
    EXPECT_FALSE(tween.isValid());
}

TEST_F(TweenEngineTest, TweensNeverPlayedAreFreedWithTheirStopCallbacksAtTheEndOfTheLateUpdate)
{
    Box box;
    Tween a = Tween::To(BoxValue(), box, 1.0f).OnStop(Note("a"));
    Tween b = Tween::Wait(box, 2).OnStop(Note("b"));
    Tween c = Tween::Group(box).OnStop(Note("c"));
    EXPECT_TRUE(a.isValid() && b.isValid() && c.isValid());
    // One frame is the grace period: a tween must be played, or made an element, before the late
    // update ends. The callbacks run in order of creation, and no value is written to the box.
    Frame();
    EXPECT_EQ(_events, (Strings{"a", "b", "c"}));
    EXPECT_FALSE(a.isValid() || b.isValid() || c.isValid());
    EXPECT_FLOAT_EQ(box.value, 0);
}

TEST_F(TweenEngineTest, PlayOnAPlayingTweenChangesNothingAndPlayOnAPausedOneResumes)
{
    Box box;
    Tween tween = Tween::FromTo(BoxValue(), box, 0.0f, 1.0f).OnPlay(Note("play")).Play();
    Frame();
    tween.Play();
    EXPECT_FLOAT_EQ(tween.time(), 0.25f);
    EXPECT_EQ(_events.size(), 1u);

    tween.Pause();
    EXPECT_TRUE(tween.isPaused());
    EXPECT_FALSE(tween.isPlaying());
    // A paused tween reports a time of 0, but its real position is kept: after the next Play it
    // reads 0.25 again and continues from there. Code that needs the position must read it before
    // pausing.
    EXPECT_FLOAT_EQ(tween.time(), 0);
    Frame(2);
    EXPECT_FLOAT_EQ(box.value, 0.25f);

    tween.Play();
    // Resuming runs the play callback again, whereas Play on a tween already playing did not.
    EXPECT_EQ(_events, (Strings{"play", "play"}));
    EXPECT_FLOAT_EQ(tween.time(), 0.25f);
    Frame();
    EXPECT_FLOAT_EQ(box.value, 0.5f);
}

TEST_F(TweenEngineTest, AHandleKeptAfterItsContextWasReusedIsStale)
{
    Box box;
    Tween old = Tween::Wait(box, 1).Play();
    // Freeing the first tween returns its context to the pool, and the next tween takes it. Both
    // handles then refer to the same context, so the old one must be recognised as stale or it
    // would control the new tween.
    old.Stop(false);
    size_t contexts = TweenContext::AllocatedCount();
    Tween fresh = Tween::Wait(box, 1).Play();
    EXPECT_EQ(TweenContext::AllocatedCount(), contexts) << "the freed context serves the new tween";

    EXPECT_FALSE(old.isValid());
    EXPECT_FALSE(old.isPlaying());
    // Queries on a stale handle answer with false or 0 instead of throwing.
    EXPECT_FLOAT_EQ(old.duration(), 0);
    EXPECT_FALSE(old == fresh);
    try
    {
        old.Play();
        FAIL();
    }
    catch (const Zenvar::InvalidOperationException& e)
    {
        // The two messages differ in the case of one letter: Play says "tween", modifiers such as
        // Delay say "Tween". The checks are exact, so the spellings must not be unified by
        // accident.
        EXPECT_STREQ(e.what(), "Invalid tween");
    }
    try
    {
        old.Delay(1);
        FAIL();
    }
    catch (const Zenvar::InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "Invalid Tween");
    }
    // Stop, Pause and Update on a stale handle do nothing, and must leave the tween now using the
    // context untouched.
    old.Stop(true);
    old.Pause();
    EXPECT_FALSE(old.Update(1));
    EXPECT_TRUE(fresh.isPlaying());
}

TEST_F(TweenEngineTest, LoopCountsAndCallbackOrder)
{
    struct Case
    {
        int loop;
        int frames;
        int plays;
        int stops;
        bool validAfter;
    };
    // Half-second play-throughs, four frames a second.
    const Case cases[] = {
        {2, 6, 3, 3, false},   {2, 5, 3, 2, true},     {1, 4, 2, 2, false},
        {0, 40, 21, 20, true}, {-1, 40, 21, 20, true}, {-7, 40, 21, 20, true},
    };
    for (const auto& c : cases)
    {
        _events.clear();
        Box box;
        Tween tween = Tween::FromTo(BoxValue(), box, 0.0f, 1.0f)
                          .Duration(0.5f)
                          .Loop(c.loop)
                          .OnPlay(Note("play"))
                          .OnStop(Note("stop"))
                          .Play();
        Frame(c.frames);
        int plays = static_cast<int>(std::count(_events.begin(), _events.end(), "play"));
        int stops = static_cast<int>(std::count(_events.begin(), _events.end(), "stop"));
        EXPECT_EQ(plays, c.plays) << "Loop(" << c.loop << ")";
        EXPECT_EQ(stops, c.stops) << "Loop(" << c.loop << ")";
        EXPECT_EQ(tween.isValid(), c.validAfter) << "Loop(" << c.loop << ")";
        // Callbacks strictly alternate, starting with play: a run's stop comes before the next
        // run's play, also when both fall in one frame.
        for (size_t i = 0; i < _events.size(); ++i)
            EXPECT_EQ(_events[i], i % 2 == 0 ? "play" : "stop") << "Loop(" << c.loop << ") event " << i;
        // Ends the endless cases so that they do not run on into the next one. For tweens already
        // finished the handle is stale and this does nothing.
        tween.Stop(false);
    }
}

TEST_F(TweenEngineTest, TheDelayIsWaitedOnlyBeforeTheFirstPlayThrough)
{
    Box box{-1};
    Tween tween = Tween::FromTo(BoxValue(), box, 0.0f, 1.0f).Delay(0.5f).Duration(0.5f).Loop(1).Play();
    // The box keeps -1 through the first quarter second of delay, and the start value appears when
    // the delay is over at 500 ms. At 1000 ms the first run ends and the second begins in the same
    // frame, so the box shows 0, not 1. No second delay follows, and the last run ends at 1500 ms.
    const float expected[] = {-1, 0, 0.5f, 0, 0.5f, 1};
    for (size_t frame = 0; frame < std::size(expected); ++frame)
    {
        Frame();
        EXPECT_FLOAT_EQ(box.value, expected[frame]) << "after " << (frame + 1) * FrameMs << " ms";
    }
    EXPECT_FALSE(tween.isValid());
}

TEST_F(TweenEngineTest, PingPongReachesTheEndHalfWayAndComesBack)
{
    Box box;
    Tween::FromTo(BoxValue(), box, 0.0f, 1.0f).PingPong(true).Play();
    // Both directions share the one-second duration, so the end value is reached after half a
    // second and the start value again after the full second.
    const float expected[] = {0.5f, 1.0f, 0.5f, 0.0f};
    for (size_t frame = 0; frame < std::size(expected); ++frame)
    {
        Frame();
        EXPECT_FLOAT_EQ(box.value, expected[frame]) << "after " << (frame + 1) * FrameMs << " ms";
    }
}

TEST_F(TweenEngineTest, GroupAndSequenceDurations)
{
    Box box;
    Tween sequence = Tween::Sequence(box)
                         .Element(Tween::Wait(box, 1))
                         .Element(Tween::Wait(box, 1))
                         .Element(Tween::Wait(box, 1))
                         .Play();
    Tween group = Tween::Group(box).Element(Tween::Wait(box, 1)).Element(Tween::Wait(box, 2)).Play();
    Tween delayed =
        Tween::Sequence(box).Element(Tween::Wait(box, 1).Delay(0.5f)).Element(Tween::Wait(box, 1)).Play();
    // A sequence adds up its elements, 1 + 1 + 1 = 3, and a group takes its longest, 2. An
    // element's delay counts towards the length: 0.5 + 1 + 1 = 2.5.
    EXPECT_FLOAT_EQ(sequence.duration(), 3);
    EXPECT_FLOAT_EQ(group.duration(), 2);
    EXPECT_FLOAT_EQ(delayed.duration(), 2.5f);
    // Seven frames are 1.75 seconds, just short of the group's end. The single frames after that
    // step across the ends at 2, 2.5 and 3 seconds, so each collection is seen both just before
    // and at its end.
    Frame(7);
    EXPECT_TRUE(group.isValid());
    Frame();
    EXPECT_FALSE(group.isValid());
    Frame(1);
    EXPECT_TRUE(delayed.isValid());
    Frame(1);
    EXPECT_FALSE(delayed.isValid());
    Frame(1);
    EXPECT_TRUE(sequence.isValid());
    Frame(1);
    EXPECT_FALSE(sequence.isValid());
}

TEST_F(TweenEngineTest, SequenceElementsOfTheSameValueStartWhereThePreviousEnded)
{
    Box box{1};
    Tween::Sequence(box)
        .Element(Tween::To(BoxValue(), box, 5.0f))
        .Element(Tween::To(BoxValue(), box, 9.0f))
        .Play();
    Frame(2);
    EXPECT_FLOAT_EQ(box.value, 3);
    Frame(4);
    // After 1.5 seconds the second element is half way. It gives 7 because it runs from 5 to 9;
    // had it taken its start from the box's original 1, the value would be 5.
    EXPECT_FLOAT_EQ(box.value, 7);
    Frame(2);
    EXPECT_FLOAT_EQ(box.value, 9);
}

TEST_F(TweenEngineTest, AnEmptyCollectionCompletesInsidePlay)
{
    Box box;
    // Both factories have the same signature, so one loop covers them through function pointers.
    for (auto make : {&Tween::Group, &Tween::Sequence})
    {
        _events.clear();
        Tween tween = make(box).OnPlay(Note("play")).OnStop(Note("stop")).Play();
        // With no elements the length is zero, so start and end both happen in Play and the
        // returned handle is already stale.
        EXPECT_EQ(_events, (Strings{"play", "stop"}));
        EXPECT_FALSE(tween.isValid());
    }
}

TEST_F(TweenEngineTest, AnElementThatFinishedEarlyRunsItsCallbacksOnEveryLaterFrameOfItsGroup)
{
    Box a;
    Box b;
    Tween::Group(a)
        .Element(
            Tween::FromTo(BoxValue(), a, 0.0f, 1.0f).Duration(0.5f).OnPlay(Note("play")).OnStop(Note("stop")))
        .Element(Tween::FromTo(BoxValue(), b, 0.0f, 1.0f).Duration(1.5f))
        .Play();
    EXPECT_EQ(_events, Strings{"play"});
    Frame(2);
    EXPECT_EQ(_events, (Strings{"play", "stop"}));
    // The group lasts 1.5 seconds and half a second has passed, so three more frames stay inside
    // it. The short element is evaluated at its end in each of them, which adds a play and a stop
    // each time: 4, 6, then 8 events.
    for (int frame = 0; frame < 3; ++frame)
    {
        // Overwrites the box so that the repeated write of the end value can be seen.
        a.value = -1;
        Frame();
        EXPECT_FLOAT_EQ(a.value, 1) << "the end value is written again";
        EXPECT_EQ(_events.size(), 4u + 2u * static_cast<size_t>(frame));
    }
}

TEST_F(TweenEngineTest, StoppingByTargetLeavesCreatedTweensAndElements)
{
    Box box;
    Box other;
    Tween created = Tween::Wait(box, 1);
    Tween element = Tween::Wait(box, 1);
    Tween group = Tween::Group(other).Element(element).Play();
    Tween playing = Tween::Wait(box, 1).Play();
    Tween paused = Tween::Wait(box, 1).Play();
    paused.Pause();
    Tween manual = Tween::Wait(box, 1).UpdateMode(UpdateMode::Manual).Play();
    Tween ofOther = Tween::Wait(other, 1).Play();

    // Ends tweens on the box that are playing, paused or manual. Tweens not yet played are left
    // alone, and so is an element whose own target matches, because its collection controls it and
    // that collection targets the other box.
    Tween::Stop(box, 0, true);
    EXPECT_TRUE(created.isValid());
    EXPECT_TRUE(element.isValid());
    EXPECT_TRUE(group.isValid());
    EXPECT_TRUE(ofOther.isValid());
    EXPECT_FALSE(playing.isValid());
    EXPECT_FALSE(paused.isValid());
    EXPECT_FALSE(manual.isValid());
}

TEST_F(TweenEngineTest, StopsByIdAndTarget)
{
    Box a;
    Box b;
    Tween a1 = Tween::Wait(a, 1).Id(1).Play();
    Tween a2 = Tween::Wait(a, 1).Id(2).Play();
    Tween b1 = Tween::Wait(b, 1).Id(1).Play();
    Tween none = Tween::Wait(b, 1).Play();

    // An id of 0 alone matches nothing, not even tweens that have no id, and an empty target
    // matches nothing even when the id is in use. A forgotten argument therefore does not stop
    // unrelated tweens.
    Tween::Stop(0, true);
    Tween::Stop(Kiv::Tweening::TweenTarget{}, 1, true);
    EXPECT_TRUE(a1.isValid() && a2.isValid() && b1.isValid() && none.isValid());

    // With both a target and an id, both must match: a2 has another id and b1 another target, so
    // they go on. The id alone then reaches b1 whatever its target.
    Tween::Stop(a, 1, false);
    EXPECT_FALSE(a1.isValid());
    EXPECT_TRUE(a2.isValid() && b1.isValid());
    Tween::Stop(1, false);
    EXPECT_FALSE(b1.isValid());
    EXPECT_TRUE(a2.isValid() && none.isValid());
    Tween::StopAll(false);
    EXPECT_FALSE(a2.isValid() || none.isValid());
}

// An engine object with one tweenable member, for the tests that need a target which can be
// destroyed while its C++ storage remains.
struct Prop : Zenvar::Engine::Object
{
    float value = 0;

    static const Zenvar::MemberTable<Prop>& StaticMembers()
    {
        static const auto s_members = Zenvar::MemberTable<Prop>().Field("value", &Prop::value, true);
        return s_members;
    }
};

TEST_F(TweenEngineTest, ADestroyedEngineObjectFreesItsTweenWithoutTheStopCallback)
{
    Prop prop;
    auto provider = Kiv::Tweening::FloatMemberProvider<Prop>::Get("value");
    Tween tween = Tween::FromTo(provider, prop, 0.0f, 1.0f).OnStop(Note("stop")).Play();
    Frame();
    EXPECT_FLOAT_EQ(prop.value, 0.25f);
    // Marks the object destroyed, but the variable still exists, so its value can be read
    // afterwards to show that nothing more was written after 0.25.
    prop.Destroy();
    Frame();
    EXPECT_FALSE(tween.isValid());
    EXPECT_TRUE(_events.empty());
    EXPECT_FLOAT_EQ(prop.value, 0.25f);
}

TEST_F(TweenEngineTest, AReleasedSharedTargetStopsItsTweenInsteadOfBeingWritten)
{
    auto box = std::make_shared<Box>();
    // The shared pointer itself is passed as the target, which lets the tween notice the release.
    // It holds no ownership: the reset below removes the last owner, and the next frame frees the
    // tween without its stop callback.
    Tween tween = Tween::FromTo(BoxValue(), box, 0.0f, 1.0f).OnStop(Note("stop")).Play();
    Frame();
    EXPECT_FLOAT_EQ(box->value, 0.25f);
    box.reset();
    Frame();
    EXPECT_FALSE(tween.isValid());
    EXPECT_TRUE(_events.empty());
}

TEST_F(TweenEngineTest, AnElementWhoseTargetWentAwayIsSkippedByItsGroup)
{
    auto gone = std::make_shared<Box>();
    Box kept;
    Tween group = Tween::Group(kept)
                      .Element(Tween::FromTo(BoxValue(), gone, 0.0f, 1.0f))
                      .Element(Tween::FromTo(BoxValue(), kept, 0.0f, 1.0f))
                      .Play();
    // Only this element loses its target. The group has a live target of its own and keeps running
    // the remaining element, which reaches 0.5 after two frames.
    gone.reset();
    Frame(2);
    EXPECT_TRUE(group.isValid());
    EXPECT_FLOAT_EQ(kept.value, 0.5f);
}

TEST_F(TweenEngineTest, DestroyOnStopDestroysTheTargetObjectWhenTheTweenEnds)
{
    Prop prop;
    Tween::Wait(prop, 0.25f).DestroyOnStop(true).Play();
    Prop kept;
    Tween::Wait(kept, 0.25f).Play();
    // One frame is exactly the 0.25 seconds both waits last. The second object shows that
    // destruction happens only when asked for.
    Frame();
    EXPECT_TRUE(prop.IsDestroyed());
    EXPECT_FALSE(kept.IsDestroyed());
}

TEST_F(TweenEngineTest, ModifierEdgeCases)
{
    Box box;
    // A negative added delay never takes the delay below zero: the tween starts in Play.
    Tween::Wait(box, 1).Delay(2).AddDelay(-5).OnPlay(Note("play")).Play();
    EXPECT_EQ(_events, Strings{"play"});

    Tween manual = Tween::FromTo(BoxValue(), box, 0.0f, 1.0f).UpdateMode(UpdateMode::Manual).Play();
    EXPECT_TRUE(manual.Update(0.5f));
    // A negative step is accepted and returns true, since the tween is still alive, but time does
    // not run backwards: it stays at 0.5.
    EXPECT_TRUE(manual.Update(-0.25f));
    EXPECT_FLOAT_EQ(manual.time(), 0.5f);
    EXPECT_FLOAT_EQ(box.value, 0.5f);
    Frame(4);
    EXPECT_FLOAT_EQ(manual.time(), 0.5f) << "frames do not advance manual tweens";
    // The step that reaches the end returns false, after the end value has been written, so a
    // caller can use the result as its loop condition.
    EXPECT_FALSE(manual.Update(0.5f));
    EXPECT_FLOAT_EQ(box.value, 1);
}

TEST_F(TweenEngineTest, StopAllFromInsideAStopCallbackFreesTheRemainingTweensOnceEach)
{
    Box box;
    Tween::Wait(box, 1)
        .OnStop(
            [this]
            {
                _events.push_back("a");
                Tween::StopAll(true);
            })
        .Play();
    Tween::Wait(box, 1).OnStop(Note("b")).Play();
    Tween::Wait(box, 1).OnStop(Note("c")).Play();
    // The first callback calls StopAll again while this call is still under way. The inner call
    // ends the second and third tweens, and the outer one must then pass over them, or their
    // callbacks would run twice.
    Tween::StopAll(true);
    EXPECT_EQ(_events, (Strings{"a", "b", "c"}));
    EXPECT_FALSE(Tween::IsAnyTweenAnimating());
}

TEST_F(TweenEngineTest, InsideItsStopCallbackATweenIsAlreadyFree)
{
    Box box;
    Tween tween;
    // Starts as true so that a callback that never ran would fail the check.
    bool validInside = true;
    // The handle is assigned before the frame that ends the tween, so the callback, which captures
    // it by reference, sees this tween and not an empty handle.
    tween = Tween::Wait(box, 0.25f).OnStop([&] { validInside = tween.isValid(); }).Play();
    Frame();
    EXPECT_FALSE(validInside);
}

TEST_F(TweenEngineTest, ATweenStartedFromAStopCallbackSurvivesTheBatchThatFreedItsContext)
{
    Box box;
    Tween second;
    Tween started;
    Tween replacement;
    Tween first = Tween::Wait(box, 1)
                      .OnStop(
                          [&]
                          {
                              // Takes the context just freed, then frees the second tween and takes its
                              // context too.
                              started = Tween::Wait(box, 1).Play();
                              second.Stop(false);
                              replacement = Tween::Wait(box, 1).Play();
                          })
                      .Play();
    second = Tween::Wait(box, 1).Play();
    // The new tweens have the same target as this stop and sit in contexts the batch had already
    // selected. They survive only if the batch tells the tweens it picked from later users of the
    // same contexts.
    Tween::Stop(box, 0, true);
    EXPECT_FALSE(first.isValid());
    EXPECT_FALSE(second.isValid());
    EXPECT_TRUE(started.isPlaying());
    EXPECT_TRUE(replacement.isPlaying());
}

TEST_F(TweenEngineTest, ATweenStoppedByItsOwnPlayCallbackIsNotEvaluatedFurther)
{
    Box box{5};
    Tween tween;
    // Play is called separately, once the variable holds the handle, because the callback runs
    // inside Play and stops the tween through that variable.
    tween = Tween::FromTo(Counting(), box, 0.0f, 1.0f).OnPlay([&] { tween.Stop(false); });
    tween.Play();
    EXPECT_FALSE(tween.isValid());
    // The play callback runs before the first write, so stopping there leaves the box at 5 without
    // a single write.
    EXPECT_EQ(box.count, 0);
    EXPECT_FLOAT_EQ(box.value, 5);
}

TEST_F(TweenEngineTest, ALoopingCollectionWithoutLengthRestartsOncePerFrame)
{
    Box box;
    // With no elements and endless repeats, a run takes no time. Restarting as often as time
    // allows would never leave Play, so one run is completed there and one more in each frame: 1
    // stop, then 4 after three frames.
    Tween tween = Tween::Group(box).Loop(-1).OnStop(Note("stop")).Play();
    EXPECT_EQ(_events.size(), 1u);
    Frame(3);
    EXPECT_EQ(_events.size(), 4u);
    EXPECT_TRUE(tween.isPlaying());
    // With zero length there is no ratio to compute; the position counts as the end.
    EXPECT_FLOAT_EQ(tween.normalizedTime(), 1);
}

TEST_F(TweenEngineTest, WithoutAutoStopATweenStaysAtItsEndUntilStopped)
{
    Box box;
    Tween tween =
        Tween::FromTo(BoxValue(), box, 0.0f, 1.0f).Duration(0.5f).AutoStop(false).OnStop(Note("stop")).Play();
    Kiv::Tweening::WaitForTween wait(tween);
    // A full second, twice the duration. The tween is past its end but still counts as playing, so
    // the wait goes on and no stop callback has run until Stop is called explicitly.
    Frame(4);
    EXPECT_TRUE(tween.isPlaying());
    EXPECT_TRUE(wait.KeepWaiting());
    EXPECT_FLOAT_EQ(tween.normalizedTime(), 1);
    box.value = 3;
    Frame();
    EXPECT_FLOAT_EQ(box.value, 1) << "the end value is written on every frame";
    EXPECT_TRUE(_events.empty());
    tween.Stop(true);
    EXPECT_EQ(_events, Strings{"stop"});
    EXPECT_FALSE(wait.KeepWaiting());
}

TEST_F(TweenEngineTest, UpdateModesAndUnscaledTime)
{
    Box box;
    Tween normal = Tween::Wait(box, 10).Play();
    Tween late = Tween::Wait(box, 10).UpdateMode(UpdateMode::Late).Play();
    Tween fixed = Tween::Wait(box, 10).UpdateMode(UpdateMode::Fixed).Play();
    Tween manual = Tween::Wait(box, 10).UpdateMode(UpdateMode::Manual).Play();
    // One second in total. Normal and late tweens get all of it, the manual one none, and the
    // fixed one may lag by up to one step, hence the tolerance of just over 20 ms.
    Frame(4);
    EXPECT_FLOAT_EQ(normal.time(), 1);
    EXPECT_FLOAT_EQ(late.time(), 1);
    // Whole fixed steps of 20 ms only.
    EXPECT_NEAR(fixed.time(), 1, 0.021);
    EXPECT_FLOAT_EQ(manual.time(), 0);

    Zenvar::Engine::Time::SetTimeScale(0.5f);
    Tween scaled = Tween::Wait(box, 10).Play();
    Tween unscaled = Tween::Wait(box, 10).UnscaledTime(true).Play();
    Frame(2);
    // The time scale is global, so it is restored before the checks. Two frames are half a second
    // of real time, of which the scaled tween received half, 0.25.
    Zenvar::Engine::Time::SetTimeScale(1);
    EXPECT_FLOAT_EQ(scaled.time(), 0.25f);
    EXPECT_FLOAT_EQ(unscaled.time(), 0.5f);
}

TEST_F(TweenEngineTest, FrameReportsTheHighestPriorityWhileTweensRun)
{
    std::vector<int> reported;
    // The listener keeps a reference to the vector declared above it and is removed again at the
    // end of the test, before either goes out of scope.
    Kiv::Tweening::FrameEvent::Listener listener([&](int priority) { reported.push_back(priority); });
    Tween::Frame().AddListener(listener);

    Box box;
    Frame();
    EXPECT_TRUE(reported.empty()) << "nothing runs";

    Tween::Wait(box, 1).Priority(2).Play();
    Tween::Wait(box, 0.25f).Priority(5).Play();
    Tween::Wait(box, 1).Priority(7).UpdateMode(UpdateMode::Fixed).Play();
    Tween::Wait(box, 1).Priority(-3).UpdateMode(UpdateMode::Late).Play();
    // There is one report per frame, with the highest priority among the tweens evaluated since
    // the frame's update began. The first frame reports 5, and once that tween has ended the next
    // highest is 2. The late tween's -3 is lower and causes no report of its own.
    Frame(3);
    // The priority-5 tween ends in the first frame but was evaluated in it; the
    // fixed-step tween ran before the frame's update began.
    EXPECT_EQ(reported, (std::vector<int>{5, 2, 2}));
    Tween::StopAll(false);

    reported.clear();
    Tween::Wait(box, 1).Play();
    Frame();
    EXPECT_EQ(reported, std::vector<int>{0}) << "zero is reported too";
    Tween::StopAll(false);

    reported.clear();
    Tween manual = Tween::Wait(box, 1).UpdateMode(UpdateMode::Manual).Play();
    Frame();
    EXPECT_TRUE(reported.empty()) << "a manual tween animates but is not evaluated by a phase";
    manual.Stop(false);

    Tween::Frame().RemoveListener(listener);
    // This tween would cause a report of 0, so the empty list shows that the listener is really
    // gone.
    Tween::Wait(box, 0.25f).Play();
    Frame();
    EXPECT_TRUE(reported.empty());
}

TEST_F(TweenEngineTest, ResetFreesWithoutCallbacksAndEmptiesThePool)
{
    Box box;
    Tween tween = Tween::Wait(box, 1).OnStop(Note("stop")).Play();
    // Puts one free context into the pool, so that the reset has both a running tween and a pooled
    // context to deal with.
    Tween::Wait(box, 1).Play().Stop(false);
    EXPECT_EQ(TweenContext::GetStateCount(TweenContext::State::Free), 1u);
    Tween::Reset();
    EXPECT_TRUE(_events.empty());
    EXPECT_FALSE(tween.isValid());
    EXPECT_EQ(TweenContext::GetStateCount(TweenContext::State::Free), 0u);
    EXPECT_EQ(TweenContext::GetUpdater(), nullptr);
    // Read after the reset, so the next tween must raise it by exactly one: it cannot take a
    // pooled context. The old handle must also stay stale now that a new context is in use.
    size_t contexts = TweenContext::AllocatedCount();
    Tween next = Tween::Wait(box, 1).Play();
    EXPECT_EQ(TweenContext::AllocatedCount(), contexts + 1) << "the pool starts empty";
    EXPECT_FALSE(tween.isValid());
    Frame(2);
    EXPECT_FLOAT_EQ(next.time(), 0.5f) << "a new updater advances it";
}

TEST_F(TweenEngineTest, StateListsFollowEveryTransition)
{
    using State = TweenContext::State;
    auto counts = []
    {
        std::vector<size_t> c;
        // Relies on the states being numbered from zero without gaps, with Count last. The
        // resulting order is free, not yet played, playing, paused, manual and element.
        for (int s = 0; s < static_cast<int>(State::Count); ++s)
            c.push_back(TweenContext::GetStateCount(static_cast<State>(s)));
        return c;
    };
    Box box;
    Tween a = Tween::Wait(box, 1);
    Tween e = Tween::Wait(box, 1);
    Tween g = Tween::Group(box).Element(e);
    Tween m = Tween::Wait(box, 1).UpdateMode(UpdateMode::Manual);
    // Three tweens wait to be played, and the fourth moved to the element list when the group took
    // it. The zero in front requires that the test starts with an empty pool.
    EXPECT_EQ(counts(), (std::vector<size_t>{0, 3, 0, 0, 0, 1}));
    a.Play();
    g.Play();
    m.Play();
    // Play sends a manual tween to a list of its own, apart from the two that frames advance. The
    // element stays where it is while its group plays.
    EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 2, 0, 1, 1}));
    a.Pause();
    EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 1, 1, 1, 1}));
    g.Stop(false);
    // Stopping the group frees its element too, so two contexts return to the pool. StopAll then
    // also reaches the paused and the manual tween, which makes four.
    EXPECT_EQ(counts(), (std::vector<size_t>{2, 0, 0, 1, 1, 0}));
    Tween::StopAll(false);
    EXPECT_EQ(counts(), (std::vector<size_t>{4, 0, 0, 0, 0, 0}));
}

TEST_F(TweenEngineTest, MisuseThrowsTheExactMessagesAndLeavesTheTweenAsItWas)
{
    Box box;
    Tween element = Tween::Wait(box, 1);
    Tween group = Tween::Group(box).Element(element);
    Tween playing = Tween::Wait(box, 1).Play();
    Tween looping = Tween::Wait(box, 1).Loop(2);
    Tween manualless = Tween::Wait(box, 1).Play();

    // One wrong call with the exact text it must throw; the first field only labels a failure.
    struct Case
    {
        const char* what;
        std::function<void()> run;
        const char* message;
    };
    // Order of checks matters in some cases: a zero duration on a stale handle reports the
    // duration, not the handle, so the argument is tested first. The shared tweens are captured by
    // reference and used again after the loop, so a refused call must leave them unchanged.
    const Case cases[] = {
        {"Play element", [&] { element.Play(); },
         "Play cannot be called on tweens that are part of a collection, instead call Play on the "
         "collection"},
        {"Pause element", [&] { element.Pause(); },
         "Pause cannot be called on tweens that are part of a collection, instead call Pause on the "
         "collection"},
        {"Stop element", [&] { element.Stop(true); },
         "Stop cannot be called on tweens that are elements in a collection, instead call Stop on the "
         "collection"},
        {"Update not manual", [&] { manualless.Update(1); },
         "Update can only be called on tweens with the Manual update mode."},
        {"modifier after Play", [&] { playing.Delay(1); },
         "Tween modifiers must be applied before calling Play"},
        {"modifier on element", [&] { element.Id(3); },
         "Tween modifiers must be applied before calling Play"},
        {"Duration zero", [&] { Tween::Wait(box, 1).Duration(0); },
         "Tween duration must be greater than zero"},
        {"Duration zero on a stale handle", [&] { Tween{}.Duration(0); },
         "Tween duration must be greater than zero"},
        {"Duration on a stale handle", [&] { Tween{}.Duration(1); }, "Invalid Tween"},
        {"Wait of zero", [&] { Tween::Wait(box, 0); }, "Tween duration must be greater than zero"},
        {"Duration on group", [&] { Tween::Group(box).Duration(1); },
         "Duration cannot be called on a Group or Sequence"},
        {"Delay negative", [&] { Tween::Wait(box, 1).Delay(-1); },
         "Tween delay must be greater or equal to zero"},
        {"PingPong on sequence", [&] { Tween::Sequence(box).PingPong(true); },
         "PingPong is not supported on group or sequence tweens, instead set PingPong on individual "
         "elements"},
        {"From on group", [&] { Tween::Group(box).From(); },
         "From is not supported on Group or Sequence tweens"},
        {"EaseIn on group", [&] { Tween::Group(box).EaseInCubic(); },
         "Easing is not supported on group or sequence tweens, instead set easing on individual elements"},
        {"EaseOut on sequence", [&] { Tween::Sequence(box).EaseOutBounce(2, 2.5f); },
         "Easing is not supported on group or sequence tweens, instead set easing on individual elements"},
        {"Element stale", [&] { Tween::Group(box).Element(Tween{}); },
         "Invalid tween specified for Element modifier"},
        {"Element on a wait", [&] { Tween::Wait(box, 1).Element(Tween::Wait(box, 1)); },
         "Element modifier can only be called on a Sequence or Group"},
        {"Element twice", [&] { Tween::Sequence(box).Element(element); },
         "Tween specified for Element modifier is already an element of another Tween"},
        {"Element started", [&] { Tween::Sequence(box).Element(playing); },
         "Element modifier must be given an Unstarted tween"},
        {"Element looping", [&] { Tween::Sequence(box).Element(looping); },
         "Loop is not supported on Element tweens"},
    };
    for (const auto& c : cases)
    {
        try
        {
            c.run();
            // Records the failure and goes on, so one missing exception does not hide the
            // remaining cases.
            ADD_FAILURE() << c.what << ": nothing thrown";
        }
        catch (const Zenvar::InvalidOperationException& e)
        {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    EXPECT_TRUE(element.isValid());
    EXPECT_TRUE(playing.isPlaying());
    EXPECT_FLOAT_EQ(playing.duration(), 1);
    EXPECT_TRUE(looping.isValid());
    // The group still owns its element after the failed attempt to add it elsewhere, and can be
    // played as usual.
    group.Play();
    EXPECT_TRUE(looping.Play().isPlaying()) << "a refused element is still a tween of its own";
}

TEST_F(TweenEngineTest, ACollectionCannotBeItsOwnElement)
{
    Box box;
    Tween group = Tween::Group(box);
    // The refusal must come before the group is changed: were it listed as its own element, it
    // could no longer be played directly.
    EXPECT_THROW(group.Element(group), Zenvar::InvalidOperationException);
    group.Play();
    EXPECT_FALSE(group.isValid()) << "still an empty group, done inside Play";
}

TEST_F(TweenEngineTest, FromModifierSwapsTheGivenValueToTheStart)
{
    Box box{10};
    Tween::To(BoxValue(), box, 2.0f).From().Play();
    // The given 2 becomes the start and the box's 10 the end, so the box jumps to 2 in Play and is
    // at 2 + 8 * 0.5 = 6 after two frames.
    EXPECT_FLOAT_EQ(box.value, 2);
    Frame(2);
    EXPECT_FLOAT_EQ(box.value, 6);
    Box other{10};
    // The static form does the same as To followed by the From modifier.
    Tween::From(BoxValue(), other, 2.0f).Play();
    Frame(2);
    EXPECT_FLOAT_EQ(other.value, 6);
}

TEST_F(TweenEngineTest, ARoutineWaitsForItsTween)
{
    Box box;
    Tween tween = Tween::Wait(box, 0.5f).Play();
    int resumed = 0;
    // Handle and counter are passed as parameters because a coroutine keeps those in its own
    // frame, while captures would stay in the lambda object. The counter is a reference, so it
    // must outlive the routine.
    auto routine = [](Tween t, int& count) -> Zenvar::Engine::Routine
    {
        // A local of the coroutine, so it stays alive while the routine is suspended on it.
        Kiv::Tweening::WaitForTween wait(t);
        co_yield wait;
        ++count;
    };
    auto handle = Zenvar::Engine::EngineLoop::StartRoutine(routine(tween, resumed));
    Frame();
    EXPECT_EQ(resumed, 0);
    // The tween ends after the first of these two frames, at 0.5 seconds; by the end of the second
    // the routine has resumed, exactly once.
    Frame(2);
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(tween.isValid());
}

} // namespace
} // namespace TweenTests
