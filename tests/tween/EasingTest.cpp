/*
 * Checks the easing curves first as plain functions and then through the tween engine. A table
 * pairs each curve and its parameters with expected values at seven fixed times, and further tests
 * look at the dip of the back curve, the bounce read backwards and bounciness of 1 and below. The
 * second half drives a float Slot through a SlotProvider with a one-second tween from 0 to 1, so
 * the value read back is the eased time itself. That shows how the named in, out and in-out eases
 * map time onto the same curves.
 */
#include "tween/Easing.h"
#include "tween/FloatProvider.h"
#include "tween/Tween.h"

#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

using Kiv::Tweening::Easing;
using Kiv::Tweening::Tween;
using Zenvar::Engine::Vector4;

// One row of the table: expected[i] belongs to Times[i], so both arrays must keep the same length
// and order.
struct CurveCase
{
    const char* name;
    float (*curve)(float, Vector4);
    Vector4 param;
    // Values at t = 0, 0.1, 0.25, 0.5, 0.75, 0.9 and 1, worked out in double
    // precision from the curves' formulas.
    std::array<double, 7> expected;
};

constexpr std::array<float, 7> Times{0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f};

const CurveCase Curves[] = {
    {"EaseQuadratic(0, 0, 0, 0)",
     &Easing::EaseQuadratic,
     {0, 0, 0, 0},
     {0, 0.01, 0.0625, 0.25, 0.5625, 0.81, 1}},
    {"EaseCubic(0, 0, 0, 0)",
     &Easing::EaseCubic,
     {0, 0, 0, 0},
     {0, 0.001, 0.015625, 0.125, 0.421875, 0.729, 1}},
    {"EaseBack(0, 0, 0, 0)",
     &Easing::EaseBack,
     {0, 0, 0, 0},
     {0, 0.001, 0.015625, 0.125, 0.421875, 0.729, 1}},
    {"EaseBack(1, 0, 0, 0)",
     &Easing::EaseBack,
     {1, 0, 0, 0},
     {0, -0.0299017, -0.1611517, -0.375, -0.1084551, 0.4508847, 1}},
    {"EaseBack(0.3, 0, 0, 0)",
     &Easing::EaseBack,
     {0.3, 0, 0, 0},
     {0, -0.00827051, -0.03740801, -0.025, 0.262776, 0.6455654, 1}},
    {"EaseBack(-2, 0, 0, 0)",
     &Easing::EaseBack,
     {-2, 0, 0, 0},
     {0, 0.001, 0.015625, 0.125, 0.421875, 0.729, 1}},
    {"EaseElastic(3, 0, 0, 0)",
     &Easing::EaseElastic,
     {3, 0, 0, 0},
     {0, 0.08910065, -0.2309699, -0.3535534, 0.2870126, -0.4085914, 1}},
    {"EaseElastic(2.7, 3, 0, 0)",
     &Easing::EaseElastic,
     {2.7, 3, 0, 0},
     {0, 0.01810541, -0.02239693, 0.1289943, -0.4108685, 0.1137651, 1}},
    {"EaseElastic(-2, -1, 0, 0)",
     &Easing::EaseElastic,
     {-2, -1, 0, 0},
     {0, 0.01564345, 0.09567086, 0.3535534, 0.6929096, 0.8889195, 1}},
    {"EaseSine(0, 0, 0, 0)",
     &Easing::EaseSine,
     {0, 0, 0, 0},
     {0, 0.01231166, 0.07612047, 0.2928932, 0.6173166, 0.8435655, 1}},
    {"EaseCircle(0, 0, 0, 0)",
     &Easing::EaseCircle,
     {0, 0, 0, 0},
     {0, 0.005012563, 0.03175416, 0.1339746, 0.3385622, 0.5641101, 1}},
    {"EaseExponential(0, 0, 0, 0)",
     &Easing::EaseExponential,
     {0, 0, 0, 0},
     {0, 0.1, 0.25, 0.5, 0.75, 0.9, 1}},
    {"EaseExponential(5, 0, 0, 0)",
     &Easing::EaseExponential,
     {5, 0, 0, 0},
     {0, 0.004400701, 0.01689363, 0.07585818, 0.2816647, 0.6038615, 1}},
    {"EaseExponential(-3, 0, 0, 0)",
     &Easing::EaseExponential,
     {-3, 0, 0, 0},
     {-0, 0.2727618, 0.5552792, 0.8175745, 0.941474, 0.9816689, 1}},
    {"EaseCubicBezier(0.3, 1.5, 0.3, 2)",
     &Easing::EaseCubicBezier,
     {0.3, 1.5, 0.3, 2},
     {0, 0.4195, 0.9296875, 1.4375, 1.476562, 1.2555, 1}},
    {"EaseCubicBezier(0.25, 0, 0.17, 1)",
     &Easing::EaseCubicBezier,
     {0.25, 0, 0.17, 1},
     {0, 0.028, 0.15625, 0.5, 0.84375, 0.972, 1}},
    {"EaseCubicBezier(9, 0, -4, 1)",
     &Easing::EaseCubicBezier,
     {9, 0, -4, 1},
     {0, 0.028, 0.15625, 0.5, 0.84375, 0.972, 1}},
    {"EaseBounce(2, 2.5, 0, 0)",
     &Easing::EaseBounce,
     {2, 2.5, 0, 0},
     {0, 0.1431, 0.30975, 0.111, 0.7191, 0.955056, 1}},
    {"EaseBounce(3, 2, 0, 0)",
     &Easing::EaseBounce,
     {3, 2, 0, 0},
     {0, 0.0475, 0.109375, 0.46875, 0.5273438, 0.924375, 1}},
};

