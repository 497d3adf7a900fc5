/*
 * Fixes the rounding, truncation and edge rules of the vector, rectangle, box and colour helpers.
 * Similar helpers differ in how they drop fractions: some round halves to even, some floor and
 * some cut toward zero, and the inputs are chosen so that a mix-up changes the result. Most cases
 * use values that are exact in binary and compare exactly; only the rotation needs a tolerance.
 * The colour tests cover packing into integers and choosing readable text for a background.
 */
#include "core/ColorExtensions.h"
#include "core/MathExtensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zenvar;
using Engine::Vector2Int;
using Engine::Vector3;
using Engine::Vector3Int;
using ME = MathExtensions;

TEST(MathRounding, HalvesGoToEven)
{
    struct Case
    {
        float value;
        float snapped;
    };
    // The default step is 0.25. 0.375 / 0.25 = 1.5 and 0.625 / 0.25 = 2.5 both round to the even
    // 2, so both snap to 0.5.
    for (auto c :
         {Case{0.125f, 0}, Case{0.375f, 0.5f}, Case{0.625f, 0.5f}, Case{-0.125f, 0}, Case{0.2f, 0.25f}})
        EXPECT_EQ(ME::Snap(c.value), c.snapped) << c.value;
    EXPECT_EQ(ME::Snap(Vector3(0.125f, 0.375f, 1.1f), 0.5f), Vector3(0, 0.5f, 1));
    EXPECT_EQ(ME::RoundToInt(Vector3(2.5f, 3.5f, -2.5f)), Vector3Int(2, 4, -2));
    // The second argument is cells per unit: 0.25 * 2 = 0.5 rounds to 0, 0.75 * 2 = 1.5 rounds to
    // 2.
    EXPECT_EQ(ME::ToGridUnits(Vector3(0.25f, 0.75f, 1.0f), {2, 2, 3}), Vector3Int(0, 2, 3));
    EXPECT_EQ(ME::FloorToInt(Vector3(-0.5f, 1.9f, 2)), Vector3Int(-1, 1, 2));
    EXPECT_EQ(ME::CeilToInt(Vector3(-0.5f, 1.1f, 2)), Vector3Int(0, 2, 2));
    // This conversion floors, so -0.5 gives -1; a plain cast would give 0.
    EXPECT_EQ(ME::ToVector3Int(Vector3(-0.5f, 1.9f, 2)), Vector3Int(-1, 1, 2));
    // Values that do not fit an int give the smallest int instead of undefined behaviour.
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ME::RoundToInt(Vector3(1e20f, nan, -1e20f)), Vector3Int(INT32_MIN, INT32_MIN, INT32_MIN));
}

TEST(MathVectors, ComponentHelpers)
{
    Vector3 v(1, -2, 3);
    EXPECT_EQ(ME::ZeroX(v), Vector3(0, -2, 3));
    EXPECT_EQ(ME::ZeroXZ(v), Vector3(0, -2, 0));
    EXPECT_EQ(ME::ZeroY(Vector3Int(1, 2, 3)), Vector3Int(1, 0, 3));
    EXPECT_EQ(ME::SetXZ(v, 7, 8), Vector3(7, -2, 8));
    // The flag selects the sign, true for positive, and the magnitude is kept.
    EXPECT_EQ(ME::SetSignX(Vector3(-4, 1, 1), true), Vector3(4, 1, 1));
    EXPECT_EQ(ME::SetSignX(Vector3(4, 1, 1), false), Vector3(-4, 1, 1));
    EXPECT_EQ(ME::ToXZ(v), Engine::Vector2(1, 3));
    EXPECT_EQ(ME::ToXZ(Vector3Int(1, 2, 3)), Vector2Int(1, 3));
    EXPECT_EQ(ME::FromXYToXZ({5, 6}), Vector3(5, 0, 6));
    EXPECT_EQ(ME::Reciprocal(Vector3(2, 4, -0.5f)), Vector3(0.5f, 0.25f, -2));
    // Halving cuts toward zero, so -5 gives -2; an arithmetic shift would give -3.
    EXPECT_EQ(ME::Half(Vector3Int(5, -5, 4)), Vector3Int(2, -2, 2));
    EXPECT_EQ(ME::Half(Vector2Int(-3, 3)), Vector2Int(-1, 1));
    // Only the end that the value lies beyond moves.
    EXPECT_EQ(ME::ExpandRange({2, 5}, 9), Vector2Int(2, 9));
    EXPECT_EQ(ME::ExpandRange({2, 5}, -1), Vector2Int(-1, 5));
    // Unlike Snap, this goes down to the cell edge: 0.3 * 2 = 0.6 drops to 0, and -0.6 drops to
    // -1, which is -0.5.
    EXPECT_EQ(ME::SnapToGrid(Vector3(0.3f, -0.3f, 1.0f), {2, 2, 4}), Vector3(0, -0.5f, 1));
    Engine::Vector2 r = ME::RotateYaw({1, 0}, Engine::Mathf::PI / 2);
    // The float cosine of a quarter turn is not exactly 0, hence the tolerance.
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
}

