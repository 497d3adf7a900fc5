/*
 * Checks how SerializedObject moves data between JSON, properties and live objects. A read finds
 * the class by the "type" key, fills one property per accessor and, if it created the target
 * itself, applies the values; for a target passed in, applying is left to the caller. Writing goes
 * the other way and leaves out properties without a value. Many cases count asset references,
 * because properties hold references of their own that must be given back on disposal or failure.
 * The last tests cover the rules for building the registry and the type cache.
 */
#include "SerializationFixtures.h"

#include "assets/serialization/SerializedObject.h"
#include "assets/serialization/SerializedPropertyAccessor.h"
#include "assets/serialization/SerializedPropertyChanged.h"
#include "assets/serialization/TypeCache.h"
#include "core/AsyncCancelException.h"
#include "core/CoreExceptions.h"
#include "core/Signal.h"

#include <gtest/gtest.h>

namespace Zenvar::Serialization::Testing
{
namespace
{

using Json = nlohmann::ordered_json;
using Assets::AssetType;

const ObjectId MaterialId("00000000000000000000c001");
const ObjectId MeshId("00000000000000000000c002");
const ObjectId ScriptId("00000000000000000000c003");
const ObjectId WalkId("00000000000000000000c004");
const ObjectId RunId("00000000000000000000c005");
// Not added to the bundle, so loading it is the case of an asset that cannot be found.
const ObjectId UnknownId("00000000000000000000dead");

// Collects the JSON names in the order of the properties, which is also the order of writing.
std::vector<std::string> NamesOf(const SerializedObject& object)
{
    std::vector<std::string> names;
    for (const auto& property : object.Properties())
        names.push_back(property->SerializedName());
    return names;
}

// Counts SerializedPropertyChanged while alive, with the names of the applied properties.
class ChangeRecorder
{
public:
    // The listener captures this, so a recorder must stay where it was constructed: a copy's
    // delegate would still write to the original.
    ChangeRecorder()
        : _listener([this](const SerializedPropertyChanged& changed)
                    { names.push_back(changed.Property->Name()); })
    {
        Signal<>::AddListener(_listener);
    }
    // Without this the signal would go on calling a delegate whose recorder is gone, and changes
    // of later tests would end up there.
    ~ChangeRecorder() { Signal<>::RemoveListener(_listener); }

    std::vector<std::string> names;

private:
    SignalDelegate<SerializedPropertyChanged> _listener;
};

class SerializedObjectTest : public SerializationFixture
{
protected:
    // The base version comes first because it creates the bundle that the entries are added to.
    void SetUp() override
    {
        SerializationFixture::SetUp();
        bundle->Add(MaterialId, AssetType::Material, "materials/wood.mat");
        bundle->Add(MeshId, AssetType::Mesh, "meshes/crate.mesh");
        bundle->Add(ScriptId, AssetType::Script, "scripts/spin.lua");
        bundle->Add(WalkId, AssetType::Animation, "animations/walk.anim");
        bundle->Add(RunId, AssetType::Animation, "animations/run.anim");
    }

    // Returns the ended task and not its result, so a test can look at a fault as well. With no
    // target and createTarget true, an instance is created and the values are applied; with false,
    // the object stays unbound.
    Task<SerializedObject::Ptr> Read(std::string json, std::shared_ptr<ISerializable> target = nullptr,
                                     bool createTarget = true)
    {
        auto task = Run(
            [json, target, createTarget]
            {
                return SerializedObject::FromJsonAsync(AsyncContext::Current(), Json::parse(json), target,
                                                       createTarget);
            });
        return task;
    }

