/*
 * Binds members of the fixture classes by name through FastMember, then writes and reads values
 * through the bindings or checks how binding fails. Names are looked up in the tables returned by
 * StaticMembers, so they must match the strings given there and not the C++ identifiers. No asset
 * manager takes part, so plain tests are enough.
 */
#include "SerializationFixtures.h"

#include "core/FastMember.h"

#include <gtest/gtest.h>

namespace Zenvar::Serialization::Testing
{
namespace
{

constexpr BindingFlags All = BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic;

TEST(MemberBinderTest, FieldsAndPropertiesAreFoundInTheClassAndUpItsBases)
{
    PointLight light;
    FastMember<PointLight, float> radius("Radius", All);
    // PointLight's own table holds Color, Radius and Intensity; this name and Name are in
    // Entity's, so binding them needs the search to go on into the base table.
    FastMember<PointLight, Vector3> position("_localPosition", All);
    FastMember<PointLight, std::string> name("Name", All);

    radius.SetValue(light, 7.5f);
    position.SetValue(light, {1, 2, 3});
    name.SetValue(light, "lamp");

    EXPECT_EQ(light.Radius, 7.5f);
    EXPECT_EQ(light.LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(light.Name(), "lamp");
    EXPECT_EQ(radius.GetValue(light), 7.5f);
    EXPECT_EQ(name.GetValue(light), "lamp");
    EXPECT_TRUE(position.IsField());
    EXPECT_FALSE(name.IsField());
}

TEST(MemberBinderTest, VisibilityFlagsDecideWhatIsSeen)
{
    EXPECT_NO_THROW(
        (FastMember<MeshEntity, bool>("IsWalkable", BindingFlags::Instance | BindingFlags::Public)));
    EXPECT_THROW((FastMember<MeshEntity, bool>("_tappable", BindingFlags::Instance | BindingFlags::Public)),
                 InvalidOperationException);
    EXPECT_NO_THROW(
        (FastMember<MeshEntity, bool>("_tappable", BindingFlags::Instance | BindingFlags::NonPublic)));
    // Static members are never in the tables.
    EXPECT_THROW((FastMember<MeshEntity, bool>("IsWalkable", BindingFlags::Static | BindingFlags::Public)),
                 InvalidOperationException);
}

TEST(MemberBinderTest, BindingErrorsCarryTheBindersMessages)
{
    // Each lambda delays the binding until the loop calls it inside the try block. In Entity's
    // table LocalPosition has a null setter and Clickable a null getter, which gives the last two
    // messages.
    struct Case
    {
        std::function<void()> bind;
        std::string message;
    };
    const Case cases[] = {
        {[] { FastMember<MeshEntity, bool>("_missing", All); },
         "The type `MeshEntity` does not contain a property or field named `_missing` that matches the "
         "binding "
         "flags."},
        {[] { FastMember<PointLight, Vector3>("LocalPosition", All); },
         "SetValue method missing for LocalPosition"},
        {[] { FastMember<PointLight, bool>("Clickable", All); }, "GetValue method missing for Clickable"},
    };
    for (const auto& c : cases)
    {
        try
        {
            c.bind();
            ADD_FAILURE() << "bound: " << c.message;
        }
        catch (const InvalidOperationException& e)
        {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(MemberBinderTest, AMemberOfAnotherTypeIsACastError)
{
    // Radius is a float. The value type must match exactly; a widening conversion to double is not
    // made.
    EXPECT_THROW((FastMember<PointLight, double>("Radius", All)), InvalidCastException);
}

} // namespace
} // namespace Zenvar::Serialization::Testing
