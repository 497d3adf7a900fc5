/*
 * Supplies the data behind the serialization tests: member tables that map strings to C++ members,
 * the registration that turns those members into ordered JSON properties, and an in-memory asset
 * bundle. An accessor names a member of a table, and the registry collects the accessors per
 * class, so a renamed string has to change in both places. SetUp installs the classes and loaders,
 * which are shared by the whole process, and then binds a new manager to a new bundle for each
 * test. TearDown unbinds that manager again.
 */
#include "SerializationFixtures.h"

#include "assets/AssetTypeRegistry.h"
#include "assets/serialization/InspectorHeaderAttribute.h"
#include "assets/serialization/InspectorLabelAttribute.h"
#include "assets/serialization/InspectorVisibilityAttribute.h"
#include "assets/serialization/SerializedPropertyAccessor.h"
#include "assets/serialization/SerializedPropertyArrayAccessor.h"
#include "assets/serialization/SerializedPropertyListAccessor.h"
#include "assets/serialization/TypeCache.h"

#include <mutex>

namespace Zenvar::Serialization::Testing
{

// The table is a function-local static, built on the first call and shared by reference
// afterwards. This avoids depending on the order in which globals of different source files are
// initialized.
const MemberTable<ScriptProperty>& ScriptProperty::StaticMembers()
{
    // The trailing true makes a member visible to a Public lookup. Entries without it, such as
    // _id, need BindingFlags::NonPublic to be found.
    static const auto s_members = MemberTable<ScriptProperty>()
                                      .Field("_id", &ScriptProperty::_id)
                                      .Field("Name", &ScriptProperty::Name, true)
                                      .Field("PropertyType", &ScriptProperty::PropertyType, true);
    return s_members;
}

const MemberTable<ScriptAsset>& ScriptAsset::StaticMembers()
{
    static const auto s_members = MemberTable<ScriptAsset>()
                                      .Field("CodeBase64", &ScriptAsset::CodeBase64, true)
                                      .Field("PropertiesInternal", &ScriptAsset::PropertiesInternal);
    return s_members;
}

const MemberTable<MaterialAsset>& MaterialAsset::StaticMembers()
{
    // Two strings differ from their C++ members: "ShaderType" stands for Shader and "Color" for
    // Tint. Lookups and JSON names follow the string.
    static const auto s_members = MemberTable<MaterialAsset>()
                                      .Field("ShaderType", &MaterialAsset::Shader, true)
                                      .Field("Color", &MaterialAsset::Tint, true)
                                      .Field("Texture", &MaterialAsset::Texture, true)
                                      .Field("Emission", &MaterialAsset::Emission, true);
    return s_members;
}

const MemberTable<Entity>& Entity::StaticMembers()
{
    // Fields and getter/setter pairs share one table. "_name" and "Name" reach the same string,
    // once directly and once through the accessors. LocalPosition has no setter and Clickable no
    // getter on purpose: the binder tests need one member of each kind to provoke the two error
    // messages.
    static const auto s_members = MemberTable<Entity>()
                                      .Field("_name", &Entity::_name)
                                      .Property<std::shared_ptr<ScriptAsset>>(
                                          "ScriptAsset", &Entity::GetScriptAsset, &Entity::SetScriptAsset)
                                      .Field("_tappable", &Entity::_tappable)
                                      .Field("_localPosition", &Entity::_localPosition)
                                      .Field("_localRotation", &Entity::_localRotation)
                                      .Field("_localScale", &Entity::_localScale)
                                      .Property<std::string>("Name", &Entity::Name, &Entity::SetName)
                                      .Property<Vector3>("LocalPosition", &Entity::LocalPosition, nullptr)
                                      .Property<bool>("Clickable", nullptr, &Entity::SetTappable);
    return s_members;
}

const MemberTable<MeshEntity, Entity>& MeshEntity::StaticMembers()
{
    // The second template argument links this table to Entity's, so a name not found here is
    // looked up there. It is separate from the base class given to the registry.
    static const auto s_members = MemberTable<MeshEntity, Entity>()
                                      .Field("IsWalkable", &MeshEntity::IsWalkable, true)
                                      .Field("IsObstacle", &MeshEntity::IsObstacle, true)
                                      .Field("MaterialAsset", &MeshEntity::Material, true)
                                      .Field("MeshAsset", &MeshEntity::Mesh, true);
    return s_members;
}

const MemberTable<PointLight, Entity>& PointLight::StaticMembers()
{
    // The table's base is Entity although the C++ base is LightEntity, because LightEntity
    // declares no table and just inherits Entity's.
    static const auto s_members = MemberTable<PointLight, Entity>()
                                      .Field("Color", &PointLight::LightColor, true)
                                      .Field("Radius", &PointLight::Radius, true)
                                      .Field("Intensity", &PointLight::Intensity, true);
    return s_members;
}

const MemberTable<SkeletonEntity, Entity>& SkeletonEntity::StaticMembers()
{
    static const auto s_members =
        MemberTable<SkeletonEntity, Entity>().Field("_animations", &SkeletonEntity::_animations);
    return s_members;
}

const MemberTable<Room3D>& Room3D::StaticMembers()
{
    static const auto s_members = MemberTable<Room3D>()
                                      .Field("_playerPrefab", &Room3D::_playerPrefab)
                                      .Field("_localPlayerPrefab", &Room3D::_localPlayerPrefab)
                                      .Field("_backgroundType", &Room3D::_backgroundType)
                                      .Field("_backgroundColor1", &Room3D::_backgroundColor1)
                                      .Field("_backgroundColor2", &Room3D::_backgroundColor2)
                                      .Field("_sunColor", &Room3D::_sunColor)
                                      .Field("_ambientColor", &Room3D::_ambientColor);
    return s_members;
}

const MemberTable<Gauge>& Gauge::StaticMembers()
{
    // Small, Ratio and Samples can be bound by name, but RegisterFixtureClasses adds no accessor
    // for them, so they do not appear in JSON.
    static const auto s_members = MemberTable<Gauge>()
                                      .Field("Count", &Gauge::Count, true)
                                      .Field("Total", &Gauge::Total, true)
                                      .Field("Bounds", &Gauge::Bounds, true)
                                      .Field("Turn", &Gauge::Turn, true)
                                      .Field("Side", &Gauge::Side, true)
                                      .Field("Queue", &Gauge::Queue, true)
                                      .Field("Small", &Gauge::Small, true)
                                      .Field("Ratio", &Gauge::Ratio, true)
                                      .Field("Samples", &Gauge::Samples, true);
    return s_members;
}

const MemberTable<Node>& Node::StaticMembers()
{
    static const auto s_members =
        MemberTable<Node>().Field("Label", &Node::Label, true).Field("Child", &Node::Child, true);
    return s_members;
}

namespace
{
// Returns the typed accessor behind its common base so that Add can take accessors of different
// value types. The name must be in TObject's table or a base's, and TValue must be the member's
// exact type.
template <class TObject, class TValue> std::shared_ptr<SerializedPropertyAccessor<>> Member(const char* name)
{
    return std::make_shared<SerializedPropertyAccessor<TObject, TValue>>(name);
}
} // namespace

// The order of the Add calls is the order of the properties in JSON, with those of the base class
// first. The string given to Register is the value of the "type" key. A base named as second
// template argument must be in the same registry, otherwise Build throws
// InvalidOperationException.
void RegisterFixtureClasses(TypeRegistry& registry)
{
    using Header = InspectorHeaderAttribute;
    using Label = InspectorLabelAttribute;
    using Visibility = InspectorVisibilityAttribute;

    // The JSON name comes from the member name: a leading underscore goes and the first letter
    // becomes lower case. So "_localPosition" is written as "localPosition" and "ScriptAsset" as
    // "scriptAsset".
    registry.Register<Entity>("Entity")
        .Add(Member<Entity, std::string>("_name"), Header("Entity", "Icon-Empty"))
        .Add(Member<Entity, std::shared_ptr<ScriptAsset>>("ScriptAsset"), Label("Script"))
        .Add(Member<Entity, bool>("_tappable"))
        .Add(Member<Entity, Vector3>("_localPosition"), Label("Position"), Visibility("TransformVisibility"),
             Header("Transform", "Icon-Transform"))
        .Add(Member<Entity, Vector3>("_localRotation"), Label("Rotation"), Visibility("TransformVisibility"))
        .Add(Member<Entity, Vector3>("_localScale"), Label("Scale"), Visibility("TransformVisibility"));

    registry.Register<MeshEntity, Entity>("MeshEntity")
        .Add(Member<MeshEntity, bool>("IsWalkable"), Header("Mesh", "Icon-Mesh"))
        .Add(Member<MeshEntity, bool>("IsObstacle"))
        .Add(Member<MeshEntity, std::shared_ptr<MaterialAsset>>("MaterialAsset"))
        .Add(Member<MeshEntity, std::shared_ptr<MeshAsset>>("MeshAsset"),
             Visibility(InspectorVisibility::Hidden));

    // Adds no properties, but PointLight names this class as its base, so Build needs the entry.
    // Its accessor list is the six of Entity.
    registry.Register<LightEntity, Entity>("LightEntity");
    registry.Register<PointLight, LightEntity>("PointLight")
        .Add(Member<PointLight, Color>("Color"), Header("Point Light", "Group-PointLight"))
        .Add(Member<PointLight, float>("Radius"))
        .Add(Member<PointLight, float>("Intensity"));

    // The array accessor reads a JSON array of asset ids into the vector and keeps a null where an
    // id is unknown, so positions do not shift.
    registry.Register<SkeletonEntity, Entity>("SkeletonEntity")
        .Add(std::make_shared<
             SerializedPropertyArrayAccessor<SkeletonEntity, std::shared_ptr<AnimationAsset>>>(
            "_animations"));

    registry.Register<Room3D>("Room3D")
        .Add(Member<Room3D, std::shared_ptr<PrefabAsset>>("_playerPrefab"), Header("Room", "Icon-Room"))
        .Add(Member<Room3D, std::shared_ptr<PrefabAsset>>("_localPlayerPrefab"))
        .Add(Member<Room3D, RoomBackgroundType>("_backgroundType"), Label("Type"),
             Header("Background", "Icon-Image"))
        .Add(Member<Room3D, Color>("_backgroundColor1"), Label("ColorLabel1", true),
             Visibility("ColorVisibility1"))
        .Add(Member<Room3D, Color>("_backgroundColor2"), Label("ColorLabel2", true),
             Visibility("ColorVisibility2"))
        .Add(Member<Room3D, Color>("_sunColor"), Header("Light", "Icon-Light"))
        .Add(Member<Room3D, Color>("_ambientColor"));

    // Built apart from the chain because its JSON name has to be replaced before the accessor is
    // handed over.
    auto properties =
        std::make_shared<SerializedPropertyArrayAccessor<ScriptAsset, std::shared_ptr<ScriptProperty>>>(
            "PropertiesInternal");
    // By the usual pattern the key would be "propertiesInternal"; the tests read and write
    // "properties".
    properties->SetSerializedName("properties");
    registry.Register<ScriptAsset>("ScriptAsset")
        .Add(Member<ScriptAsset, std::string>("CodeBase64"), Visibility(InspectorVisibility::Hidden))
        .Add(properties, Label("Properties"), Header("Script", "Icon-Script"));

    registry.Register<ScriptProperty>("ScriptProperty")
        .Add(Member<ScriptProperty, ObjectId>("_id"), Visibility(InspectorVisibility::Hidden))
        .Add(Member<ScriptProperty, std::string>("Name"), Header("HeaderName", "HeaderClassname", true))
        .Add(Member<ScriptProperty, ScriptPropertyType>("PropertyType"), Label("Type"));

    registry.Register<MaterialAsset>("MaterialAsset")
        .Add(Member<MaterialAsset, ShaderType>("ShaderType"), Header("Material", "Group-Material"))
        .Add(Member<MaterialAsset, Color>("Color"))
        .Add(Member<MaterialAsset, std::shared_ptr<ImageAsset>>("Texture"))
        .Add(Member<MaterialAsset, float>("Emission"), Visibility("EmissionVisibility"));

    registry.Register<Node>("Node")
        .Add(Member<Node, std::string>("Label"))
        .Add(Member<Node, std::shared_ptr<Node>>("Child"));

    // Covers the value types that the other classes lack, such as 64-bit integers, quaternions and
    // an enum with a one-byte base. Queue uses the list accessor, whose treatment of empty
    // elements differs from that of the array accessor.
    registry.Register<Gauge>("Gauge")
        .Add(Member<Gauge, int32_t>("Count"))
        .Add(Member<Gauge, int64_t>("Total"))
        .Add(Member<Gauge, Vector4>("Bounds"))
        .Add(Member<Gauge, Quaternion>("Turn"))
        .Add(Member<Gauge, Facing>("Side"))
        .Add(std::make_shared<SerializedPropertyListAccessor<Gauge, std::shared_ptr<ScriptProperty>>>(
            "Queue"));
}

// May be called again at any time: adding the same function is accepted even after the cache is
// built, while a new function is then refused with InvalidOperationException.
void UseFixtureClasses()
{
    TypeCache::AddRegistrar(&RegisterFixtureClasses);
}

// Bundles must be created here and not with a plain make_shared. Otherwise _self stays empty, and
// entries added later would return null from Bundle().
std::shared_ptr<MemoryBundle> MemoryBundle::Make()
{
    auto bundle = std::make_shared<MemoryBundle>();
    // Held weakly, so the bundle does not keep itself alive.
    bundle->_self = bundle;
    return bundle;
}

// Appends without looking for an equal id. The caller gets the concrete entry, which the bundle
// also owns.
std::shared_ptr<MemoryEntry> MemoryBundle::Add(ObjectId id, Assets::AssetType type, std::string name,
                                               std::string text)
{
    auto entry = std::make_shared<MemoryEntry>(id, type, std::move(name), std::move(text));
    entry->SetBundle(_self.lock());
    _entries.push_back(entry);
    return entry;
}

std::shared_ptr<Assets::IBundleEntry> MemoryBundle::TryGetEntry(const ObjectId& id) const
{
    // A linear search in insertion order: if an id was added twice, the first entry wins. An
    // unknown id ends in null.
    for (const auto& entry : _entries)
    {
        if (entry->Id() == id)
            return entry;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Assets::IBundleEntry>> MemoryBundle::Entries() const
{
    // An iterator cannot become an element, so the braces choose the range constructor, which
    // converts each MemoryEntry pointer to the interface pointer. The caller gets a copy of the
    // list that shares the entries.
    return {_entries.begin(), _entries.end()};
}

namespace
{

// Makes a loader that returns a new default-constructed asset without reading the entry's bytes,
// so an entry with no text loads as well. The lambda captures nothing, and the entry is a by-value
// parameter, so both stay usable for as long as the coroutine runs.
template <class TAsset> Assets::LoadFromBundleDelegate MakeLoader()
{
    return [](std::shared_ptr<Assets::IBundleEntry> entry) -> Task<std::shared_ptr<Assets::Asset>>
    {
        // Compiled for animations alone. If the hook throws, the load ends here, before an asset
        // exists.
        if constexpr (std::is_same_v<TAsset, AnimationAsset>)
        {
            if (LoadHooks::BeforeAnimationLoad)
                LoadHooks::BeforeAnimationLoad(*entry);
        }
        auto asset = std::make_shared<TAsset>();
        asset->SetEstimatedSizeInBytes(0);
        co_return asset;
    };
}

void RegisterAssetClasses()
{
    // SetUp runs for every test, but the asset type registry is static and outlives them, so the
    // registrations are limited to one run per process.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       using Assets::AssetAttribute;
                       using Assets::AssetType;
                       using Assets::AssetTypeRegistry;
                       AssetTypeRegistry::Register<ImageAsset>(AssetAttribute{AssetType::Image, true}, {},
                                                               MakeLoader<ImageAsset>());
                       AssetTypeRegistry::Register<MeshAsset>(AssetAttribute{AssetType::Mesh, true}, {},
                                                              MakeLoader<MeshAsset>());
                       AssetTypeRegistry::Register<ScriptAsset>(AssetAttribute{AssetType::Script, true}, {},
                                                                MakeLoader<ScriptAsset>());
                       AssetTypeRegistry::Register<MaterialAsset>(AssetAttribute{AssetType::Material, true},
                                                                  {}, MakeLoader<MaterialAsset>());
                       AssetTypeRegistry::Register<AnimationAsset>(AssetAttribute{AssetType::Animation, true},
                                                                   {}, MakeLoader<AnimationAsset>());
                   });
}

} // namespace

void SerializationFixture::SetUp()
{
    // Classes and loaders are in place before the manager is made and bound.
    UseFixtureClasses();
    RegisterAssetClasses();
    // The hook is static, so one set elsewhere would otherwise reach into this test.
    LoadHooks::BeforeAnimationLoad = nullptr;
    manager = std::make_shared<Assets::AssetManager>();
    manager->SetName("AssetManager");
    // The lambda holds its own reference to the manager. Binding is asynchronous and finishes as
    // the harness steps the engine, hence the wait below before a bundle is added.
    auto bind = Async::Run([m = manager](const AsyncContext& ctx) { return m->BindAsync(ctx); });
    ASSERT_TRUE(harness.RunUntilComplete(bind));
    bundle = MemoryBundle::Make();
    manager->AddBundle(bundle);
}

void SerializationFixture::TearDown()
{
    LoadHooks::BeforeAnimationLoad = nullptr;
    // TearDown also runs when SetUp stopped early, so the manager may not exist yet.
    if (manager)
        manager->Unbind();
    // Gives the engine two more frames after Unbind, while the harness is still alive.
    harness.Step(2);
}

} // namespace Zenvar::Serialization::Testing