    // Differs from a default entity in most members but leaves the script null and IsWalkable
    // false. Both loads take a reference, which the caller has to dispose of.
    std::shared_ptr<MeshEntity> Crate()
    {
        auto crate = std::make_shared<MeshEntity>();
        crate->SetName("Crate");
        crate->SetTappable(true);
        crate->SetLocalPosition({1.5f, 0, -2});
        crate->SetLocalRotation({0, 90, 0});
        crate->IsObstacle = true;
        crate->Material = Load<MaterialAsset>(MaterialId);
        crate->Mesh = Load<MeshAsset>(MeshId);
        return crate;
    }
};

TEST_F(SerializedObjectTest, AccessorListsPutTheBaseClassesFirst)
{
    SerializedObject light(std::make_shared<PointLight>());
    // Six names from Entity, none from LightEntity, then PointLight's own three.
    EXPECT_EQ(NamesOf(light),
              (std::vector<std::string>{"name", "scriptAsset", "tappable", "localPosition", "localRotation",
                                        "localScale", "color", "radius", "intensity"}));
    SerializedObject room(std::make_shared<Room3D>());
    EXPECT_EQ(NamesOf(room),
              (std::vector<std::string>{"playerPrefab", "localPlayerPrefab", "backgroundType",
                                        "backgroundColor1", "backgroundColor2", "sunColor", "ambientColor"}));
    ASSERT_NE(TypeCache::FindType("PointLight"), nullptr);
    // The registry follows the registered chain, so the base is LightEntity here even though
    // PointLight's member table names Entity.
    EXPECT_EQ(TypeCache::FindType("PointLight")->Base()->Name(), "LightEntity");
    // Types are found by the short name given to Register, not by a qualified one.
    EXPECT_EQ(TypeCache::FindType("Zenvar.Serialization.Testing.PointLight"), nullptr);
    EXPECT_TRUE(TypeCache::GetAccessors(typeid(LightEntity)).size() == 6);
}

TEST_F(SerializedObjectTest, AMeshEntityIsWrittenWithTheTypeFirstAndEachValuedPropertyInOrder)
{
    auto crate = Crate();
    SerializedObject object(crate);
    EXPECT_EQ(object.Type()->Name(), "MeshEntity");
    // The comparison is on the text, so the order of keys counts too. The null script is written
    // as an id of zeros and not left out, because null is a value.
    EXPECT_EQ(
        object.ToJson().dump(),
        R"({"type":"MeshEntity","name":"Crate","scriptAsset":"000000000000000000000000","tappable":true,)"
        R"("localPosition":[1.5,0.0,-2.0],"localRotation":[0.0,90.0,0.0],"localScale":[1.0,1.0,1.0],)"
        R"("isWalkable":false,"isObstacle":true,"materialAsset":"00000000000000000000c001",)"
        R"("meshAsset":"00000000000000000000c002"})");

    // Properties without a value are left out; so are those the filter rejects.
    SerializedObject partial(crate, [](const SerializedProperty& p)
                             { return p.Type() == SerializedPropertyType::Boolean; });
    EXPECT_EQ(partial.ToJson().dump(),
              R"({"type":"MeshEntity","tappable":true,"isWalkable":false,"isObstacle":true})");
    // The filter given to ToJson works on top of the one given to the constructor: of the three
    // booleans that had values, one remains.
    EXPECT_EQ(partial.ToJson([](const SerializedProperty& p) { return p.Name() == "IsObstacle"; }).dump(),
              R"({"type":"MeshEntity","isObstacle":true})");
    // Gives back the references that Crate() took.
    crate->Material->Dispose();
    crate->Mesh->Dispose();
}

TEST_F(SerializedObjectTest, AWrittenObjectReadsBackIntoANewInstanceAndIsApplied)
{
    auto crate = Crate();
    Json json = SerializedObject(crate).ToJson();
    // Returned before the read, so that the counts checked below contain nothing but what the read
    // itself took.
    crate->Material->Dispose();
    crate->Mesh->Dispose();

    ChangeRecorder changes;
    auto read = Read(json.dump());
    ASSERT_FALSE(read.IsFaulted());
    auto object = read.Result();
    ASSERT_NE(object, nullptr);
    auto copy = std::dynamic_pointer_cast<MeshEntity>(object->Target());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, crate);
    EXPECT_EQ(copy->Name(), "Crate");
    EXPECT_TRUE(copy->Tappable());
    EXPECT_EQ(copy->LocalPosition(), Vector3(1.5f, 0, -2));
    EXPECT_EQ(copy->LocalRotation(), Vector3(0, 90, 0));
    EXPECT_TRUE(copy->IsObstacle);
    EXPECT_EQ(copy->GetScriptAsset(), nullptr);
    ASSERT_NE(copy->Material, nullptr);
    EXPECT_EQ(copy->Material->Id(), MaterialId);
    // The value holds the one reference: the reader gave its own back.
    EXPECT_EQ(copy->Material->Refs(), 1);
    // Everything written had a value, so writing the object again gives the same text.
    EXPECT_EQ(object->ToJson().dump(), json.dump());
    // The signal carries member names, not JSON names. ScriptAsset is among them: applying a null
    // value is a change as well.
    EXPECT_EQ(changes.names, (std::vector<std::string>{"_name", "ScriptAsset", "_tappable", "_localPosition",
                                                       "_localRotation", "_localScale", "IsWalkable",
                                                       "IsObstacle", "MaterialAsset", "MeshAsset"}));

