/*
 * Checks how loosely typed JSON is turned into numbers, strings, vectors, colours, ids, enums,
 * curves, gradients and dates, and how some of these are written back. Most readers take a pointer
 * to a value, or an object and a key, and return a fallback or an empty optional when the value is
 * absent or unusable. Others throw, notably for a malformed element inside a well-formed
 * container. Round trips write a value and read it back to show that both directions agree. The
 * date test also replaces the process-wide time zone and puts it back at the end.
 */
#include "core/JsonExtensions.h"
#include "core/CoreExceptions.h"
#include "core/JsonDateTime.h"
#include "core/JsonWriter.h"

#include <gtest/gtest.h>

#include <unicode/timezone.h>

using namespace Zenvar;
using nlohmann::json;
using JE = JsonExtensions;

namespace
{

// The gap before 7 separates an entry's value from its position: Star is third in the list, so a
// lookup by index would not find it at 7.
enum class Shape : int32_t
{
    Round = 0,
    Square = 1,
    Star = 7,
};

} // namespace

// The specialization has to stand before the first use of the enum readers with Shape, and outside
// the unnamed namespace, because it belongs to a template in Zenvar.
template <> struct Zenvar::EnumTraits<Shape>
{
    static constexpr std::array Entries{std::pair{Shape::Round, std::string_view("Round")},
                                        std::pair{Shape::Square, std::string_view("Square")},
                                        std::pair{Shape::Star, std::string_view("Star")}};
};

TEST(JsonScalars, TypedConversionsAndDefaults)
{
    struct Case
    {
        const char* json;
        float asFloat;
        uint32_t asUInt;
    };
    // The fallbacks passed below are -7 for the float and 99 for the integer, so either number in
    // a row means that conversion was refused. One value can pass one and fail the other:
    // 4294967296 is 2^32, fine as a float but one above the unsigned maximum.
    const Case cases[] = {
        {"2.5", 2.5f, 2}, // reals round half to even
        {"3.5", 3.5f, 4},
        {"\"1.25\"", 1.25f, 99}, // text converts to a float, not to an integer
        {"\"12\"", 12, 12},
        {"true", 1, 1},
        {"-1", -1, 99}, // out of the unsigned range
        {"4294967296", 4294967296.0f, 99},
        {"null", -7, 99},
        {"[1]", -7, 99},
        {"{}", -7, 99},
        {"\"abc\"", -7, 99},
    };
    for (const auto& c : cases)
    {
        json j = json::parse(c.json);
        EXPECT_EQ(JE::GetFloat(&j, -7), c.asFloat) << c.json;
        EXPECT_EQ(JE::GetUInt32(&j, 99), c.asUInt) << c.json;
    }
    EXPECT_EQ(JE::GetFloat(nullptr, 3), 3);
    EXPECT_EQ(JE::GetValue<int>(nullptr, 5), 5);
    json big = 1e300;
    // A double beyond the float range becomes infinity and is not treated as a failed conversion.
    EXPECT_TRUE(std::isinf(JE::GetFloat(&big)));
}

TEST(JsonScalars, StringsAndPaths)
{
    json j = json::parse(R"({"s":"a/b/c","n":42,"f":1.5,"b":false,"z":null,"o":{},"e":"","big":1e20})");
    // Scalars of other types are turned into text in a fixed style: false gives "False" with a
    // capital, and 1e20 gives "1E+20", not the JSON spelling.
    EXPECT_EQ(JE::TryGetString(j, "s"), "a/b/c");
    EXPECT_EQ(JE::TryGetString(j, "n"), "42");
    EXPECT_EQ(JE::TryGetString(j, "f"), "1.5");
    EXPECT_EQ(JE::TryGetString(j, "b"), "False");
    EXPECT_EQ(JE::TryGetString(j, "big"), "1E+20");
    EXPECT_EQ(JE::TryGetString(j, "z"), std::nullopt);
    EXPECT_EQ(JE::TryGetString(j, "o"), std::nullopt);
    EXPECT_EQ(JE::TryGetString(j, "missing"), std::nullopt);
    // An empty string is a real value, unlike null, an object or a missing key, which give no
    // value.
    EXPECT_EQ(JE::TryGetString(j, "e"), "");

    EXPECT_EQ(JE::GetPath(j, "s"), "a/b/c");
    EXPECT_EQ(JE::GetPath(j, "z", "fallback"), "fallback");
    EXPECT_EQ(JE::GetPath(j, "missing", "fallback"), "fallback");
    EXPECT_EQ(JE::GetPath(j, "o", "fallback"), "fallback");
}