TEST(MathVectors, InBoundsIsHalfOpen)
{
    Vector3Int bounds(2, 3, 4);
    struct Case
    {
        Vector3Int v;
        bool inside;
    };
    // The bounds themselves are excluded: for a size of 2, x may be 0 or 1.
    for (auto c : {Case{{0, 0, 0}, true}, Case{{1, 2, 3}, true}, Case{{2, 0, 0}, false},
                   Case{{0, 3, 0}, false}, Case{{0, 0, -1}, false}})
        EXPECT_EQ(ME::InBounds(c.v, bounds), c.inside) << c.v.x << "," << c.v.y << "," << c.v.z;
}

TEST(MathRects, TruncationExpansionAndEncapsulation)
{
    // Truncation goes toward zero, so -1.9 becomes -1 where flooring would give -2.
    EXPECT_EQ(ME::ToRectInt({1.9f, -1.9f, 3.5f, 2.99f}), Engine::RectInt(1, -1, 3, 2));
    // Each fraction is limited to 0..1 on its own before scaling: -0.5 gives 0 and a height of 2
    // gives the full 40. The far edge is not limited, as 10 + 40 = 50 shows.
    EXPECT_EQ(ME::FractionalToRectInt({-0.5f, 0.25f, 0.5f, 2}, 100, 40), Engine::RectInt(0, 10, 50, 40));
    // The position moves back by the amount and the size grows by twice the amount, which keeps
    // the centre in place.
    EXPECT_EQ(ME::Expand(Engine::Rect(1, 2, 3, 4), 1), Engine::Rect(0, 1, 5, 6));
    EXPECT_EQ(ME::ExpandVertical(Engine::Rect(1, 2, 3, 4), 1), Engine::Rect(1, 1, 3, 6));
    EXPECT_EQ(ME::ExpandHorizontal(Engine::Rect(1, 2, 3, 4), 1), Engine::Rect(0, 2, 5, 4));
    EXPECT_EQ(ME::Encapsulate({0, 0, 2, 2}, {5, 1, 1, 4}), Engine::RectInt(0, 0, 6, 5));
    // A negative size still spans from its smaller edge to its larger one.
    EXPECT_EQ(ME::Encapsulate({4, 4, -2, -2}, {0, 0, 1, 1}), Engine::RectInt(0, 0, 4, 4));
}

TEST(MathBoxes, BoundsConversions)
{
    // The edges are slightly off whole numbers, and the cells must still span 0 to 2; truncating
    // 1.999995 would lose a cell.
    auto box = Engine::Bounds::FromMinMax({0.000001f, 0, 0}, {1.999995f, 1, 1});
    Engine::BoundsInt cells = ME::ToBoundsInt(box);
    EXPECT_EQ(cells.position, Vector3Int(0, 0, 0));
    EXPECT_EQ(cells.size, Vector3Int(2, 1, 1));

    auto shifted = ME::Offset(Engine::Bounds({1, 1, 1}, {2, 2, 2}), {1, 0, -1});
    EXPECT_EQ(shifted.center, Vector3(2, 1, 0));
    EXPECT_EQ(shifted.Size(), Vector3(2, 2, 2));

    Engine::BoundsInt grown = ME::Expand(Engine::BoundsInt({1, 2, 3}, {1, 1, 1}), 2);
    EXPECT_EQ(grown.position, Vector3Int(-1, 0, 1));
    EXPECT_EQ(grown.size, Vector3Int(5, 5, 5));

    // The centre is position plus half the size, 1 + 2 / 2 = 2 on x, and the extents are half the
    // size.
    Engine::Bounds f = ME::ToBounds(Engine::BoundsInt({1, 2, 3}, {2, 4, 6}));
    EXPECT_EQ(f.center, Vector3(2, 4, 6));
    EXPECT_EQ(f.extents, Vector3(1, 2, 3));
}