    // Gives the references back although the copy still points to the assets. The shared pointers
    // keep the memory valid, so the counts can still be read.
    object->Dispose();
    EXPECT_EQ(copy->Material->Refs(), 0);
    EXPECT_EQ(copy->Mesh->Refs(), 0);
}

TEST_F(SerializedObjectTest, ABareAccessorListWritesNoTypeAndSkipsWhatTheFilterRejected)
{
    const auto& all = TypeCache::GetAccessors(typeid(MeshEntity));
    // Indices count through the base class: 0 to 5 are Entity's, 6 is IsWalkable and 7 is
    // IsObstacle.
    AccessorList some{all[0], all[2], all[7]}; // _name, _tappable, IsObstacle
    auto crate = std::make_shared<MeshEntity>();
    crate->SetName("Box");
    crate->SetTappable(true);
    crate->IsObstacle = true;

    SerializedObject object(some, crate, [](const SerializedProperty& p) { return p.Name() != "_tappable"; });
    // A bare list belongs to no registered class, so there is no type to report or to write.
    EXPECT_EQ(object.Type(), nullptr);
    EXPECT_EQ(object.ToJson().dump(), R"({"name":"Box","isObstacle":true})");

    MeshEntity other;
    object.ApplyProperties(other);
    EXPECT_EQ(other.Name(), "Box");
    EXPECT_TRUE(other.IsObstacle);
    // The rejected property has no value, so applying skips it and the default stays.
    EXPECT_FALSE(other.Tappable());

    auto read = Run(
        [some]
        {
            // "Anything" is not a registered class, yet the read succeeds: with a given list the
            // type key is not used. The absent name and isObstacle stay without a value.
            return SerializedObject::FromJsonAsync(AsyncContext::Current(), some,
                                                   Json::parse(R"({"type":"Anything","tappable":true})"));
        });
    ASSERT_NE(read.Result(), nullptr);
    EXPECT_EQ(read.Result()->ToJson().dump(), R"({"tappable":true})");
}

TEST_F(SerializedObjectTest, AMissingKeyClearsItsPropertyAndApplyingLeavesThatMemberAlone)
{
    auto crate = std::make_shared<MeshEntity>();
    crate->SetName("Old");
    crate->SetLocalPosition({4, 5, 6});

    ChangeRecorder changes;
    // The target is passed in and createTarget is false, so the read just fills the properties.
    auto read = Read(R"({"type":"MeshEntity","name":"New"})", crate, false);
    auto object = read.Result();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Target(), crate);
    // Nothing is applied by the read into a given target.
    EXPECT_EQ(crate->Name(), "Old");
    EXPECT_TRUE(changes.names.empty());
    EXPECT_FALSE(object->FindProperty("_localPosition")->HasValue());

    // Of the accessors only _name found its key. The position has no value, so the member keeps 4,
    // 5, 6 and no signal is sent for it.
    object->ApplyProperties();
    EXPECT_EQ(crate->Name(), "New");
    EXPECT_EQ(crate->LocalPosition(), Vector3(4, 5, 6));
    EXPECT_EQ(changes.names, std::vector<std::string>{"_name"});
}

TEST_F(SerializedObjectTest, WhatTheTypeKeyNamesDecidesTheTarget)
{
    auto light = std::make_shared<PointLight>();
    light->Radius = 3;
    // The JSON names another class than the target's. The result is null, without an exception,
    // and the target is untouched.
    auto other = Read(R"({"type":"MeshEntity","name":"x"})", light, true);
    EXPECT_EQ(other.Result(), nullptr);
    EXPECT_EQ(light->Radius, 3);
    EXPECT_EQ(light->Name(), "");

    // A missing or null type is no error either and gives a null object.
    EXPECT_EQ(Read(R"({"name":"no type"})").Result(), nullptr);
    EXPECT_EQ(Read(R"({"type":null})").Result(), nullptr);
    // An unknown name is tolerated when nothing has to be created; when an instance is required,
    // as in the next read, it is an ArgumentException.
    EXPECT_EQ(Read(R"({"type":"Nobody"})", light, false).Result(), nullptr);
    auto unknown = Read(R"({"type":"Nobody"})");
    EXPECT_TRUE(unknown.IsFaulted());
    EXPECT_THROW(unknown.Result(), ArgumentException);

    // Unbound: the class's properties with the JSON's values, nothing created.
    auto unbound = Read(R"({"type":"PointLight","radius":9})", nullptr, false).Result();
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->Target(), nullptr);
    EXPECT_EQ(std::any_cast<float>(unbound->FindProperty("Radius")->Value()), 9.0f);
    // An abstract class has nothing to create.
    EXPECT_TRUE(Read(R"({"type":"LightEntity"})").IsFaulted());
}