TEST(EasingTest, CurvesMatchTheirFormulasAtSampledTimes)
{
    for (const auto& c : Curves)
    {
        for (size_t i = 0; i < Times.size(); ++i)
        {
            float value = c.curve(Times[i], c.param);
            // The curves run in float and the table holds rounded decimals, so the comparison
            // needs a tolerance.
            EXPECT_NEAR(value, c.expected[i], 2e-5) << c.name << " at t=" << Times[i];
        }
    }
}

TEST(EasingTest, BackWithAmplitudeOneDipsBelowZeroBeforeEndingAtOne)
{
    // Scans in steps of 0.001 for the minimum of t^3 - t * sin(pi * t). At t = 0.53 that is 0.1489
    // - 0.5277 = -0.3788.
    float lowest = 1;
    float lowestAt = 0;
    for (int i = 0; i <= 1000; ++i)
    {
        float t = i / 1000.0f;
        float v = Easing::EaseBack(t, {1, 0, 0, 0});
        if (v < lowest)
        {
            lowest = v;
            lowestAt = t;
        }
    }
    EXPECT_NEAR(lowest, -0.3788, 1e-3);
    EXPECT_NEAR(lowestAt, 0.53, 0.01);
}

TEST(EasingTest, BounceAsEaseOutSettlesAtOne)
{
    // 1 - in(1 - t): the app's bounce with 2 bounces and bounciness 2.5.
    auto out = [](float t) { return 1.0f - Easing::EaseBounce(1.0f - t, {2, 2.5f, 0, 0}); };
    // These mirror the table row with the same parameters: out(0.5) is 1 - 0.111 = 0.889, and
    // out(0.75) is 1 - in(0.25) = 1 - 0.30975 = 0.69025.
    EXPECT_NEAR(out(0.5f), 0.889, 1e-3);
    EXPECT_NEAR(out(0.75f), 0.69025, 1e-3);
    EXPECT_NEAR(out(0.9f), 0.8569, 1e-3);
    EXPECT_NEAR(out(1.0f), 1.0, 1e-5);
}

TEST(EasingTest, BounceOutsideItsFormulaStaysDefined)
{
    // No curve shape is pinned for these values: the result must be finite at each sampled time
    // and still start at 0 and end at 1.
    for (float bounciness : {1.0f, 0.0f, -2.0f})
    {
        for (float t : Times)
        {
            float v = Easing::EaseBounce(t, {2, bounciness, 0, 0});
            EXPECT_TRUE(std::isfinite(v)) << "bounciness " << bounciness << " t " << t;
        }
        EXPECT_NEAR(Easing::EaseBounce(0, {2, bounciness, 0, 0}), 0, 1e-5);
        EXPECT_NEAR(Easing::EaseBounce(1, {2, bounciness, 0, 0}), 1, 1e-5);
    }
}

// A float slot tweened by the engine, to see what the named eases do to time.
struct Slot
{
    float value = 0;
};

class SlotProvider final : public Kiv::Tweening::FloatProvider<Slot>
{
public:
    // Overriding these names would hide any base class overloads of them, so the using
    // declarations below keep those in scope.
    float GetValue(Slot* target) const override { return target->value; }
    void SetValue(Slot* target, float value) const override { target->value = value; }
    using FloatProvider<Slot>::GetValue;
    using FloatProvider<Slot>::SetValue;
};

class NamedEaseTest : public ::testing::Test
{
protected:
    // Clears the tween engine's shared state so that nothing carries over into the next test.
    void TearDown() override { Tween::Reset(); }

