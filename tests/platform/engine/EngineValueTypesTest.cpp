/*
 * Pins down the conventions of the small value types: which way rotations turn and in what order
 * they combine, how colour texts are read and written, and how matrix elements are addressed.
 * Rotations are checked mostly by turning known vectors and comparing the result within a small
 * tolerance. Colours go through a table of good and bad texts, then back from floats to hex.
 */
#include "platform/engine/Color32.h"
#include "platform/engine/ColorUtility.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zenvar::Engine;

namespace
{

void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

} // namespace

TEST(Quaternion, LeftHandedYUpRotations)
{
    // Yaw turns forward (+z) to the right (+x); pitch turns forward down.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), {1, 0, 0});
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), {0, -1, 0});
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), {0, 1, 0});
    // Z, then X, then Y.
    Quaternion zxy = Quaternion::Euler(30, 40, 50);
    // The rightmost factor acts on a vector first, so this product turns about Z, then X, then Y.
    Quaternion composed = Quaternion::AngleAxis(40, Vector3::Up()) *
                          Quaternion::AngleAxis(30, Vector3::Right()) *
                          Quaternion::AngleAxis(50, Vector3::Forward());
    EXPECT_EQ(zxy, composed);
    // Three different parts of mixed sign, so a swapped axis or order changes the result.
    Vector3 p(0.3f, -1, 2);
    ExpectNear(zxy * p, Quaternion::Euler(0, 40, 0) *
                            (Quaternion::Euler(30, 0, 0) * (Quaternion::Euler(0, 0, 50) * p)));
}

TEST(Quaternion, LookRotationFacesTheDirection)
{
    // Most of these are not unit length, so the result is compared with the normalized direction.
    // The last one is parallel to world up.
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {-3, 2, 0.5f}, {0, 1, 0}};
    for (Vector3 d : directions)
    {
        Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3::Forward(), d.Normalized());
        // The rotation is a proper rotation: lengths are kept.
        EXPECT_NEAR((q * Vector3(1, 2, 3)).Magnitude(), Vector3(1, 2, 3).Magnitude(), 1e-4f);
        // Looking straight up leaves no single upper side, so {0, 1, 0} skips these checks.
        if (std::fabs(d.Normalized().y) < 0.99f)
        {
            // Up stays in the plane of forward and world up, on the upper side.
            EXPECT_NEAR((q * Vector3::Right()).y, 0, 1e-5f);
            EXPECT_GT((q * Vector3::Up()).y, 0);
        }
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    EXPECT_EQ(Quaternion::LookRotation({1, 0, 0}), Quaternion::Euler(0, 90, 0));
}

TEST(ColorUtility, HtmlTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        Color32 color;
    };
    // Short forms double each digit: "f80" reads as ff 88 00, which is 255, 136, 0. Without alpha
    // digits the colour is opaque. A missing '#', a wrong number of digits or a character outside
    // hex is refused.
    const Case cases[] = {
        {"#ff8800", true, {255, 136, 0, 255}},
        {"#FF880080", true, {255, 136, 0, 128}},
        {"#f80", true, {255, 136, 0, 255}},
        {"#f808", true, {255, 136, 0, 136}},
        {"ff8800", false, {}},
        {"#ff880", false, {}},
        {"#", false, {}},
        {"", false, {}},
        {"#ff88zz", false, {}},
        {"#ff8800ff00", false, {}},
    };
    for (const auto& c : cases)
    {
        auto parsed = ColorUtility::TryParseHtmlString(c.text);
        // Must be an ASSERT: the value is dereferenced below when success is expected.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(Color32::FromColor(*parsed), c.color) << c.text;
        }
    }
    // 0.5 * 255 = 127.5 rounds up to 128, hex 80; the alpha 0.2 * 255 = 51 is hex 33.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB({1, 0.5f, 0, 0.2f}), "FF8000");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({1, 0.5f, 0, 0.2f}), "FF800033");
    // Parts are clamped first: 2 becomes FF, -1 becomes 00, and NaN also ends as 00.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({2, -1, NAN, 1}), "FF0000FF");
}

TEST(Matrix4x4, RowColumnAccess)
{
    Matrix4x4 m = Matrix4x4::Identity();
    // Row first, then column, matching the field name m13.
    m(1, 3) = 7;
    EXPECT_EQ(m.m13, 7);
    EXPECT_EQ(m(0, 0), 1);
    EXPECT_EQ(m(3, 2), 0);
    EXPECT_NE(m, Matrix4x4::Identity());
}