TEST_F(SerializedObjectTest, PropertiesAreFoundByMemberNameAndCompareByTargetAndAccessor)
{
    auto crate = std::make_shared<MeshEntity>();
    SerializedObject first(crate);
    // Built on a proxy, yet Target() is the entity behind it. That makes the property comparisons
    // below come out equal.
    SerializedObject second(std::make_shared<EntityRef>(crate));
    SerializedObject elsewhere(std::make_shared<MeshEntity>());

    // The lookup takes the member name; the JSON name, without the underscore, finds nothing.
    EXPECT_EQ(first.FindProperty("localPosition"), nullptr);
    auto* position = first.FindProperty("_localPosition");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->ToString(), "Vector3._localPosition (Vector3) = ???");

    EXPECT_EQ(second.Target(), crate);
    EXPECT_EQ(second.Type()->Name(), "MeshEntity");
    EXPECT_TRUE(position->Equals(second.FindProperty("_localPosition")));
    EXPECT_EQ(position->GetHashCode(), second.FindProperty("_localPosition")->GetHashCode());
    EXPECT_FALSE(position->Equals(second.FindProperty("_localRotation")));
    // The same accessor on another instance is a different property.
    EXPECT_FALSE(position->Equals(elsewhere.FindProperty("_localPosition")));
    EXPECT_FALSE(position->Equals(nullptr));
}

TEST_F(SerializedObjectTest, LooselyTypedValuesAreReadWrittenAndApplied)
{
    auto crate = std::make_shared<MeshEntity>();
    // Rejecting a property does not remove it: it can still be found but has no value, so reading
    // the value throws.
    SerializedObject object(crate, [](const SerializedProperty& p) { return p.Name() != "_localScale"; });
    auto* scale = object.FindProperty("_localScale");
    auto* position = object.FindProperty("_localPosition");
    EXPECT_FALSE(scale->HasValue());
    EXPECT_EQ(scale->GetElementCount(), 0);
    try
    {
        scale->Value();
        ADD_FAILURE();
    }
    catch (const InvalidDataException& e)
    {
        EXPECT_EQ(e.Message(), "SerializedProperty has not value");
    }

    position->SetValue(Vector3(7, 8, 9));
    EXPECT_EQ(std::any_cast<Vector3>(position->Value()), Vector3(7, 8, 9));
    ChangeRecorder changes;
    position->Apply();
    // Has nothing to apply, so neither the member nor the recorder sees a change.
    scale->Apply();
    EXPECT_EQ(crate->LocalPosition(), Vector3(7, 8, 9));
    EXPECT_EQ(changes.names, std::vector<std::string>{"_localPosition"});
    // The value must have the property's own type; a string is not parsed into a vector.
    EXPECT_THROW(position->SetValue(std::string("up")), InvalidCastException);
}

TEST_F(SerializedObjectTest, AnUnknownAssetIsAWarningAndTheLaterPropertiesAreStillRead)
{
    // The unknown material comes before the mesh, so the mesh is loaded only if the read goes on
    // after the failure.
    auto read = Read(R"({"type":"MeshEntity","isObstacle":true,"materialAsset":")" + UnknownId.ToString() +
                     R"(","meshAsset":")" + MeshId.ToString() + R"("})");
    auto object = read.Result();
    ASSERT_NE(object, nullptr);
    auto crate = std::dynamic_pointer_cast<MeshEntity>(object->Target());
    EXPECT_EQ(crate->Material, nullptr);
    // A key with an unknown id gives a present value that holds null, unlike a missing key, which
    // gives no value.
    EXPECT_TRUE(object->FindProperty("MaterialAsset")->HasValue());
    ASSERT_NE(crate->Mesh, nullptr);
    EXPECT_EQ(crate->Mesh->Id(), MeshId);
    EXPECT_TRUE(crate->IsObstacle);
    EXPECT_EQ(harness.Log().Count(Engine::LogType::Warning), 1u);
    EXPECT_TRUE(harness.Log().Contains(UnknownId.ToString()));
}

