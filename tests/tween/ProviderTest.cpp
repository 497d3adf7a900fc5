/*
 * Checks the layer between tweens and the values they change: interpolation of integers and
 * rotations, and the member providers that find a field or property by name and read and write it.
 * The small types at the top publish their members through StaticMembers tables, which the lookups
 * go by, including the table of a base class. Later tests run one-second tweens on a Node in
 * frames of a quarter second and compare its members after each step. Failed lookups and a target
 * of the wrong type are covered as well.
 */
#include "TweenTestSupport.h"

#include "platform/base/Exceptions.h"
#include "platform/engine/Object.h"
#include "tween/Interpolation.h"
#include "tween/MemberProvider.h"

#include <cmath>
#include <limits>

namespace TweenTests
{
namespace
{

using namespace Kiv::Tweening;
using Zenvar::Engine::Color;
using Zenvar::Engine::Quaternion;
using Zenvar::Engine::Vector2;
using Zenvar::Engine::Vector3;

struct Node
{
    Vector3 position;
    Vector2 size;
    Color tint;
    Quaternion rotation;
    double weight = 0;
    uint32_t amount = 0;
    int64_t big = 0;
    uint64_t huge = 0;

    static const Zenvar::MemberTable<Node>& StaticMembers()
    {
        // Built once, on the first call, and returned by reference from then on, so the table
        // stays valid for later callers.
        static const auto s_members = Zenvar::MemberTable<Node>()
                                          .Field("position", &Node::position, true)
                                          .Field("size", &Node::size, true)
                                          .Field("tint", &Node::tint, true)
                                          .Field("rotation", &Node::rotation, true)
                                          .Field("weight", &Node::weight, true)
                                          .Field("amount", &Node::amount, true)
                                          .Field("big", &Node::big, true)
                                          .Field("huge", &Node::huge, true);
        return s_members;
    }
};

// A base with a private field and a derived type with a read-only property.
class Base
{
public:
    float Hidden() const { return _hidden; }
    static const Zenvar::MemberTable<Base>& StaticMembers()
    {
        // The private member can be named here because this function belongs to the class. Through
        // the table, a provider can then write it from outside.
        static const auto s_members = Zenvar::MemberTable<Base>().Field("_hidden", &Base::_hidden);
        return s_members;
    }

private:
    float _hidden = 0;
};

class Derived : public Base
{
public:
    float ReadOnly() const { return 4; }
    static const Zenvar::MemberTable<Derived, Base>& StaticMembers()
    {
        // Naming Base as the second argument links the two tables, so a lookup on Derived also
        // finds _hidden. The null setter leaves readOnly listed but not writable.
        static const auto s_members =
            Zenvar::MemberTable<Derived, Base>().Property<float>("readOnly", &Derived::ReadOnly, nullptr);
        return s_members;
    }
};

// Has a member with the same name as one in Box, so a provider cache keyed by name alone would mix
// the two types up.
struct Other
{
    float value = 0;
    static const Zenvar::MemberTable<Other>& StaticMembers()
    {
        static const auto s_members = Zenvar::MemberTable<Other>().Field("value", &Other::value, true);
        return s_members;
    }
};

TEST(ProviderInterpolationTest, IntegerKindsFollowTheirRulesAndClampExtrapolation)
{
    constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
    struct IntCase
    {
        int32_t from, to;
        float t;
        bool roundUp;
        int32_t expected;
    };
    // Results are cut toward zero, or raised to the next integer with roundUp: 0.1 becomes 0 or 1,
    // and -2.5 becomes -2 either way. The cut applies to the final value and not to the offset: 10
    // to 0 at 0.25 is 7.5 and gives 7, while 10 plus a truncated -2.5 would give 8. Beyond t = 1
    // the result extrapolates, 12 for t = 1.2, until it reaches the limits of the type.
    const IntCase ints[] = {
        {0, 10, 0.01f, false, 0},         {0, 10, 0.01f, true, 1},          {0, 10, 1.2f, false, 12},
        {10, 0, 0.25f, false, 7},         {-5, 5, 0.5f, false, 0},          {0, -10, 0.25f, false, -2},
        {0, -10, 0.25f, true, -2},        {0, IntMax, 2.0f, false, IntMax}, {0, IntMin, 2.0f, false, IntMin},
        {IntMin, IntMax, 0.5f, false, 0}, // the difference does not wrap
    };
    for (const auto& c : ints)
        EXPECT_EQ(Interpolation::Int(c.from, c.to, c.t, c.roundUp), c.expected)
            << c.from << ".." << c.to << " at " << c.t;

    constexpr uint32_t UIntMax = std::numeric_limits<uint32_t>::max();
    struct UIntCase
    {
        uint32_t from, to;
        float t;
        bool roundUp;
        uint32_t expected;
    };
    // Falling ranges must not wrap: 10 to 0 at 0.25 gives 7, although 0 - 10 has no unsigned
    // value. Extrapolation below zero stops at 0, so 10 to 0 at 1.5 gives 0 and not -5.
    const UIntCase uints[] = {
        {10, 0, 0.25f, false, 7}, {5, 5, 0.0f, false, 5},
        {5, 5, 0.7f, false, 5},   {5, 5, 3.0f, false, 5},
        {0, 10, 0.01f, true, 1},  {0, 10, -0.5f, false, 0},
        {10, 0, 1.5f, false, 0},  {0, UIntMax, 1.5f, false, UIntMax},
    };
    for (const auto& c : uints)
        EXPECT_EQ(Interpolation::UInt(c.from, c.to, c.t, c.roundUp), c.expected)
            << c.from << ".." << c.to << " at " << c.t;

    constexpr int64_t LongMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t LongMin = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(Interpolation::Long(0, 10, 1.2f, false), 12);
    EXPECT_EQ(Interpolation::Long(0, 10, 0.01f, true), 1);
    // Twice LongMax lies outside the type, and converting a floating-point number that does not
    // fit to an integer is undefined in C++, so the result has to be limited first.
    EXPECT_EQ(Interpolation::Long(0, LongMax, 2.0f, false), LongMax);
    EXPECT_EQ(Interpolation::Long(0, LongMin, 2.0f, false), LongMin);
    // The span from LongMin to LongMax does not fit in an int64_t, yet the midpoint of -0.5 must
    // come out as 0.
    EXPECT_EQ(Interpolation::Long(LongMin, LongMax, 0.5f, false), 0);

    constexpr uint64_t ULongMax = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(Interpolation::ULong(10, 0, 0.25f, false), 7u);
    EXPECT_EQ(Interpolation::ULong(7, 7, 0.9f, false), 7u);
    EXPECT_EQ(Interpolation::ULong(0, 10, -0.2f, false), 0u);
    EXPECT_EQ(Interpolation::ULong(0, ULongMax, 1.5f, false), ULongMax);
}

TEST(ProviderInterpolationTest, QuaternionsTurnAlongTheArcWithoutClamping)
{
    const Quaternion identity{0, 0, 0, 1};
    const float s45 = std::sin(static_cast<float>(M_PI) / 4);
    const Quaternion quarterTurn{0, s45, 0, s45}; // 90 degrees about y
    struct Case
    {
        float t;
        double halfAngle;
    };
    // The half angle of the rotation about y at each t.
    const Case cases[] = {{0, 0}, {0.5f, M_PI / 8}, {1, M_PI / 4}, {2, M_PI / 2}, {-1, -M_PI / 4}};
    for (const auto& c : cases)
    {
        Quaternion q = Interpolation::SlerpUnclamped(identity, quarterTurn, c.t);
        EXPECT_NEAR(q.x, 0, 1e-6) << c.t;
        EXPECT_NEAR(q.z, 0, 1e-6) << c.t;
        EXPECT_NEAR(q.y, std::sin(c.halfAngle), 1e-5) << c.t;
        EXPECT_NEAR(q.w, std::cos(c.halfAngle), 1e-5) << c.t;
    }
}

class ProviderTest : public TweenFixture
{
};

TEST_F(ProviderTest, OneCachedProviderPerMemberNameAndTargetType)
{
    // The literal and the std::string must lead to the same provider, so the lookup has to compare
    // the characters of the name and not its address.
    auto a = FloatMemberProvider<Box>::Get("value");
    auto b = FloatMemberProvider<Box>::Get(std::string("value"));
    auto other = FloatMemberProvider<Other>::Get("value");
    EXPECT_EQ(a, b);
    // Providers for different types have unrelated pointer types, so they are compared as plain
    // addresses.
    EXPECT_NE(static_cast<const void*>(a), static_cast<const void*>(other));
    EXPECT_NE(static_cast<const void*>(a), static_cast<const void*>(IntMemberProvider<Box>::Get("count")));
}

TEST_F(ProviderTest, MemberLookupFindsBaseFieldsAndReportsWhatIsMissing)
{
    Derived derived;
    auto hidden = FloatMemberProvider<Derived>::Get("_hidden");
    hidden->Set(&derived, 2.5f);
    EXPECT_FLOAT_EQ(derived.Hidden(), 2.5f);
    EXPECT_FLOAT_EQ(hidden->Get(&derived), 2.5f);

    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"readOnly", "SetValue method missing for readOnly"},
        {"missing",
         "The type `Derived` does not contain a property or field named `missing` that matches the binding "
         "flags."},
    };
    for (const auto& c : cases)
    {
        // Twice: a failed lookup is not cached.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            try
            {
                // Get checks for a setter up front, so a read-only property fails at the lookup
                // and not at the first write.
                FloatMemberProvider<Derived>::Get(c.name);
                ADD_FAILURE() << c.name;
            }
            catch (const Zenvar::InvalidOperationException& e)
            {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
}

TEST_F(ProviderTest, IgnoreBitsKeepTheTargetsComponentsAtEveryStep)
{
    Node node;
    node.position = {1, 2, 3};
    node.tint = {0.2f, 0.4f, 0.6f, 1};
    // The y range of 50 to 90 is far from the stored 2, so writing any part of it would show.
    Tween::FromTo(Vector3MemberProvider<Node>::Get("position"), node, Vector3{0, 50, 0}, Vector3{10, 90, 10},
                  Vector3Options::IgnoreY)
        .Play();
    Tween::To(ColorMemberProvider<Node>::Get("tint"), node, Color{0, 0, 0, 0.5f}, ColorOptions::IgnoreRGB)
        .Play();
    Tween::To(Vector2MemberProvider<Node>::Get("size"), node, Vector2{4, 8}, Vector2Options::IgnoreX).Play();
    for (int frame = 1; frame <= 4; ++frame)
    {
        // Checking after each frame, and not just at the end, catches an ignored component that
        // changes along the way. In frame 2, t is 0.5: x and z are 5, alpha is 0.75 and the size's
        // y is 4.
        float t = frame * 0.25f;
        Frame();
        EXPECT_FLOAT_EQ(node.position.x, 10 * t);
        EXPECT_FLOAT_EQ(node.position.y, 2);
        EXPECT_FLOAT_EQ(node.position.z, 10 * t);
        EXPECT_FLOAT_EQ(node.tint.r, 0.2f);
        EXPECT_FLOAT_EQ(node.tint.g, 0.4f);
        EXPECT_FLOAT_EQ(node.tint.b, 0.6f);
        EXPECT_FLOAT_EQ(node.tint.a, 1 - 0.5f * t);
        EXPECT_FLOAT_EQ(node.size.x, 0);
        EXPECT_FLOAT_EQ(node.size.y, 8 * t);
    }
}

TEST_F(ProviderTest, NumberKindsThroughMemberProviders)
{
    Node node;
    node.amount = 10;
    Tween::To(UIntMemberProvider<Node>::Get("amount"), node, 0u).Play();
    Tween::FromTo(DoubleMemberProvider<Node>::Get("weight"), node, 1.0, 2.0).Play();
    Tween::FromTo(LongMemberProvider<Node>::Get("big"), node, int64_t{0}, int64_t{10}, LongOptions::RoundUp)
        .Play();
    Tween::FromTo(ULongMemberProvider<Node>::Get("huge"), node, uint64_t{100}, uint64_t{0}).Play();
    // The end value (0, 1, 0, 0) is half a turn about y.
    Tween::To(QuaternionMemberProvider<Node>::Get("rotation"), node, Quaternion{0, 1, 0, 0}).Play();
    Frame();
    // After a quarter of the second, 10 to 0 stands at 7.5 and is cut to 7, 0 to 10 stands at 2.5
    // and is raised to 3 by RoundUp, and 100 to 0 is exactly 75.
    EXPECT_EQ(node.amount, 7u);
    EXPECT_DOUBLE_EQ(node.weight, 1.25);
    EXPECT_EQ(node.big, 3);
    EXPECT_EQ(node.huge, 75u);
    // A quarter of a half turn about y.
    EXPECT_NEAR(node.rotation.y, std::sin(M_PI / 8), 1e-5);
    // The rotation has reached 45 degrees, so its half angle is pi / 8.
    EXPECT_NEAR(node.rotation.w, std::cos(M_PI / 8), 1e-5);
}

TEST_F(ProviderTest, ATargetOfAnotherTypeReachesTheProviderAsNull)
{
    Other other;
    // The provider is made for a Box and the target is an Other. Creating the tween does not
    // report the mismatch; it surfaces as an exception from Play.
    Tween tween = Tween::To(BoxValue(), other, 1.0f);
    EXPECT_THROW(tween.Play(), Zenvar::NullReferenceException);
    // After the failed Play the tween is stopped by hand, and its handle must then be invalid like
    // that of any stopped tween.
    tween.Stop(false);
    EXPECT_FALSE(tween.isValid());
}

} // namespace
} // namespace TweenTests
