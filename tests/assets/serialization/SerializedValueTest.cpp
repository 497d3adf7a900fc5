/*
 * Checks how property values convert between C++ objects, JSON, Lua and loosely typed std::any,
 * and how the accessors that bind such values to a field behave. An accessor names an owner type,
 * a field type and a field name; it is handed to each JSON conversion, because its kind picks the
 * format and the fallback for bad input. The first group of tests mostly writes or reads one value
 * through an accessor without touching an owner object. The second group covers the accessors
 * themselves: errors on construction, kinds, reading from and writing to objects, and the
 * attributes set by the type cache.
 */
#include "SerializationFixtures.h"

#include "assets/serialization/InspectorHeaderAttribute.h"
#include "assets/serialization/SerializedObject.h"
#include "assets/serialization/SerializedPropertyAccessor.h"
#include "assets/serialization/SerializedPropertyArrayAccessor.h"
#include "assets/serialization/SerializedPropertyListAccessor.h"
#include "assets/serialization/SerializedPropertyValue.h"
#include "assets/serialization/TypeCache.h"
#include "core/CoreExceptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Zenvar::Serialization::Testing
{
namespace
{

using Json = nlohmann::ordered_json;
using V = SerializedPropertyValue;

// The accessor constructor throws when it cannot serve the type or find the field, so a bare call
// to this helper is enough to provoke a setup error.
template <class TObject, class TValue> SerializedPropertyAccessor<TObject, TValue> Accessor(const char* name)
{
    return SerializedPropertyAccessor<TObject, TValue>(name);
}

// Gives the exception text so that the exact wording can be compared, which EXPECT_THROW does not
// do. A call that does not throw returns "(no error)", which shows up as a plain mismatch.
// Exceptions not derived from std::exception pass through to the test runner.
template <class F> std::string MessageOf(F f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(no error)";
}

TEST(SerializedValueTest, ColourIsWrittenAsSixUpperCaseDigitsAndReadBackOpaque)
{
    auto color = Accessor<PointLight, Color>("Color");
    // Green 0.5 is 127.5 on a scale of 255 and is written as 128, hex 80, so it comes back as
    // 128/255 (about 0.502) and not as 0.5. The alpha of 0.25 has no digits in the text and is
    // lost, hence the 1 below.
    auto json = V::SetColor({1, 0.5f, 0, 0.25f})->SerializeToJson(color);
    EXPECT_EQ(json, Json("#FF8000"));

    Color back = V::GetColor(*V::DeserializeFromJson(json, color));
    EXPECT_FLOAT_EQ(back.r, 1);
    EXPECT_FLOAT_EQ(back.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(back.b, 0);
    EXPECT_FLOAT_EQ(back.a, 1);

    // "#" is put in front when missing; anything that does not parse is white.
    EXPECT_EQ(V::GetColor(*V::DeserializeFromJson(Json("00FF00"), color)), Color(0, 1, 0, 1));
    EXPECT_EQ(V::GetColor(*V::DeserializeFromJson(Json("teal"), color)), Color::White());
    // Null also falls back to white here, whereas the Int32 and Boolean accessors throw on null.
    EXPECT_EQ(V::GetColor(*V::DeserializeFromJson(Json(nullptr), color)), Color::White());
}

TEST(SerializedValueTest, VectorsAndQuaternionsReadOnlyArraysOfTheirLength)
{
    auto position = Accessor<Entity, Vector3>("_localPosition");
    auto bounds = Accessor<Gauge, Vector4>("Bounds");
    auto turn = Accessor<Gauge, Quaternion>("Turn");

    // An array of the wrong length is dropped as a whole: [1, 2] gives (0, 0, 0), not (1, 2, 0).
    EXPECT_EQ(V::GetVector3(*V::DeserializeFromJson(Json::parse("[1, 2]"), position)), Vector3(0, 0, 0));
    // With the right length, an element that is not a number costs only itself: "a" becomes 0
    // while 2 and 3 are kept.
    EXPECT_EQ(V::GetVector3(*V::DeserializeFromJson(Json::parse(R"(["a", 2, 3])"), position)),
              Vector3(0, 2, 3));
    EXPECT_EQ(V::GetVector3(*V::DeserializeFromJson(Json::parse("[1.5, 2, -3]"), position)),
              Vector3(1.5f, 2, -3));

    auto four = V::SetVector4({1, 2, 3, 4})->SerializeToJson(bounds);
    // Compared as text because the JSON library treats 1 and 1.0 as equal, so comparing values
    // would not show that whole numbers are written with a decimal point.
    EXPECT_EQ(four.dump(), "[1.0,2.0,3.0,4.0]");
    EXPECT_EQ(V::GetVector4(*V::DeserializeFromJson(four, bounds)), Vector4(1, 2, 3, 4));
    EXPECT_EQ(V::GetVector4(*V::DeserializeFromJson(Json::parse("[1, 2, 3]"), bounds)), Vector4(0, 0, 0, 0));

    auto rotation = V::SetQuaternion({0.1f, 0.2f, 0.3f, 0.9f})->SerializeToJson(turn);
    // 0.1f widened to double would print as 0.10000000149011612; the text stays short because the
    // float's own shortest spelling is written.
    EXPECT_EQ(rotation.dump(), "[0.1,0.2,0.3,0.9]");
    Quaternion q = V::GetQuaternion(*V::DeserializeFromJson(rotation, turn));
    EXPECT_EQ(std::vector<float>({q.x, q.y, q.z, q.w}), std::vector<float>({0.1f, 0.2f, 0.3f, 0.9f}));
    // Unreadable rotations fall back to the identity, with w = 1, and not to all zeros as the
    // vectors do, since an all-zero quaternion is not a rotation.
    for (const char* text : {R"("x")", "[1, 2, 3]", "{}"})
    {
        Quaternion identity = V::GetQuaternion(*V::DeserializeFromJson(Json::parse(text), turn));
        EXPECT_EQ(std::vector<float>({identity.x, identity.y, identity.z, identity.w}),
                  std::vector<float>({0, 0, 0, 1}))
            << text;
    }
}

TEST(SerializedValueTest, EnumerationsAreWrittenByNameAndUnknownValuesAsNull)
{
    auto background = Accessor<Room3D, RoomBackgroundType>("_backgroundType");
    auto side = Accessor<Gauge, Facing>("Side");

    EXPECT_EQ(V::SetEnum(2)->SerializeToJson(background), Json("Skybox"));
    // 9 has no name in this enumeration and is written as null. Null reads back as 0, so an
    // unnamed value does not survive a round trip.
    EXPECT_EQ(V::SetEnum(9)->SerializeToJson(background), Json(nullptr));
    EXPECT_EQ(V::SetByteEnum(1)->SerializeToJson(side), Json("Back"));

    struct Case
    {
        const char* json;
        int32_t value;
    };
    // Names are matched with their case, so "skybox" is as unknown as "Nope" and both give 0. A
    // string of digits is taken as the number, so "1" gives 1.
    const Case cases[] = {
        {R"("Skybox")", 2}, {R"("skybox")", 0}, {R"("Nope")", 0}, {"null", 0}, {R"("1")", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(V::GetEnum(*V::DeserializeFromJson(Json::parse(c.json), background)), c.value) << c.json;
    // Byte-sized enumerations have their own setter and getter, but share the by-name JSON form.
    EXPECT_EQ(V::GetByteEnum(*V::DeserializeFromJson(Json("Back"), side)), 1);
}

TEST(SerializedValueTest, NumbersBooleansTextsAndIdsConvertAsTheJsonReaderDoes)
{
    auto count = Accessor<Gauge, int32_t>("Count");
    auto total = Accessor<Gauge, int64_t>("Total");
    auto radius = Accessor<PointLight, float>("Radius");
    auto tappable = Accessor<Entity, bool>("_tappable");
    auto name = Accessor<Entity, std::string>("_name");
    auto id = Accessor<ScriptProperty, ObjectId>("_id");

    EXPECT_EQ(V::GetInt32(*V::DeserializeFromJson(Json(5), count)), 5);
    EXPECT_EQ(V::GetInt32(*V::DeserializeFromJson(Json("7"), count)), 7);
    // A fraction is accepted for an integer field and not refused; 2.5 gives 2.
    EXPECT_EQ(V::GetInt32(*V::DeserializeFromJson(Json(2.5), count)), 2);
    // 2 to the power of 40 does not fit in 32 bits, so this would fail if the value passed through
    // an int32 on the way. The int64_t{1} is needed because shifting a plain int that far is
    // undefined.
    EXPECT_EQ(V::GetInt64(*V::DeserializeFromJson(Json(int64_t{1} << 40), total)), int64_t{1} << 40);
    EXPECT_FLOAT_EQ(V::GetFloat(*V::DeserializeFromJson(Json("2.5"), radius)), 2.5f);
    EXPECT_TRUE(V::GetBoolean(*V::DeserializeFromJson(Json(1), tappable)));
    EXPECT_EQ(V::GetString(*V::DeserializeFromJson(Json(5), name)), "5");
    // A null text stays apart from an empty one: it reads as nullopt, and nullopt is written as
    // null again below.
    EXPECT_EQ(V::GetString(*V::DeserializeFromJson(Json(nullptr), name)), std::nullopt);

    // Floats are written as the number their shortest text spells.
    EXPECT_EQ(V::SetFloat(0.1f)->SerializeToJson(radius).dump(), "0.1");
    EXPECT_EQ(V::SetString(std::nullopt)->SerializeToJson(name), Json(nullptr));
    ObjectId someId("5f1a2b3c4d5e6f7081920a0b");
    EXPECT_EQ(V::SetObjectId(someId)->SerializeToJson(id), Json("5f1a2b3c4d5e6f7081920a0b"));
    EXPECT_EQ(V::GetObjectId(*V::DeserializeFromJson(Json("5f1a2b3c4d5e6f7081920a0b"), id)), someId);

    // What the reader cannot convert ends the read.
    EXPECT_THROW(V::DeserializeFromJson(Json::object(), count), ArgumentException);
    // Numbers and booleans have no missing state to hold a null, so it throws here, while the text
    // accessor above accepts it.
    EXPECT_THROW(V::DeserializeFromJson(Json(nullptr), count), ArgumentException);
    EXPECT_THROW(V::DeserializeFromJson(Json(nullptr), tappable), ArgumentException);
    EXPECT_THROW(V::DeserializeFromJson(Json::array(), name), ArgumentException);
}

TEST(SerializedValueTest, AnEmptyAssetValueIsWrittenAsZerosAndReadWithoutTheAssetManager)
{
    // No asset manager is bound here: asking for one would fail.
    auto mesh = Accessor<MeshEntity, std::shared_ptr<MeshAsset>>("MeshAsset");
    // A missing asset is written as an id of 24 zeros, not as JSON null.
    auto json = V::SetAsset(nullptr)->SerializeToJson(mesh);
    EXPECT_EQ(json, Json("000000000000000000000000"));

    // The JSON and the accessor are passed by address, so both are locals that live until the
    // result has been read.
    auto read = V::DeserializeFromJsonAsync(AsyncContext(), &json, &mesh);
    // Stops the test before Result() is called on an unfinished read. An empty id has to complete
    // at once, since there is nothing to load.
    ASSERT_TRUE(read.IsCompleted());
    auto value = read.Result();
    EXPECT_EQ(value->PropertyType(), SerializedPropertyType::Asset);
    EXPECT_EQ(V::GetAsset(*value), nullptr);
    EXPECT_TRUE(value->AssetId().IsEmpty());
}

TEST(SerializedValueTest, LooselyTypedFormsExistOnlyForSomeKinds)
{
    // Only Get() fails here; the typed SetInt32 and GetInt32 work for this kind, as other tests
    // show.
    EXPECT_EQ(MessageOf([] { V::SetInt32(3)->Get(); }), "Property type Int32 is not supported");
    EXPECT_EQ(MessageOf([] { V::Set(SerializedPropertyType::Class, std::any()); }),
              "Property type Class is not supported");
    EXPECT_EQ(MessageOf([] { V::SetQuaternion({})->Get(); }), "Property type Quaternion is not supported");

    EXPECT_EQ(std::any_cast<float>(V::SetFloat(1.5f)->Get()), 1.5f);
    // An enumeration comes out as its int32_t number, not as the enumeration type, so the any_cast
    // has to name int32_t.
    EXPECT_EQ(std::any_cast<int32_t>(V::SetEnum(2)->Get()), 2);
    // A missing text turns into an empty std::any, and an empty std::any turns back into nullopt
    // below.
    EXPECT_FALSE(V::SetString(std::nullopt)->Get().has_value());
    EXPECT_EQ(V::GetVector3(*V::Set(SerializedPropertyType::Vector3, Vector3(1, 2, 3))), Vector3(1, 2, 3));
    EXPECT_EQ(V::GetString(*V::Set(SerializedPropertyType::String, std::any())), std::nullopt);
    // std::any(1) holds an int, and the held type must match exactly: no conversion from int to
    // float takes place.
    EXPECT_THROW(V::Set(SerializedPropertyType::Float, std::any(1)), InvalidCastException);
}

TEST(SerializedValueTest, JsonFormsOfKindsWithoutOneAreNotImplemented)
{
    auto count = Accessor<Gauge, int32_t>("Count");
    // The kind that counts is the accessor's: a Null value written for an Int32 accessor is a number.
    EXPECT_EQ(V(SerializedPropertyType::Null).SerializeToJson(count), Json(0));
    // Passes its kind straight to the base constructor, which gives an accessor for a kind that
    // has no JSON form. GetValue and SetValue are stubs, because the expected errors depend on the
    // kind alone.
    struct NullKind final : SerializedPropertyAccessor<>
    {
        NullKind() : SerializedPropertyAccessor<>(SerializedPropertyType::UInt8, "x") {}
        const SerializedValueType& ValueType() const override { return SerializedValueType::Of<uint8_t>(); }
        std::type_index TargetType() const override { return typeid(Gauge); }
        V::Ptr GetValue(const ISerializable&) const override { return nullptr; }
        void SetValue(ISerializable&, const V&) const override {}
    } byteKind;
    // The value is an Int32, yet the message names UInt8, which shows again that the accessor's
    // kind decides.
    EXPECT_EQ(MessageOf([&] { V::SetInt32(1)->SerializeToJson(byteKind); }),
              "Serialization of type UInt8 is not implemented");
    EXPECT_EQ(MessageOf([&] { V::DeserializeFromJson(Json(1), byteKind); }),
              "Deserialization of type UInt8 is not implemented");
}

TEST(SerializedValueTest, LuaValuesConvertByKind)
{
    using K = SerializedPropertyType;
    struct Case
    {
        K kind;
        LuaValue lua;
        double expected;
    };
    // Integers are cut toward zero (3.9 gives 3, -3.9 gives -3), held at the int32 limit (1e12
    // gives 2147483647), and NaN becomes 0. A plain C++ cast is undefined for the last two, so the
    // conversion must deal with them before casting.
    const Case numbers[] = {
        {K::Int32, LuaValue::Number(3.9), 3},           {K::Int32, LuaValue::Number(-3.9), -3},
        {K::Int32, LuaValue::Number(1e12), 2147483647}, {K::Int32, LuaValue::Number(std::nan("")), 0},
        {K::Float, LuaValue::Number(0.5), 0.5},         {K::Double, LuaValue::Number(0.25), 0.25},
    };
    // Goes from Lua to a value and back to Lua. Exact comparison works because 0.5 and 0.25 have
    // exact binary forms.
    for (const auto& c : numbers)
        EXPECT_EQ(V::SetLuaValue(c.kind, c.lua)->GetLuaValue().GetNumber(), c.expected);

    EXPECT_TRUE(V::GetBoolean(*V::SetLuaValue(K::Boolean, LuaValue::Boolean(true))));
    EXPECT_TRUE(V::GetBoolean(*V::SetLuaValue(K::Boolean, LuaValue::Number(2))));
    // This differs from Lua's own truth rule, where 0 and every string count as true: here 0 is
    // false, and so is the string "yes" below.
    EXPECT_FALSE(V::GetBoolean(*V::SetLuaValue(K::Boolean, LuaValue::Number(0))));
    EXPECT_FALSE(V::GetBoolean(*V::SetLuaValue(K::Boolean, LuaValue::String("yes"))));
    EXPECT_EQ(V::GetString(*V::SetLuaValue(K::String, LuaValue::String("hi"))), "hi");
    // A number is not turned into text here, unlike in the JSON reader, where 5 becomes "5".
    EXPECT_EQ(V::GetString(*V::SetLuaValue(K::String, LuaValue::Number(1))), std::nullopt);
    EXPECT_TRUE(V::SetString(std::nullopt)->GetLuaValue().IsNil());
    EXPECT_TRUE(V::SetAsset(nullptr)->GetLuaValue().IsNil());
    EXPECT_EQ(V::GetAsset(*V::SetLuaValue(K::Asset, LuaValue::Number(1))), nullptr);

    // Vectors have no Lua form in either direction, and they throw where a mismatched asset or
    // text quietly becomes empty.
    EXPECT_THROW(V::SetVector3({})->GetLuaValue(), NotImplementedException);
    EXPECT_THROW(V::SetLuaValue(K::Vector3, LuaValue::Nil()), NotImplementedException);
}

TEST(SerializedAccessorTest, SetupErrorsNameTheTypeThatCannotBeServed)
{
    // Taken from the library's own naming function, so the expected messages follow whatever name
    // it gives this type.
    const std::string property = SerializedTypeName<std::shared_ptr<ScriptProperty>>();
    struct Case
    {
        // Wrapped in a function because the constructor throws; built directly, the accessor would
        // end the test while the table is being filled.
        std::function<void()> make;
        std::string message;
    };
    // The refusals have different causes. Arrays and lists are sent to their own accessor, short
    // has no value kind at all, and double has a kind, used in the Lua test, but no JSON form. The
    // array and list accessors check their element type, hence float in their messages and not a
    // vector or list.
    const Case cases[] = {
        {[] { Accessor<ScriptAsset, std::vector<std::shared_ptr<ScriptProperty>>>("PropertiesInternal"); },
         "Type " + property +
             "[] is not supported by SerializedPropertyAccessor. Use SerializedPropertyArrayAccessor "
             "instead"},
        {[] { Accessor<Gauge, std::list<std::shared_ptr<ScriptProperty>>>("Queue"); },
         "Type List<" + property +
             "> is not supported by SerializedPropertyAccessor. Use SerializedPropertyListAccessor instead"},
        {[] { Accessor<Gauge, int16_t>("Small"); }, "Type short is not supported by SerializedPropertyValue"},
        {[] { Accessor<Gauge, double>("Ratio"); }, "Serialization of type double is not implemented"},
        {[] { SerializedPropertyArrayAccessor<Gauge, float>("Samples"); },
         "Type float is not supported by SerializedPropertyArrayAccessor"},
        {[] { SerializedPropertyArrayAccessor<Gauge, double>("Ratio"); },
         "Serialization of type double is not implemented"},
        {[] { SerializedPropertyListAccessor<Gauge, float>("Samples"); },
         "Type float is not supported by SerializedPropertyListAccessor"},
        {[] { Accessor<Gauge, int32_t>("Missing"); }, "The type `Gauge` does not contain a property or field "
                                                      "named `Missing` that matches the binding flags."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.make), c.message);
    // Every later use fails the same way.
    EXPECT_EQ(MessageOf(cases[2].make), cases[2].message);
}

TEST(SerializedAccessorTest, KindsTextsAndNamesOfTheTypedAccessors)
{
    auto position = Accessor<Entity, Vector3>("_localPosition");
    EXPECT_EQ(position.PropertyType(), SerializedPropertyType::Vector3);
    // The text is the value type, a dot, the field name and then the kind in brackets.
    EXPECT_EQ(position.ToString(), "Vector3._localPosition (Vector3)");
    EXPECT_EQ(position.TargetType(), std::type_index(typeid(Entity)));
    EXPECT_FALSE(position.AlwaysOverride());
    // An accessor built by hand carries no attributes until something sets them. Queries then
    // answer with null or an empty list and do not throw.
    EXPECT_FALSE(position.Attributes().has_value());
    EXPECT_EQ(position.GetAttribute<InspectorHeaderAttribute>(), nullptr);
    EXPECT_TRUE(position.GetAttributes<InspectorHeaderAttribute>().empty());

    SerializedPropertyArrayAccessor<SkeletonEntity, std::shared_ptr<AnimationAsset>> animations(
        "_animations");
    EXPECT_EQ(animations.PropertyType(), SerializedPropertyType::AssetArray);
    // ValueType is the type of one element, not of the whole array; the kind AssetArray is what
    // marks it as an array.
    EXPECT_EQ(animations.ValueType().Type, std::type_index(typeid(std::shared_ptr<AnimationAsset>)));
    SerializedPropertyListAccessor<Gauge, std::shared_ptr<ScriptProperty>> queue("Queue");
    EXPECT_EQ(queue.PropertyType(), SerializedPropertyType::ClassList);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_EQ((Accessor<Room3D, RoomBackgroundType>("_backgroundType").PropertyType()),
              SerializedPropertyType::Enum);
    EXPECT_EQ((Accessor<Gauge, Facing>("Side").PropertyType()), SerializedPropertyType::ByteEnum);
}

TEST(SerializedAccessorTest, AnArrayOfObjectsDropsEmptySlotsAndGivesTheSameObjectsBack)
{
    UseFixtureClasses();
    auto a = std::make_shared<ScriptProperty>(ObjectId("0000000000000000000000a1"), "a");
    auto b = std::make_shared<ScriptProperty>(ObjectId("0000000000000000000000b2"), "b");
    ScriptAsset script;
    script.PropertiesInternal = {a, nullptr, b};
    SerializedPropertyArrayAccessor<ScriptAsset, std::shared_ptr<ScriptProperty>> accessor(
        "PropertiesInternal");

    // The three slots {a, null, b} give two elements, so b moves from index 2 to index 1 and index
    // 2 is already out of range.
    auto value = accessor.GetValue(script);
    EXPECT_EQ(value->PropertyType(), SerializedPropertyType::ClassArray);
    EXPECT_EQ(value->GetElementCount(), 2);
    EXPECT_EQ(value->GetElementAt(1)->Target(), b);
    EXPECT_THROW(value->GetElementAt(2), ArgumentOutOfRangeException);

    ScriptAsset other;
    // Writes the same shared objects into another owner, not copies: comparing shared_ptr values
    // compares addresses. The empty slot does not come back.
    accessor.SetValue(other, *value);
    EXPECT_EQ(other.PropertiesInternal, (std::vector<std::shared_ptr<ScriptProperty>>{a, b}));
}

TEST(SerializedAccessorTest, ATargetOfAnotherClassIsACastError)
{
    auto radius = Accessor<PointLight, float>("Radius");
    MeshEntity mesh;
    // GetValue and SetValue take any serializable object, so a wrong owner still compiles and is
    // caught only at run time, on reading as well as on writing.
    EXPECT_THROW(radius.GetValue(mesh), InvalidCastException);
    EXPECT_THROW(radius.SetValue(mesh, *V::SetFloat(1)), InvalidCastException);
}

TEST(SerializedAccessorTest, TheTypeCacheSetsTheAttributesWrittenOnEachAccessor)
{
    UseFixtureClasses();
    const auto& accessors = TypeCache::GetAccessors(typeid(MeshEntity));
    // Index 4 is read below, so at least five accessors are needed. An assertion that ends the
    // test guards against reading past the end.
    ASSERT_GE(accessors.size(), 5u);
    auto header = accessors[3]->GetAttribute<InspectorHeaderAttribute>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(accessors[3]->PropertyName(), "_localPosition");
    EXPECT_EQ(header->Header(), "Transform");
    EXPECT_EQ(header->Classname(), "Icon-Transform");
    // The header is one of three attributes on this accessor, whereas a hand-built accessor for
    // the same field has none.
    EXPECT_EQ(accessors[3]->Attributes()->size(), 3u);
    // The header belongs to the one accessor it was written on and does not carry over to the
    // next.
    EXPECT_EQ(accessors[4]->GetAttribute<InspectorHeaderAttribute>(), nullptr);
}

} // namespace
} // namespace Zenvar::Serialization::Testing