TEST_F(SerializedObjectTest, ReferencesTakenByAFailedReadAreGivenBack)
{
    // The second animation's load ends with a cancellation, which ends the whole read.
    LoadHooks::BeforeAnimationLoad = [](const Assets::IBundleEntry& entry)
    {
        // The walk animation loads first and takes a reference; the run animation then throws. The
        // read has to return the first reference on its way out.
        if (entry.Id() == RunId)
            throw AsyncCancelException();
    };
    auto read = Read(R"({"type":"SkeletonEntity","animations":[")" + WalkId.ToString() + R"(",")" +
                     RunId.ToString() + R"("]})");
    ASSERT_TRUE(read.IsCompleted());
    // A cancellation passes through to the caller, whereas an unknown asset ends as a warning.
    EXPECT_THROW(read.Result(), AsyncCancelException);

    LoadHooks::BeforeAnimationLoad = nullptr;
    auto walk = Load<AnimationAsset>(WalkId);
    // Only the reference just taken: the failed read kept none.
    EXPECT_EQ(walk->Refs(), 1);
    walk->Dispose();
}

TEST_F(SerializedObjectTest, AssetArraysReadInOrderAndDisposingGivesEveryReferenceBack)
{
    // The ids are in the opposite order to the one in which they were added to the bundle, with an
    // unknown one between them, so the result has to follow the JSON.
    auto read = Read(R"({"type":"SkeletonEntity","animations":[")" + RunId.ToString() + R"(",")" +
                     UnknownId.ToString() + R"(",")" + WalkId.ToString() + R"("]})");
    auto object = read.Result();
    ASSERT_NE(object, nullptr);
    auto skeleton = std::dynamic_pointer_cast<SkeletonEntity>(object->Target());
    ASSERT_EQ(skeleton->_animations.size(), 3u);
    EXPECT_EQ(skeleton->_animations[0]->Id(), RunId);
    // The null keeps its place, so three ids give three elements.
    EXPECT_EQ(skeleton->_animations[1], nullptr);
    EXPECT_EQ(skeleton->_animations[2]->Id(), WalkId);
    EXPECT_EQ(object->ToJson().dump(), R"({"type":"SkeletonEntity","animations":[")" + RunId.ToString() +
                                           R"(","000000000000000000000000",")" + WalkId.ToString() +
                                           R"("]})");
    // Keeps the asset's memory alive so its counters can be checked after the object is gone.
    auto run = skeleton->_animations[0];
    EXPECT_EQ(run->Refs(), 1);

    object.reset();
    // The task holds the object as its result, so resetting the other pointer alone would not
    // destroy it.
    read = {};
    harness.Step(2);
    EXPECT_EQ(run->Refs(), 0);
    EXPECT_EQ(std::static_pointer_cast<TestAsset>(run)->Disposals(), 1);
}

TEST_F(SerializedObjectTest, ClassArraysDropEmptyReadsAndClassListsKeepThem)
{
    // One proper element, one number and one object without a type. The array property keeps just
    // the first; the list property counts two, the object and a null.
    const std::string elements =
        R"([{"type":"ScriptProperty","name":"speed","propertyType":"Text"},5,{"name":"no type"}])";
    auto script =
        Read(R"({"type":"ScriptAsset","codeBase64":"cHJpbnQ=","properties":)" + elements + "}").Result();
    ASSERT_NE(script, nullptr);
    auto* properties = script->FindProperty("PropertiesInternal");
    EXPECT_EQ(properties->SerializedName(), "properties");
    ASSERT_EQ(properties->GetElementCount(), 1);
    auto asset = std::dynamic_pointer_cast<ScriptAsset>(script->Target());
    ASSERT_EQ(asset->PropertiesInternal.size(), 1u);
    EXPECT_EQ(asset->PropertiesInternal[0]->Name, "speed");
    EXPECT_EQ(asset->PropertiesInternal[0]->PropertyType, ScriptPropertyType::Text);
    // The element has no "id" here because the JSON had none: written from the read, a nested
    // object leaves out properties without a value.
    EXPECT_EQ(script->ToJson().dump(),
              R"({"type":"ScriptAsset","codeBase64":"cHJpbnQ=","properties":[{"type":"ScriptProperty",)"
              R"("name":"speed","propertyType":"Text"}]})");

    auto gauge = Read(R"({"type":"Gauge","queue":)" + elements + "}").Result();
    ASSERT_NE(gauge, nullptr);
    auto* queue = gauge->FindProperty("Queue");
    ASSERT_EQ(queue->GetElementCount(), 2);
    EXPECT_NE(queue->GetElementAt(0), nullptr);
    EXPECT_EQ(queue->GetElementAt(1), nullptr);
    // The accessor hands the member only the objects there are.
    EXPECT_EQ(std::dynamic_pointer_cast<Gauge>(gauge->Target())->Queue.size(), 1u);

    // A token of another shape gives an empty collection.
    auto empty = Read(R"({"type":"Gauge","queue":{"type":"ScriptProperty"}})").Result();
    EXPECT_EQ(empty->FindProperty("Queue")->GetElementCount(), 0);
}

