/*
 * Declares the classes, assets and helpers on which the serialization tests run. Each serializable
 * class offers StaticMembers, the table through which accessors reach its members; classes derived
 * from Entity link their table to Entity's. Assets are loaded by id through the manager from a
 * MemoryBundle, whose entries point back to it weakly. SerializationFixture ties this together:
 * its Run helper starts a coroutine and steps the engine until the task ends, and Load builds on
 * that. The EnumTraits at the end supply the names under which enum values appear in JSON.
 */
#pragma once

// Serializable classes shaped like the world model's (entities, lights, rooms, script
// and material assets), registered once for the test binary, and a bound asset
// manager with an in-memory bundle for the reads that load assets.

#include "assets/Asset.h"
#include "assets/AssetManager.h"
#include "assets/Bundle.h"
#include "assets/IBundleEntry.h"
#include "assets/serialization/ISerializable.h"
#include "assets/serialization/ITargetProxy.h"
#include "assets/serialization/TypeRegistry.h"
#include "core/Async.h"
#include "core/EnumTraits.h"
#include "core/MemberTable.h"
#include "core/MemoryStream.h"
#include "core/ObjectId.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Zenvar::Serialization::Testing
{

using Engine::Color;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::Vector4;

enum class ShaderType : int32_t
{
    Lit = 0,
    Unlit = 1,
    // Leaves a gap after 1, so the number differs from the position in the EnumTraits list, which
    // is 2. Code that mixes up the two fails with this value.
    Water = 7,
};

enum class RoomBackgroundType : int32_t
{
    Color = 0,
    Gradient = 1,
    Skybox = 2,
};

enum class ScriptPropertyType : int32_t
{
    Number = 0,
    Text = 1,
    Asset = 2,
};

// Has a one-byte base where the other enums here use int32_t, so enum handling is also compiled
// for a narrower type.
enum class Facing : uint8_t
{
    Front = 0,
    Back = 1,
};

// Assets: each records how often it was freed.
class TestAsset : public Assets::Asset
{
public:
    int Disposals() const { return _disposals; }

protected:
    // A counter and not a flag, so that an asset freed twice would show as 2.
    void OnDispose() override { ++_disposals; }

private:
    int _disposals = 0;
};

class ImageAsset final : public TestAsset
{
};
class MeshAsset final : public TestAsset
{
};
class PrefabAsset final : public TestAsset
{
};
class AnimationAsset final : public TestAsset
{
};

class ScriptProperty final : public ISerializable
{
public:
    ScriptProperty() = default;
    // PropertyType keeps its default, Number. The initializers follow the order of declaration,
    // _id before Name.
    ScriptProperty(ObjectId id, std::string name) : _id(id), Name(std::move(name)) {}

    static const MemberTable<ScriptProperty>& StaticMembers();

    ObjectId _id;
    std::string Name;
    ScriptPropertyType PropertyType = ScriptPropertyType::Number;
};

// Both an asset and a serializable class: an entity refers to it by id, while a read of type
// "ScriptAsset" fills its members from JSON.
class ScriptAsset final : public TestAsset, public ISerializable
{
public:
    static const MemberTable<ScriptAsset>& StaticMembers();

    std::string CodeBase64;
    // Shared pointers to separately read objects. The array accessor drops elements that gave no
    // object, so the vector can be shorter than the JSON array.
    std::vector<std::shared_ptr<ScriptProperty>> PropertiesInternal;
};

class MaterialAsset final : public TestAsset, public ISerializable
{
public:
    static const MemberTable<MaterialAsset>& StaticMembers();

    ShaderType Shader = ShaderType::Lit;
    Engine::Color Tint = Engine::Color::White();
    std::shared_ptr<ImageAsset> Texture;
    float Emission = 0;
};

// The abstract base of room-world objects.
class Entity : public ISerializable
{
public:
    static const MemberTable<Entity>& StaticMembers();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    std::shared_ptr<ScriptAsset> GetScriptAsset() const { return _scriptAsset; }
    void SetScriptAsset(std::shared_ptr<ScriptAsset> asset) { _scriptAsset = std::move(asset); }
    bool Tappable() const { return _tappable; }
    void SetTappable(bool tappable) { _tappable = tappable; }
    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 position) { _localPosition = position; }
    Vector3 LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Vector3 rotation) { _localRotation = rotation; }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 scale) { _localScale = scale; }

protected:
    // Protected, so an Entity exists only as part of a derived class.
    Entity() = default;

private:
    std::string _name;
    std::shared_ptr<ScriptAsset> _scriptAsset;
    bool _tappable = false;
    Vector3 _localPosition;
    Vector3 _localRotation;
    // Starts at one on each axis, unlike the other vectors, so an untouched entity is written with
    // "localScale":[1.0,1.0,1.0].
    Vector3 _localScale{1, 1, 1};
};