TEST(JsonScalars, GetBoolMissingIsFalseMalformedIsTheDefault)
{
    json j = json::parse(R"({"t":true,"one":1,"zero":0.0,"text":" TRUE ","bad":"yes","obj":{}})");
    struct Case
    {
        const char* name;
        bool defaultValue;
        bool expected;
    };
    // A missing key gives false even when the default is true, so the default covers only values
    // that are present but unreadable. "obj" appears with both defaults to show that its result
    // follows them. Text is accepted regardless of case and surrounding spaces, and 0.0 counts as
    // false.
    const Case cases[] = {{"missing", true, false}, {"obj", true, true},  {"bad", true, true},
                          {"t", false, true},       {"one", false, true}, {"zero", true, false},
                          {"text", false, true},    {"obj", false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(JE::GetBool(j, c.name, c.defaultValue), c.expected) << c.name << " " << c.defaultValue;
}

TEST(JsonVectors, ExactLengthArraysOnly)
{
    Engine::Vector3 fallback(9, 9, 9);
    struct Case
    {
        const char* json;
        Engine::Vector3 expected;
    };
    // A wrong length or a non-array rejects the whole value and returns the fallback. Inside an
    // array of the right length, an unreadable element becomes 0 on its own, so [1, "x", 3] gives
    // (1, 0, 3), while the text "2" still converts to 2.
    const Case cases[] = {{"[1, 2]", fallback},
                          {"[1, 2, 3, 4]", fallback},
                          {"[1, \"x\", 3]", {1, 0, 3}},
                          {"[1, 2, 3]", {1, 2, 3}},
                          {"{\"x\":1}", fallback},
                          {"\"1,2,3\"", fallback},
                          {"[null, [], \"2\"]", {0, 0, 2}}};
    for (const auto& c : cases)
    {
        json j = json::parse(c.json);
        EXPECT_EQ(JE::GetVector3(&j, fallback), c.expected) << c.json;
    }
    EXPECT_EQ(JE::GetVector3(nullptr), Engine::Vector3());
    json obj = json::parse(R"({"p":[1,2,3]})");
    EXPECT_EQ(JE::GetVector3(obj, "p"), Engine::Vector3(1, 2, 3));
    EXPECT_EQ(JE::GetVector3(obj, "q", fallback), fallback);
}

TEST(JsonVectors, QuaternionsAndFourVectors)
{
    json q = json::parse("[0, 0, 0.7071, 0.7071]");
    Engine::Quaternion r = JE::GetQuaternion(&q);
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.z, 0.7071f);
    EXPECT_FLOAT_EQ(r.w, 0.7071f);
    // A quaternion that is absent or has the wrong number of elements becomes the identity, with w
    // = 1, and not all zeros, which would be no rotation at all.
    Engine::Quaternion missing = JE::GetQuaternion(nullptr);
    EXPECT_EQ(missing.x, 0);
    EXPECT_EQ(missing.w, 1);
    json three = json::parse("[1, 2, 3]");
    EXPECT_EQ(JE::GetQuaternion(&three).w, 1);

    Engine::Vector4 v(0.1f, -2.75f, 1e-7f, 12345.678f);
    json written = JE::SerializeToJson(v);
    Engine::Vector4 back = JE::GetVector4(&written);
    // The comparison is exact, so the written numbers must carry enough digits for values such as
    // 0.1f to return as the same float.
    EXPECT_EQ(back.x, v.x);
    EXPECT_EQ(back.y, v.y);
    EXPECT_EQ(back.z, v.z);
    EXPECT_EQ(back.w, v.w);
    // The JSON library compares integers and reals by value, so this checks order and values but
    // not whether a decimal point is written.
    EXPECT_EQ(JE::SerializeToJson(Engine::Vector3(1, 2, 3)), json::parse("[1.0, 2.0, 3.0]"));
}

TEST(JsonColors, HtmlTextWithOrWithoutHash)
{
    Engine::Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
    struct Case
    {
        const char* json;
        Engine::Color expected;
    };
    // The hash sign is optional. Three digits are doubled, so F00 means FF0000, and an eight-digit
    // form ends in alpha: 80 is 128, hence 128 / 255. Colour names and other digit counts such as
    // five give the fallback.
    const Case cases[] = {
        {"\"ff0000\"", Engine::Color::Red()},
        {"\"#ff0000\"", Engine::Color::Red()},
        {"\"#F00\"", Engine::Color::Red()},
        {"\"00ff0080\"", {0, 1, 0, 128 / 255.0f}},
        {"\"#12345\"", fallback},
        {"\"red\"", fallback},
        {"\"#gg0000\"", fallback},
        {"12", fallback},
        {"null", fallback},
        {"[]", fallback},
    };
    for (const auto& c : cases)
    {
        json j = json::parse(c.json);
        EXPECT_EQ(JE::GetColor(&j, fallback), c.expected) << c.json;
    }
    EXPECT_EQ(JE::GetColor(nullptr), Engine::Color::White());
    json obj = json::parse(R"({"c":"0000ff"})");
    EXPECT_EQ(JE::GetColor(obj, "c"), Engine::Color(0, 0, 1, 1));
    EXPECT_EQ(JE::GetColor(obj, "missing"), Engine::Color::White());

    // Alpha is not written, so a half-transparent red would read back as opaque.
    EXPECT_EQ(JE::SerializeToJson(Engine::Color(1, 0, 0, 0.5f)), json("#FF0000"));
    // Channels are rounded here: 0.5 * 255 = 127.5 becomes 0x80 and 0.25 * 255 = 63.75 becomes
    // 0x40.
    EXPECT_EQ(JE::SerializeToJson(Engine::Color(0.5f, 0.25f, 1, 1)), json("#8040FF"));
}

TEST(JsonIds, ObjectIdReaders)
{
    json j = json::parse(R"({"id":"5f1a2b3c4d5e6f7081920a1b","empty":"","nul":null,"obj":{}})");
    EXPECT_EQ(JE::GetObjectId(JE::Property(j, "id")).ToString(), "5f1a2b3c4d5e6f7081920a1b");
    EXPECT_EQ(JE::TryGetObjectId(JE::Property(j, "id")), ObjectId("5f1a2b3c4d5e6f7081920a1b"));
    // The Try form reports empty text and null as no value; the plain form below throws, with a
    // different exception for a missing property than for one of the wrong type.
    EXPECT_EQ(JE::TryGetObjectId(JE::Property(j, "empty")), std::nullopt);
    EXPECT_EQ(JE::TryGetObjectId(JE::Property(j, "nul")), std::nullopt);
    EXPECT_THROW(JE::GetObjectId(JE::Property(j, "missing")), ArgumentNullException);
    EXPECT_THROW(JE::GetObjectId(JE::Property(j, "obj")), ArgumentException);
}

TEST(JsonEnums, NamesExactCaseOrNumbers)
{
    json j = json::parse(R"({"a":"Square","b":"square","c":"7","d":7,"e":" Star ","f":{},"g":"12"})");
    // Names must match in case, though spaces around them are ignored. Numbers, whether bare or as
    // text, are matched by value.
    EXPECT_EQ(JE::TryGetEnum<Shape>(j, "a"), Shape::Square);
    EXPECT_EQ(JE::TryGetEnum<Shape>(j, "b"), std::nullopt);
    EXPECT_EQ(JE::TryGetEnum<Shape>(j, "c"), Shape::Star);
    EXPECT_EQ(JE::TryGetEnum<Shape>(j, "d"), Shape::Star);
    EXPECT_EQ(JE::TryGetEnum<Shape>(j, "e"), Shape::Star);
    EXPECT_EQ(JE::TryGetEnum<Shape>(j, "f"), std::nullopt);
    EXPECT_EQ(JE::TryGetEnum<Shape>(j, "missing"), std::nullopt);
    // A number without a name is still a value, as the platform parses.
    EXPECT_EQ(JE::TryGetEnum<Shape>(j, "g"), static_cast<Shape>(12));
    EXPECT_EQ(JE::GetEnumValue(j, "b", Shape::Star), Shape::Star);
    EXPECT_EQ(JE::GetEnumValue(j, "a", Shape::Star), Shape::Square);
    // The typed conversion takes numbers only.
    EXPECT_EQ(JE::GetValue<Shape>(j, "d", Shape::Round), Shape::Star);
    EXPECT_EQ(JE::GetValue<Shape>(j, "a", Shape::Round), Shape::Round);
}

TEST(JsonCurves, ReadWriteAndMalformedElements)
{
    Engine::AnimationCurve curve({{0, 1, 0.5f, -0.5f, 0.25f, 0.75f, Engine::WeightedMode::Both},
                                  {1, 2, 0, 0, 0, 0, Engine::WeightedMode::None}});
    json written = JE::SerializeToJson(curve);
    ASSERT_TRUE(written.is_array());
    // The mode is written by name, but the reader also accepts its number, as the next block shows
    // with 2 for Out.
    EXPECT_EQ(written[0]["weightedMode"], "Both");
    EXPECT_EQ(written[0]["outWeight"], 0.75);
    EXPECT_EQ(JE::GetAnimationCurve(&written), curve);

    // Keys may be incomplete: the second has no weightedMode and gets None, and its value arrives
    // as text.
    json numeric = json::parse(R"([{"time":2,"weightedMode":2},{"value":"3"}])");
    auto read = JE::GetAnimationCurve(&numeric);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Length(), 2);
    EXPECT_EQ(read->Keys()[0].time, 2);
    EXPECT_EQ(read->Keys()[0].weightedMode, Engine::WeightedMode::Out);
    EXPECT_EQ(read->Keys()[1].value, 3);
    EXPECT_EQ(read->Keys()[1].weightedMode, Engine::WeightedMode::None);

    json notArray = json::parse("{}");
    EXPECT_EQ(JE::GetAnimationCurve(&notArray), std::nullopt);
    EXPECT_EQ(JE::GetAnimationCurve(nullptr), std::nullopt);
    // A value that is not an array gives no curve, but once there is an array, an element such as
    // 5 is an error and not skipped.
    json badElement = json::parse("[{}, 5]");
    EXPECT_THROW(JE::GetAnimationCurve(&badElement), InvalidOperationException);
}