    // The slot's value after `seconds` of a 1-second tween from 0 to 1.
    float ValueAt(float seconds, Tween (*ease)(Tween))
    {
        Slot slot;
        Tween tween =
            ease(Tween::FromTo(&_provider, slot, 0.0f, 1.0f).UpdateMode(Kiv::Tweening::UpdateMode::Manual));
        // In manual mode the tween advances through the Update call, so the sample falls exactly
        // at the requested time.
        tween.Play();
        tween.Update(seconds);
        // Stopping with false leaves the sampled value in place, and it ends the tween before the
        // local slot it points at goes away.
        tween.Stop(false);
        return slot.value;
    }

    Zenvar::Testing::EngineHarness _harness;
    SlotProvider _provider;
};

TEST_F(NamedEaseTest, InOutJoinsTheMirroredHalves)
{
    auto inOutQuadratic = [](Tween t) { return t.EaseInOutQuadratic(); };
    // In the first half the time is doubled and the result halved: (2 * 0.25)^2 / 2 = 0.125. The
    // second half mirrors that, giving 1 - 0.125 = 0.875.
    EXPECT_NEAR(ValueAt(0.25f, inOutQuadratic), 0.125f, 1e-6);
    EXPECT_NEAR(ValueAt(0.75f, inOutQuadratic), 0.875f, 1e-6);

    auto outCubic = [](Tween t) { return t.EaseOutCubic(); };
    EXPECT_NEAR(ValueAt(0.5f, outCubic), 1.0 - 0.125, 1e-6);
    auto inCubic = [](Tween t) { return t.EaseInCubic(); };
    EXPECT_NEAR(ValueAt(0.5f, inCubic), 0.125, 1e-6);
}

TEST_F(NamedEaseTest, InOutCubicBezierIsInFollowedByOut)
{
    auto inOut = [](Tween t) { return t.EaseInOutCubicBezier(0.3f, 1.5f, 0.3f, 2.0f); };
    auto inThenOut = [](Tween t)
    { return t.EaseInCubicBezier(0.3f, 1.5f, 0.3f, 2.0f).EaseOutCubicBezier(0.3f, 1.5f, 0.3f, 2.0f); };
    for (float s : {0.1f, 0.3f, 0.5f, 0.6f, 0.9f})
    {
        // For s = 0.3 the first branch takes the curve at 0.6, which is 1.512, and halves it to
        // 0.756. For s = 0.6 the second takes it at 0.8, which is 1.424, and gives 1 - 0.712 =
        // 0.288.
        float expected = s <= 0.5f
                             ? Easing::EaseCubicBezier(2 * s, {0.3f, 1.5f, 0.3f, 2.0f}) * 0.5f
                             : 1.0f - Easing::EaseCubicBezier(2 * (1 - s), {0.3f, 1.5f, 0.3f, 2.0f}) * 0.5f;
        // Chaining an in ease and an out ease gives each one half of the duration; the second does
        // not replace the first.
        EXPECT_FLOAT_EQ(ValueAt(s, inOut), ValueAt(s, inThenOut)) << s;
        EXPECT_NEAR(ValueAt(s, inOut), expected, 1e-6) << s;
    }
}

TEST_F(NamedEaseTest, ParametersReachTheCurves)
{
    // Elastic with 3 oscillations and no springiness is t * sin(6.5 pi t).
    auto elastic = [](Tween t) { return t.EaseInElastic(3, 0); };
    EXPECT_NEAR(ValueAt(0.3f, elastic), 0.3 * std::sin(6.5 * M_PI * 0.3), 1e-5);
    // Negative oscillations count as none.
    auto negative = [](Tween t) { return t.EaseInElastic(-4, 0); };
    EXPECT_NEAR(ValueAt(0.3f, negative), 0.3 * std::sin(M_PI / 2 * 0.3), 1e-5);
    auto back = [](Tween t) { return t.EaseOutBack(0.5f); };
    // The out form runs the curve on the remaining time, u = 0.6, and subtracts it from 1. The
    // curve is about -0.069 there, so the value overshoots to about 1.069.
    double u = 1 - 0.4;
    EXPECT_NEAR(ValueAt(0.4f, back), 1 - (u * u * u - 0.5 * u * std::sin(M_PI * u)), 1e-5);
    auto exponential = [](Tween t) { return t.EaseInExponential(2); };
    // The curve is (e^(k * t) - 1) / (e^k - 1); with k = 2 and t = 0.5 that is 1.718 / 6.389,
    // about 0.269.
    EXPECT_NEAR(ValueAt(0.5f, exponential), (std::exp(1.0) - 1) / (std::exp(2.0) - 1), 1e-5);
}

} // namespace