TEST_F(SerializedObjectTest, AFailingPropertyEndsTheReadAndNothingIsApplied)
{
    // Used by the second read alone; the first one creates its own target.
    auto gauge = std::make_shared<Gauge>();
    gauge->Count = 4;
    ChangeRecorder changes;
    // The bad count comes before a valid total. The exception ends the read, so total is not
    // applied either and no change is signalled.
    auto read = Read(R"({"type":"Gauge","count":{"not":"a number"},"total":9})", nullptr, true);
    EXPECT_THROW(read.Result(), ArgumentException);
    EXPECT_TRUE(changes.names.empty());

    auto into = Read(R"({"type":"Gauge","count":[1],"total":9})", gauge, false);
    EXPECT_THROW(into.Result(), ArgumentException);
    EXPECT_EQ(gauge->Count, 4);
    EXPECT_EQ(gauge->Total, 0);
}

TEST_F(SerializedObjectTest, ANestedClassValueHoldsTheObjectItRead)
{
    // A Class member: a room that names its sky as a nested material.
    struct Sky final : ISerializable
    {
        // The accessor below needs nothing from the class but this table, so Sky does not have to
        // be registered.
        static const MemberTable<Sky>& StaticMembers()
        {
            static const auto s_members = MemberTable<Sky>().Field("Material", &Sky::Material, true);
            return s_members;
        }
        std::shared_ptr<ScriptProperty> Material;
    };
    SerializedPropertyAccessor<Sky, std::shared_ptr<ScriptProperty>> accessor("Material");
    // The kind follows from the value type: ScriptProperty is serializable and not an asset, so it
    // is nested as an object and not written as an id.
    EXPECT_EQ(accessor.PropertyType(), SerializedPropertyType::Class);
    Json token = Json::parse(R"({"type":"ScriptProperty","name":"inner"})");
    auto read = Run(
        [&accessor, &token] {
            // The token and the accessor are passed by pointer, so both have to outlive the read,
            // for which Run waits.
            return SerializedPropertyValue::DeserializeFromJsonAsync(AsyncContext::Current(), &token,
                                                                     &accessor);
        });
    auto value = read.Result();
    auto inner = std::dynamic_pointer_cast<ScriptProperty>(SerializedPropertyValue::GetClass(*value));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Name, "inner");
    Sky sky;
    accessor.SetValue(sky, *value);
    // The member gets the very object that was read, not a copy.
    EXPECT_EQ(sky.Material, inner);
    // GetValue takes its value from the live object, so every registered property appears,
    // including the id and propertyType that the token lacked.
    EXPECT_EQ(
        accessor.GetValue(sky)->SerializeToJson(accessor).dump(),
        R"({"type":"ScriptProperty","id":"000000000000000000000000","name":"inner","propertyType":"Number"})");
    // A number where an object is expected is no error: the value exists, holds null and is
    // written as JSON null.
    Json notAnObject(3);
    auto none = Run(
        [&accessor, &notAnObject]
        {
            return SerializedPropertyValue::DeserializeFromJsonAsync(AsyncContext::Current(), &notAnObject,
                                                                     &accessor);
        });
    EXPECT_EQ(SerializedPropertyValue::GetClass(*none.Result()), nullptr);
    EXPECT_EQ(none.Result()->SerializeToJson(accessor), Json(nullptr));
}