TEST(JsonGradients, KeysAndDefaults)
{
    json empty = json::object();
    // An object without key lists still gives a usable gradient: one white colour key and one
    // opaque alpha key, both at time 0.
    auto g = JE::GetGradient(&empty);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->ColorKeys().size(), 1u);
    EXPECT_EQ(g->ColorKeys()[0].color, Engine::Color::White());
    EXPECT_EQ(g->ColorKeys()[0].time, 0);
    ASSERT_EQ(g->AlphaKeys().size(), 1u);
    EXPECT_EQ(g->AlphaKeys()[0].alpha, 1);
    EXPECT_EQ(g->AlphaKeys()[0].time, 0);

    // Defaults also apply key by key: the second colour key names no colour and becomes white.
    json full = json::parse(R"({"colorKeys":[{"color":"#ff0000","time":0.5},{"time":1}],
                                "alphaKeys":[{"alpha":0.25,"time":0.75}]})");
    g = JE::GetGradient(&full);
    ASSERT_EQ(g->ColorKeys().size(), 2u);
    EXPECT_EQ(g->ColorKeys()[0].color, Engine::Color::Red());
    EXPECT_EQ(g->ColorKeys()[0].time, 0.5f);
    EXPECT_EQ(g->ColorKeys()[1].color, Engine::Color::White());
    EXPECT_EQ(g->AlphaKeys()[0].alpha, 0.25f);

    json arr = json::array();
    EXPECT_EQ(JE::GetGradient(&arr).has_value(), false);
    json badKey = json::parse(R"({"alphaKeys":[1]})");
    EXPECT_THROW(JE::GetGradient(&badKey), InvalidOperationException);
}

