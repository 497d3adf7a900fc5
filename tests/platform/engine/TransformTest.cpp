/*
 * Checks transform hierarchies and the math beneath them against values worked out by hand. The
 * fixture builds small trees of nodes, sets local or world poses and reads back matrices,
 * positions and directions; no frame is stepped, because results are computed when asked for. One
 * test counts those computations to pin down the caching. The remaining tests need no engine and
 * exercise quaternions, matrices and damping directly.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/SceneManager.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Taking the array by reference lets callers pass nested braces. Entries are indexed row first,
// with the translation in the last column.
void ExpectMatrix(const Matrix4x4& actual, const float (&expected)[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected[r][c], 1e-4f) << "row " << r << " column " << c;
}

class TransformMath : public ::testing::Test
{
protected:
    // Attaches without keeping the world pose, so a new node starts with a neutral local pose
    // wherever its parent is.
    Transform& Node(const char* name, Transform* parent = nullptr)
    {
        auto& t = GameObject::Create(name).GetTransform();
        if (parent)
            t.SetParent(parent, false);
        return t;
    }
    Testing::EngineHarness harness;
};

} // namespace

TEST_F(TransformMath, WorldMatrixOfRotatedScaledParentMatchesHandComputation)
{
    // Parent at (1,2,3), yawed 90° (x turns to -z, z to +x), scaled 2 along its own x.
    auto& parent = Node("parent");
    parent.SetLocalPosition({1, 2, 3});
    parent.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent.SetLocalScale({2, 1, 1});
    auto& child = Node("child", &parent);
    child.SetLocalPosition({0, 0, 1});

    // The first three columns show where the axes go: local x ends at (0,0,-2), turned to -z and
    // doubled by the scale, and local z at (1,0,0).
    ExpectMatrix(parent.LocalToWorldMatrix(), {{0, 0, 1, 1}, {0, 1, 0, 2}, {-2, 0, 0, 3}, {0, 0, 0, 1}});
    // One unit along the parent's z becomes one along world x, so the origin moves from (1,2,3) to
    // (2,2,3). The child inherits the parent's scale in its own matrix.
    ExpectMatrix(child.LocalToWorldMatrix(), {{0, 0, 1, 2}, {0, 1, 0, 2}, {-2, 0, 0, 3}, {0, 0, 0, 1}});
    ExpectNear(child.Position(), {2, 2, 3});
    // Scale, then turn, then move: (1,0,0) becomes (2,0,0), then (0,0,-2), and adding (1,2,3)
    // gives (1,2,1).
    ExpectNear(parent.TransformPoint({1, 0, 0}), {1, 2, 1});
    ExpectNear(parent.InverseTransformPoint({1, 2, 1}), {1, 0, 0});
    // Directions turn only; vectors also scale.
    ExpectNear(parent.TransformDirection({1, 0, 0}), {0, 0, -1});
    ExpectNear(parent.TransformVector({1, 0, 0}), {0, 0, -2});
    // Divides the scale out again, so length 2 returns to 1. The direction version below starts
    // from length 1 because it ignores scale.
    ExpectNear(parent.InverseTransformVector({0, 0, -2}), {1, 0, 0});
    ExpectNear(parent.InverseTransformDirection({0, 0, -1}), {1, 0, 0});
    ExpectNear(parent.Forward(), {1, 0, 0});
    ExpectNear(parent.Right(), {0, 0, -1});
    ExpectNear(parent.Up(), {0, 1, 0});
}

TEST_F(TransformMath, NonUniformScaleUnderRotation)
{
    // An unrotated parent scaled (2,3,4) above a child yawed 90°: the child's own x axis
    // lies along world z and is stretched by 4, its z along world x by 2.
    auto& parent = Node("parent");
    parent.SetLocalScale({2, 3, 4});
    auto& child = Node("child", &parent);
    child.SetLocalPosition({1, 1, 1});
    child.SetLocalRotation(Quaternion::Euler(0, 90, 0));

    // The parent's scale applies to the child's offset as well: (1,1,1) becomes (2,3,4), the last
    // column.
    ExpectMatrix(child.LocalToWorldMatrix(), {{0, 0, 2, 2}, {0, 3, 0, 3}, {-4, 0, 0, 4}, {0, 0, 0, 1}});
    ExpectNear(child.TransformPoint({1, 0, 0}), {2, 3, 0});
    // Given along the child's own axes, which is why 4 and 2 are swapped compared with the
    // parent's (2,3,4).
    ExpectNear(child.LossyScale(), {4, 3, 2});
    ExpectNear(child.InverseTransformPoint({2, 3, 0}), {1, 0, 0});
}

TEST_F(TransformMath, SetParentKeepsWorldPoseOrLocalValues)
{
    struct Case
    {
        bool worldPositionStays;
        Vector3 localPosition;
        Vector3 worldPosition;
        Vector3 localScale;
        // Read back between 0 and 360, so a turn of -90° appears as 270.
        float localYaw;
    };
    // Parent at (1,0,0), yawed 90°, scaled 2; the object starts as a root at (5,0,0).
    const Case cases[] = {
        {true, {0, 0, 2}, {5, 0, 0}, {0.5f, 0.5f, 0.5f}, 270},
        {false, {5, 0, 0}, {1, 0, -10}, {1, 1, 1}, 0},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.worldPositionStays);
        auto& parent = Node("parent");
        parent.SetPosition({1, 0, 0});
        parent.SetRotation(Quaternion::Euler(0, 90, 0));
        parent.SetLocalScale({2, 2, 2});
        auto& object = Node("object");
        object.SetPosition({5, 0, 0});

        // Keeping the world pose: the offset (4,0,0) turned back by 90° is (0,0,4), and halved by
        // the parent's scale it is (0,0,2). Keeping local values: (5,0,0) doubles to 10, turns to
        // (0,0,-10) and lands at (1,0,-10).
        object.SetParent(&parent, c.worldPositionStays);
        ExpectNear(object.LocalPosition(), c.localPosition);
        ExpectNear(object.Position(), c.worldPosition);
        ExpectNear(object.LocalScale(), c.localScale);
        EXPECT_NEAR(object.LocalEulerAngles().y, c.localYaw, 1e-3f);
        // With local values kept, the object takes on the parent's scale and turn, so these two
        // hold only for the other case.
        if (c.worldPositionStays)
        {
            ExpectNear(object.LossyScale(), {1, 1, 1});
            ExpectNear(object.Forward(), {0, 0, 1});
        }

        // Back to a root, keeping the world pose.
        Vector3 world = object.Position();
        // A root's local position equals its world position, so this holds for both cases.
        object.SetParent(nullptr, true);
        ExpectNear(object.LocalPosition(), world);
        // Clears the scene so that the next case builds its nodes afresh.
        SceneManager::UnloadAll();
    }
}

TEST_F(TransformMath, WorldSettersUnderAParent)
{
    auto& parent = Node("parent");
    parent.SetPosition({0, 10, 0});
    // The roll makes the parent's axes differ from the world's, so a setter that skipped the
    // conversion would fail. World (1,2,3) is local (-8,-1,3) here.
    parent.SetRotation(Quaternion::Euler(0, 0, 90));
    auto& child = Node("child", &parent);
    child.SetPosition({1, 2, 3});
    ExpectNear(child.Position(), {1, 2, 3});
    child.SetRotation(Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(child.Rotation(), Quaternion::Euler(0, 45, 0));
    ExpectNear(child.EulerAngles(), {0, 45, 0}, 1e-3f);

    // LookAt takes a point, not a direction, hence the child's position plus an offset. Up comes
    // out as world up despite the rolled parent.
    child.LookAt(Vector3(1, 2, 3) + Vector3(0, 0, -5));
    ExpectNear(child.Forward(), {0, 0, -1});
    ExpectNear(child.Up(), {0, 1, 0});

    // The offset from the pivot is (1,0,0); 90° about y turns it to (0,0,-1), giving (0,2,2).
    child.RotateAround({0, 2, 3}, Vector3::Up(), 90);
    ExpectNear(child.Position(), {0, 2, 2});
}

TEST_F(TransformMath, ChildrenOrderFindAndSiblingIndex)
{
    auto& root = Node("root");
    auto& a = Node("a", &root);
    auto& b = Node("b", &root);
    auto& c = Node("c", &root);
    auto& deep = Node("deep", &b);
    EXPECT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(c.GetSiblingIndex(), 2);
    // The order goes from a, b, c to c, a, b, and SetSiblingIndex(0) on b then makes it b, c, a.
    c.SetAsFirstSibling();
    EXPECT_EQ(&root.GetChild(0), &c);
    EXPECT_EQ(&root.GetChild(1), &a);
    b.SetSiblingIndex(0);
    EXPECT_EQ(b.GetSiblingIndex(), 0);
    EXPECT_EQ(a.GetSiblingIndex(), 2);

    EXPECT_EQ(root.Find("b/deep"), &deep);
    EXPECT_EQ(root.Find("b"), &b);
    // Both names exist, but deep lies under b: each step of the path is looked up among the direct
    // children. A failed search returns null instead of throwing.
    EXPECT_EQ(root.Find("a/deep"), nullptr);
    EXPECT_EQ(root.Find("missing"), nullptr);
    EXPECT_TRUE(deep.IsChildOf(root));
    EXPECT_FALSE(root.IsChildOf(deep));
    EXPECT_EQ(&deep.Root(), &root);
    // Would close a loop, as deep is already below root.
    EXPECT_THROW(root.SetParent(&deep), InvalidOperationException);
    EXPECT_THROW(root.GetChild(3), ArgumentOutOfRangeException);
}

TEST_F(TransformMath, WorldMatricesAreRecomputedOnlyWhenDirty)
{
    auto& root = Node("root");
    auto& mid = Node("mid", &root);
    auto& leaf = Node("leaf", &mid);
    auto& other = Node("other", &root);
    // These two reads fill the caches of all four nodes, so later computations come only from
    // changes.
    leaf.Position();
    other.Position();

    // The counter is shared by all transforms, so only differences from this value mean anything.
    long long before = Transform::WorldMatrixComputations();
    leaf.Position();
    leaf.Rotation();
    EXPECT_EQ(Transform::WorldMatrixComputations(), before);

    mid.SetLocalPosition({0, 1, 0});
    ExpectNear(leaf.Position(), {0, 1, 0});
    // mid and leaf; the root and the sibling branch stay cached.
    EXPECT_EQ(Transform::WorldMatrixComputations(), before + 2);
    other.Position();
    EXPECT_EQ(Transform::WorldMatrixComputations(), before + 2);

    root.SetLocalPosition({5, 0, 0});
    ExpectNear(other.Position(), {5, 0, 0});
    ExpectNear(leaf.Position(), {5, 1, 0});
    // Moving the root makes all four nodes stale. Each is computed once, even though two branches
    // ask for the root.
    EXPECT_EQ(Transform::WorldMatrixComputations(), before + 2 + 4);
}

TEST(EngineMath, QuaternionInterpolationAndEulerRoundTrip)
{
    const Vector3 angles[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {89, 0, 0}};
    // Compares rotations and not angles, because one rotation can be written as several sets of
    // Euler angles.
    for (Vector3 e : angles)
        EXPECT_EQ(Quaternion::Euler(Quaternion::Euler(e).EulerAngles()), Quaternion::Euler(e));

    Quaternion a = Quaternion::Euler(0, 0, 0);
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3f);
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0));
    // A step larger than the 90° between them stops at the target.
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 120), b);
    // The shorter way round: 350° to 10° passes through 0°.
    EXPECT_EQ(Quaternion::Slerp(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 0.5f), a);
    Vector3 turned = Quaternion::FromToRotation({1, 0, 0}, {0, 1, 0}) * Vector3(1, 0, 0);
    EXPECT_EQ(turned, Vector3(0, 1, 0));
    // Opposite vectors leave the rotation axis open, since their cross product is zero; the result
    // must still be a half turn.
    EXPECT_EQ(Quaternion::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3(1, 0, 0), Vector3(-1, 0, 0));
}

TEST(EngineMath, MatrixInverseAndSingular)
{
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Matrix4x4 identity = m * m.Inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(identity(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    // The product of the scales, 2 * 3 * 4; rotation and translation do not change it.
    EXPECT_NEAR(m.Determinant(), 24, 1e-3f);
    // A zero scale on y cannot be undone, and the inverse is then the zero matrix rather than a
    // division by zero.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).Inverse(), Matrix4x4::Zero());
}

TEST(EngineMath, SmoothDampReachesTheTargetWithoutOvershoot)
{
    struct Case
    {
        float from, to, smoothTime, maxSpeed;
    };
    // The second case runs downward, so the overshoot check below multiplies by the whole way's
    // sign. The third is limited to 10 per second: its 100 units need at least 600 of the 900
    // frames.
    const Case cases[] = {{0, 10, 0.3f, Mathf::Infinity}, {5, -5, 0.1f, Mathf::Infinity}, {0, 100, 0.2f, 10}};
    for (auto& c : cases)
    {
        // velocity is carried from call to call and updated by SmoothDamp, so one variable must
        // serve the whole run, starting at rest.
        float value = c.from, velocity = 0;
        float previousDistance = std::fabs(c.to - c.from);
        for (int frame = 0; frame < 900; ++frame)
        {
            float before = value;
            value = Mathf::SmoothDamp(value, c.to, velocity, c.smoothTime, c.maxSpeed, 1.0f / 60);
            float distance = std::fabs(c.to - value);
            EXPECT_LE(distance, previousDistance + 1e-5f);
            // Only a finite limit can be tested: 10 per second allows about 0.167 per frame.
            if (c.maxSpeed != Mathf::Infinity)
            {
                EXPECT_LE(std::fabs(value - before), c.maxSpeed / 60 + 1e-3f);
            }
            previousDistance = distance;
            // Never past the target.
            EXPECT_GE((c.to - value) * (c.to - c.from), -1e-4f);
        }
        EXPECT_NEAR(value, c.to, 1e-2f);
    }
    // Angles take the shorter way: 350° toward 10° rises through 360°.
    float velocity = 0;
    float angle = Mathf::SmoothDampAngle(350, 10, velocity, 0.2f, Mathf::Infinity, 1.0f / 60);
    // The result is not wrapped back to 0..360; going the long way round would have lowered it.
    EXPECT_GT(angle, 350);
    Vector3 v;
    Vector3 p = Vector3::SmoothDamp({0, 0, 0}, {3, 4, 0}, v, 0.1f, Mathf::Infinity, 1.0f / 60);
    EXPECT_GT(p.Magnitude(), 0);
    // The ratio 3 to 4 is that of the target, so the point moves on a straight line and not axis
    // by axis.
    EXPECT_NEAR(p.x / p.y, 0.75f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20, 1e-4f);
}
