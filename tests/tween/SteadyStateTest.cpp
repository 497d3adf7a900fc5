/*
 * Plays 300 warm-up tweens, then 10,000 more, and checks that the second batch allocates no
 * context, runs one stop callback per tween and leaves the pool at its earlier size. Tweens end by
 * handle, by target or by running out over frames, in turn.
 */
#include "TweenTestSupport.h"

#include "tween/Internals/TweenContext.h"

namespace TweenTests
{
namespace
{

using Kiv::Tweening::Tween;
using Kiv::Tweening::Internals::TweenContext;

class SteadyStateTest : public TweenFixture
{
};

TEST_F(SteadyStateTest, PlayingAndStoppingTenThousandTweensReusesThePool)
{
    Box boxes[8];
    // Tweens left running need boxes of their own: stopping by target on a shared box would end
    // them early.
    Box runners[8];
    int stops = 0;
    auto round = [&](int i)
    {
        Box& box = i % 3 == 2 ? runners[i % 8] : boxes[i % 8];
        Tween tween = Tween::FromTo(BoxValue(), box, 0.0f, 1.0f)
                          .Duration(0.5f)
                          .EaseOutCubic()
                          .OnStop([&stops] { ++stops; });
        tween.Play();
        switch (i % 3)
        {
        case 0:
            tween.Stop(true);
            break;
        case 1:
            Tween::Stop(box, 0, true);
            break;
        default:
            // Left running: ended by the frames below.
            break;
        }
    };
    // Warm-up: the pool grows to what one frame's worth of tweens needs.
    for (int i = 0; i < 300; ++i)
    {
        // Successive hundreds leave 33, 33 and 34 tweens running, so three of them reach the peak
        // need.
        round(i);
        if (i % 100 == 99)
            Frame(2);
    }
    const size_t contexts = TweenContext::AllocatedCount();
    const size_t pool = TweenContext::GetStateCount(TweenContext::State::Free);
    ASSERT_GE(pool, 30u) << "the running third of each hundred needs contexts of its own";
    const int warmStops = stops;

    for (int i = 0; i < 10000; ++i)
    {
        round(i);
        if (i % 100 == 99)
            Frame(2);
    }
    EXPECT_EQ(TweenContext::AllocatedCount(), contexts);
    EXPECT_EQ(stops - warmStops, 10000);
    EXPECT_FALSE(Tween::IsAnyTweenAnimating());
    EXPECT_EQ(TweenContext::GetStateCount(TweenContext::State::Free), pool);
}

} // namespace
} // namespace TweenTests