TEST(JsonWriter, PropertiesAndArrays)
{
    JsonWriter writer;
    writer.WriteStartObject();
    // Empty and absent strings are left out altogether, name included, which is why the expected
    // text begins with "name".
    JE::WriteProperty(writer, "empty", "");
    JE::WriteProperty(writer, "none", std::optional<std::string>());
    JE::WriteProperty(writer, "name", "Bob \"B\"");
    // This writes the property name and opens the array, so it needs a matching WriteEndArray.
    JE::WriterStartArrayProperty(writer, "list");
    writer.WriteValue(1);
    writer.WriteValue(2.5);
    writer.WriteToken(JE::SerializeToJson(Engine::Color::Red()));
    writer.WriteEndArray();
    writer.WriteEndObject();
    EXPECT_EQ(writer.ToString(), R"({"name":"Bob \"B\"","list":[1,2.5,"#FF0000"]})");
    EXPECT_NO_THROW(json::parse(writer.ToString()));

    JsonWriter bad;
    bad.WriteStartObject();
    // Directly inside an object a value needs a property name first, and only the container that
    // is open can be closed.
    EXPECT_THROW(bad.WriteValue(1), InvalidOperationException);
    EXPECT_THROW(bad.WriteEndArray(), InvalidOperationException);
}

TEST(JsonDateTime, FileTimesDenoteTheSameInstant)
{
    // The default zone is global to the process, so a copy is kept for restoring. A fixed zone
    // makes the expected local hour independent of the machine.
    std::unique_ptr<icu::TimeZone> saved(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/New_York"));

    DateTime utc(2024, 7, 1, 12, 0, 0, DateTimeKind::Utc);
    JsonDateTime stored = JsonDateTime::FromDateTime(utc);
    // A file time is the UTC tick count measured from a later epoch, hence the subtraction.
    EXPECT_EQ(stored.fileTime, utc.Ticks() - DateTime::FileTimeEpochTicks);
    DateTime back = stored.ToDateTime();
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    // New York is four hours behind UTC in July, so 12:00 becomes 8:00.
    EXPECT_EQ(back.Hour(), 8); // EDT
    EXPECT_EQ(back.ToUniversalTime(), utc);

    DateTime local(2024, 1, 15, 9, 30, 0, DateTimeKind::Local);
    // January uses the winter offset of five hours, so the round trip has to pick the offset by
    // date.
    EXPECT_EQ(JsonDateTime::FromDateTime(local).ToDateTime(), local);
    // An unmarked date is taken as UTC.
    DateTime unspecified(2024, 1, 15, 9, 30, 0);
    EXPECT_EQ(JsonDateTime::FromDateTime(unspecified).fileTime,
              unspecified.Ticks() - DateTime::FileTimeEpochTicks);

    json j = stored;
    EXPECT_EQ(j.dump(), "{\"fileTime\":" + std::to_string(stored.fileTime) + "}");
    EXPECT_EQ(j.get<JsonDateTime>(), stored);
    EXPECT_THROW(JsonDateTime{-1}.ToDateTime(), ArgumentOutOfRangeException);

    // setDefault copies the zone, so the unique_ptr still owns and frees its own.
    icu::TimeZone::setDefault(*saved);
}