TEST(MathIntegers, OddnessAndCardinalAngles)
{
    struct OddCase
    {
        int value;
        bool odd;
        int floor;
    };
    for (auto c : {OddCase{3, true, 3}, OddCase{4, false, 3}, OddCase{-3, false, -4}, OddCase{0, false, -1}})
    {
        EXPECT_EQ(ME::IsOdd(c.value), c.odd) << c.value;
        EXPECT_EQ(ME::OddFloor(c.value), c.floor) << c.value;
    }
    EXPECT_EQ(ME::OddFloor(INT32_MIN), INT32_MAX); // wraps, as the platform's arithmetic does

    struct AngleCase
    {
        float angle;
        int increment;
    };
    // The count changes at full quarter turns, not at the nearest one: 89 is still 0, while 89.5
    // already counts as 90. Full turns drop out, so 450 gives 1, and negative angles keep their
    // sign.
    for (auto c :
         {AngleCase{0, 0}, AngleCase{44.5f, 0}, AngleCase{89, 0}, AngleCase{89.5f, 1}, AngleCase{90, 1},
          AngleCase{270, 3}, AngleCase{359, 3}, AngleCase{450, 1}, AngleCase{-90, -1}, AngleCase{360, 0}})
        EXPECT_EQ(ME::AngleToCardinalIncrement(c.angle), c.increment) << c.angle;
    EXPECT_EQ(ME::CardinalIncrementToAngle(3), 270);
}

TEST(ColorPacking, IntsAndColors)
{
    // The layout is alpha, red, green, blue from the top byte down. Opaque red is 0xFFFF0000,
    // which reads as -65536 when signed.
    EXPECT_EQ(ColorExtensions::ToInt(Engine::Color::Red()), -65536);
    EXPECT_EQ(ColorExtensions::ToUInt(Engine::Color::Red()), 0xFFFF0000u);
    EXPECT_EQ(ColorExtensions::ToColor(-65536), Engine::Color::Red());
    EXPECT_EQ(ColorExtensions::ToColor(static_cast<int32_t>(0x80402010)),
              Engine::Color(0x40 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0x80 / 255.0f));
    // Each channel is truncated, not rounded.
    EXPECT_EQ(ColorExtensions::ToUInt({0.999f, 0.5f, 0.0f, 1.0f}), 0xFFFE7F00u);
    EXPECT_EQ(ColorExtensions::Alpha(Engine::Color::Red(), 0.25f).a, 0.25f);
    EXPECT_EQ(ColorExtensions::MultiplyAlpha({1, 1, 1, 0.5f}, 0.5f).a, 0.25f);
    EXPECT_EQ(ColorExtensions::Alpha(Engine::Color32(1, 2, 3, 4), uint8_t{9}), Engine::Color32(1, 2, 3, 9));
}

TEST(ColorText, LightOrDarkTextForABackground)
{
    struct Case
    {
        Engine::Color background;
        const char* state;
    };
    // Brightness weighs the channels unequally: green at 0.84 gives 0.84 * 0.7152 = 0.6008 and
    // takes dark text, while mid grey at 0.5 takes light text. Alpha counts too, since white at
    // 0.4 takes light text.
    const Case cases[] = {{{0.5f, 0.5f, 0.5f, 1}, "text-light"}, {Engine::Color::White(), "text-dark"},
                          {{1, 1, 1, 0.4f}, "text-light"},       {{1, 1, 0, 1}, "text-dark"}, // luma 0.9278
                          {{0, 0, 1, 1}, "text-light"},                                       // luma 0.0722
                          {{0, 0.84f, 0, 1}, "text-dark"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ColorExtensions::ToTextState(c.background), c.state);
        bool light = std::string(c.state) == "text-light";
        EXPECT_EQ(ColorExtensions::ToTextColor(c.background),
                  light ? Engine::Color::White() : Engine::Color::Black());
        // The first colour passed is the light choice and the second the dark one.
        EXPECT_EQ(ColorExtensions::ToTextColor(c.background, Engine::Color::Red(), Engine::Color::Clear()),
                  light ? Engine::Color::Red() : Engine::Color::Clear());
    }
}