class MeshEntity final : public Entity
{
public:
    static const MemberTable<MeshEntity, Entity>& StaticMembers();

    bool IsWalkable = false;
    bool IsObstacle = false;
    std::shared_ptr<Serialization::Testing::MaterialAsset> Material;
    std::shared_ptr<Serialization::Testing::MeshAsset> Mesh;
};

// No members of its own: seen through Entity's table.
class LightEntity : public Entity
{
protected:
    // Also protected: the registry can describe this class, but a read that would have to create
    // one faults.
    LightEntity() = default;
};

class PointLight final : public LightEntity
{
public:
    static const MemberTable<PointLight, Entity>& StaticMembers();

    Engine::Color LightColor = Engine::Color::White();
    float Radius = 5;
    float Intensity = 1;
};

class SkeletonEntity final : public Entity
{
public:
    static const MemberTable<SkeletonEntity, Entity>& StaticMembers();

    // May hold nulls: an id that the manager does not know leaves an empty pointer at its
    // position.
    std::vector<std::shared_ptr<AnimationAsset>> _animations;
};

class Room3D final : public ISerializable
{
public:
    static const MemberTable<Room3D>& StaticMembers();

    std::shared_ptr<PrefabAsset> _playerPrefab;
    std::shared_ptr<PrefabAsset> _localPlayerPrefab;
    RoomBackgroundType _backgroundType = RoomBackgroundType::Color;
    Engine::Color _backgroundColor1 = Engine::Color::Black();
    Engine::Color _backgroundColor2 = Engine::Color::Black();
    Engine::Color _sunColor = Engine::Color::White();
    Engine::Color _ambientColor = Engine::Color::Black();
};

// Members of the kinds the world classes do not use.
class Gauge final : public ISerializable
{
public:
    static const MemberTable<Gauge>& StaticMembers();

    int32_t Count = 0;
    int64_t Total = 0;
    Vector4 Bounds;
    Quaternion Turn;
    Facing Side = Facing::Front;
    // Receives only the objects that were read. The property in front of it can count more
    // elements, since it also keeps nulls.
    std::list<std::shared_ptr<ScriptProperty>> Queue;
    // Members no accessor can take.
    int16_t Small = 0;
    double Ratio = 0;
    std::vector<float> Samples;
};

// A chain of nested objects.
class Node final : public ISerializable
{
public:
    static const MemberTable<Node>& StaticMembers();

    std::string Label;
    std::shared_ptr<Node> Child;
};

// A proxy naming an entity, as the world's entity references do.
class EntityRef final : public ITargetProxy
{
public:
    explicit EntityRef(std::shared_ptr<Entity> entity) : _entity(std::move(entity)) {}
    // A SerializedObject built on this proxy works on the entity returned here, so its properties
    // compare equal to those of an object built on the entity directly.
    std::shared_ptr<ISerializable> Target() const override { return _entity; }

private:
    std::shared_ptr<Entity> _entity;
};

// The registration function of the fixture classes.
void RegisterFixtureClasses(TypeRegistry& registry);
// Adds it to the type cache (once).
void UseFixtureClasses();

// An in-memory bundle whose entries load through the registered fixture asset classes.
class MemoryEntry final : public Assets::IBundleEntry
{
public:
    // With the default text the entry has size 0 and opens as an empty stream, which is enough for
    // the fixture loaders.
    MemoryEntry(ObjectId id, Assets::AssetType type, std::string name, std::string text = {})
        : _id(id), _type(type), _name(std::move(name)), _text(std::move(text))
    {
    }
    // Null before SetBundle is called and again once the bundle is gone.
    std::shared_ptr<Assets::Bundle> Bundle() const override { return _bundle.lock(); }
    std::string Name() const override { return _name; }
    ObjectId Id() const override { return _id; }
    Assets::AssetType AssetType() const override { return _type; }
    uint32_t AssetVersion() const override { return 1; }
    std::unique_ptr<Stream> OpenRead() const override
    {
        // The bytes are copied into the stream, so it does not depend on the entry after opening.
        return std::make_unique<MemoryStream>(std::vector<uint8_t>(_text.begin(), _text.end()));
    }
    uint32_t Size() const override { return static_cast<uint32_t>(_text.size()); }
    // Completes without waiting, as the bundle is already in memory. The result is null if the
    // bundle no longer exists.
    Task<std::shared_ptr<Assets::Bundle>> LoadBundleAsync(AsyncContext) override { co_return _bundle.lock(); }
    void SetBundle(const std::shared_ptr<Assets::Bundle>& bundle) { _bundle = bundle; }

private:
    ObjectId _id;
    Assets::AssetType _type;
    std::string _name;
    std::string _text;
    // Weak because the bundle owns its entries; a strong pointer back would form a cycle, and
    // neither would be freed.
    std::weak_ptr<Assets::Bundle> _bundle;
};