TEST_F(SerializedObjectTest, NestingIsBoundedSoThatDownloadedJsonCannotExhaustTheStack)
{
    // Builds nested nodes from the outside in. For two levels: node "0" whose child is node "1"
    // whose child is null, followed by two closing braces.
    auto chain = [](int levels)
    {
        std::string json;
        for (int i = 0; i < levels; ++i)
            json += R"({"type":"Node","label":")" + std::to_string(i) + R"(","child":)";
        json += "null";
        for (int i = 0; i < levels; ++i)
            json += "}";
        return json;
    };
    // The outermost object does not count as nested, so one node more than the limit is still
    // accepted.
    auto deep = Read(chain(SerializedObject::MaxNestingDepth + 1)).Result();
    ASSERT_NE(deep, nullptr);
    auto node = std::dynamic_pointer_cast<Node>(deep->Target());
    int levels = 0;
    for (; node; node = node->Child)
        ++levels;
    EXPECT_EQ(levels, SerializedObject::MaxNestingDepth + 1);

    // One level more crosses the limit and must fail with an exception.
    auto tooDeep = Read(chain(SerializedObject::MaxNestingDepth + 2));
    EXPECT_THROW(tooDeep.Result(), InvalidDataException);
    // Far beyond the limit the outcome has to be that same exception, not a crash.
    auto far = Read(chain(20000));
    EXPECT_THROW(far.Result(), InvalidDataException);
}

TEST_F(SerializedObjectTest, AMeshAssetThroughAnImageMemberIsACastError)
{
    auto mesh = Load<MeshAsset>(MeshId);
    auto value = SerializedPropertyValue::SetAsset(mesh);
    // One reference from Load and one taken by the value.
    EXPECT_EQ(mesh->Refs(), 2);
    EXPECT_EQ(value->AssetTypeOfAsset(), AssetType::Mesh);
    SerializedPropertyAccessor<MaterialAsset, std::shared_ptr<ImageAsset>> texture("Texture");
    MaterialAsset material;
    // The accessor is for images and the value holds a mesh, so the cast fails and the member is
    // not set.
    EXPECT_THROW(texture.SetValue(material, *value), InvalidCastException);
    value->Dispose();
    // The second call must change nothing: the count goes from 2 to 1 and not to 0.
    value->Dispose();
    EXPECT_EQ(mesh->Refs(), 1);
    mesh->Dispose();
}

TEST(SerializationRegistryTest, TwoClassesOfOneShortNameCannotBeBuilt)
{
    // A registry of its own, so the deliberate errors do not reach the shared type cache.
    TypeRegistry registry;
    registry.Register<ScriptProperty>("Shared");
    registry.Register<Gauge>("Shared");
    try
    {
        // Both registrations were accepted; the clash of names comes out when the registry is
        // built.
        registry.Build();
        ADD_FAILURE();
    }
    catch (const ArgumentException& e)
    {
        EXPECT_EQ(e.Message(), "An item with the same key has already been added. Key: Shared");
    }
    EXPECT_FALSE(registry.IsBuilt());
    // A failed build leaves the registry unbuilt, and trying again gives the same error.
    EXPECT_THROW(registry.Build(), ArgumentException);
    // Gauge is already in this registry under "Shared"; registering it again under a free name
    // throws too.
    EXPECT_THROW(registry.Register<Gauge>("Gauge"), ArgumentException);

    TypeRegistry missingBase;
    // Naming an unregistered base is accepted at this point and is an error in Build.
    missingBase.Register<PointLight, LightEntity>("PointLight");
    EXPECT_THROW(missingBase.Build(), InvalidOperationException);
}

// Does nothing. Its address serves as a registrar that the cache has not seen before.
void Unused(TypeRegistry&) {}

TEST(SerializationRegistryTest, TheTypeCacheTakesNoNewRegistrationOnceBuilt)
{
    // This test has no fixture and may run alone or first, so it adds the classes itself.
    UseFixtureClasses();
    // Looking up a type makes sure the cache is built before the two checks that depend on it.
    ASSERT_NE(TypeCache::FindType("Gauge"), nullptr);
    EXPECT_NO_THROW(UseFixtureClasses());
    EXPECT_THROW(TypeCache::AddRegistrar(&Unused), InvalidOperationException);
}

} // namespace
} // namespace Zenvar::Serialization::Testing