class MemoryBundle final : public Assets::Bundle
{
public:
    static std::shared_ptr<MemoryBundle> Make();
    std::shared_ptr<MemoryEntry> Add(ObjectId id, Assets::AssetType type, std::string name,
                                     std::string text = {});
    std::shared_ptr<Assets::IBundleEntry> TryGetEntry(const ObjectId& id) const override;
    std::vector<std::shared_ptr<Assets::IBundleEntry>> Entries() const override;

private:
    // Set by Make. Add locks it to give each new entry its bundle.
    std::weak_ptr<MemoryBundle> _self;
    std::vector<std::shared_ptr<MemoryEntry>> _entries;
};

// Fails the next loads of animation assets with the given error, when set.
struct LoadHooks
{
    // One function for the whole process, called with the entry before the asset is created. An
    // exception thrown in it becomes the failure of that load. SetUp and TearDown both clear it.
    static inline std::function<void(const Assets::IBundleEntry&)> BeforeAnimationLoad;
};

// A bound asset manager on a frame-stepping engine, with the fixture classes
// registered and one open in-memory bundle.
class SerializationFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `f` (returning a task) as an operation on the main thread until it ends.
    template <class F> auto Run(F f) -> decltype(f())
    {
        // Shared between the caller and the running operation, so the slot still exists if the
        // wait below gives up first.
        auto slot = std::make_shared<decltype(f())>();
        Async::Run(
            [f = std::move(f), slot]()
            {
                *slot = f();
                // Hands the operation a task without a result to wait for, while the typed one
                // stays in the slot.
                return Task<>(*slot);
            });
        // The slot is not valid until the operation has started, so IsValid is asked first. A
        // faulted or cancelled task also counts as completed; the caller meets its exception in
        // Result(). The check is non-fatal because a fatal one cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(harness.StepUntil([&] { return slot->IsValid() && slot->IsCompleted(); }));
        return *slot;
    }

    // A loaded asset with the caller's reference.
    template <class TAsset> std::shared_ptr<TAsset> Load(ObjectId id)
    {
        // The caller has to give the reference back with Dispose. If the load failed, Result()
        // throws.
        auto task = Run([this, id] { return manager->LoadAssetAsync<TAsset>(id); });
        return task.Result();
    }

    // Declared first and therefore destroyed last, after the bundle and the manager that run on
    // it.
    Zenvar::Testing::EngineHarness harness;
    std::shared_ptr<Assets::AssetManager> manager;
    std::shared_ptr<MemoryBundle> bundle;
};

} // namespace Zenvar::Serialization::Testing

namespace Zenvar
{
// JSON uses these names and not the numbers: "propertyType":"Text" is read as
// ScriptPropertyType::Text. The specializations stand in the header so that every source file that
// includes it sees them before using the traits.
template <> struct EnumTraits<Serialization::Testing::ShaderType>
{
    using T = Serialization::Testing::ShaderType;
    static constexpr std::array Entries{std::pair{T::Lit, std::string_view("Lit")},
                                        std::pair{T::Unlit, std::string_view("Unlit")},
                                        std::pair{T::Water, std::string_view("Water")}};
};
template <> struct EnumTraits<Serialization::Testing::RoomBackgroundType>
{
    using T = Serialization::Testing::RoomBackgroundType;
    static constexpr std::array Entries{std::pair{T::Color, std::string_view("Color")},
                                        std::pair{T::Gradient, std::string_view("Gradient")},
                                        std::pair{T::Skybox, std::string_view("Skybox")}};
};
template <> struct EnumTraits<Serialization::Testing::ScriptPropertyType>
{
    using T = Serialization::Testing::ScriptPropertyType;
    static constexpr std::array Entries{std::pair{T::Number, std::string_view("Number")},
                                        std::pair{T::Text, std::string_view("Text")},
                                        std::pair{T::Asset, std::string_view("Asset")}};
};
// An enum that has an accessor needs such a list; a new enumerator has to be added here as well to
// get a name.
template <> struct EnumTraits<Serialization::Testing::Facing>
{
    using T = Serialization::Testing::Facing;
    static constexpr std::array Entries{std::pair{T::Front, std::string_view("Front")},
                                        std::pair{T::Back, std::string_view("Back")}};
};
} // namespace Zenvar
