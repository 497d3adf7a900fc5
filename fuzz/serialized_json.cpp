// Feeds arbitrary text to the serialized-object reader, as it reads the properties of
// downloaded entity trees and assets: the input is parsed as JSON and read into a
// class that has a property of every kind (nested objects, lists and arrays of them,
// assets and asset arrays through a bound asset manager that knows no asset), then
// written back. Every failure must be a clean exception.
#include "assets/Asset.h"
#include "assets/AssetManager.h"
#include "assets/serialization/ISerializable.h"
#include "assets/serialization/SerializedObject.h"
#include "assets/serialization/SerializedPropertyAccessor.h"
#include "assets/serialization/SerializedPropertyArrayAccessor.h"
#include "assets/serialization/SerializedPropertyListAccessor.h"
#include "assets/serialization/TypeCache.h"
#include "core/EnumTraits.h"
#include "core/MemberTable.h"
#include "platform/engine/Debug.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Fuzz
{

using namespace Zenvar;
using namespace Zenvar::Serialization;

// Turns input bytes into JSON, reads that into a registered test class, then writes the object out
// and reads the result again. The class is described twice: a member table ties names to fields,
// and a registration ties the same names to typed accessors. Setup runs once, on the first input,
// and must finish before any read, since reading depends on the registered type and the bound
// asset manager. Later inputs share that setup.
enum class Mode : int32_t
{
    Off = 0,
    On = 1,
    // Leaves 2 to 4 without a name, so a number inside the range can still match no entry.
    Auto = 5,
};
// One byte wide, unlike Mode, so enum handling is exercised at two sizes.
enum class Side : uint8_t
{
    Left = 0,
    Right = 1,
};

} // namespace Fuzz

namespace Zenvar
{
// Specialised in the template's own namespace, and ahead of the code below that uses the enums as
// properties.
template <> struct EnumTraits<Fuzz::Mode>
{
    static constexpr std::array Entries{std::pair{Fuzz::Mode::Off, std::string_view("Off")},
                                        std::pair{Fuzz::Mode::On, std::string_view("On")},
                                        std::pair{Fuzz::Mode::Auto, std::string_view("Auto")}};
};
template <> struct EnumTraits<Fuzz::Side>
{
    static constexpr std::array Entries{std::pair{Fuzz::Side::Left, std::string_view("Left")},
                                        std::pair{Fuzz::Side::Right, std::string_view("Right")}};
};
} // namespace Zenvar

namespace Fuzz
{

using namespace Zenvar;
using namespace Zenvar::Serialization;

// Adds nothing to Asset; it gives the asset properties a concrete type to ask for.
class Picture final : public Assets::Asset
{
};

class Thing final : public ISerializable
{
public:
    // Names here must agree with those in Register. Most equal the field's own name, but "Mode"
    // and "Side" lead to ModeValue and SideValue. The table is built on the first call and then
    // shared.
    static const MemberTable<Thing>& StaticMembers()
    {
        static const auto s_members = MemberTable<Thing>()
                                          .Field("Name", &Thing::Name, true)
                                          .Field("Flag", &Thing::Flag, true)
                                          .Field("Count", &Thing::Count, true)
                                          .Field("Total", &Thing::Total, true)
                                          .Field("Weight", &Thing::Weight, true)
                                          .Field("Position", &Thing::Position, true)
                                          .Field("Bounds", &Thing::Bounds, true)
                                          .Field("Turn", &Thing::Turn, true)
                                          .Field("Tint", &Thing::Tint, true)
                                          .Field("Mode", &Thing::ModeValue, true)
                                          .Field("Side", &Thing::SideValue, true)
                                          .Field("Id", &Thing::Id, true)
                                          .Field("Image", &Thing::Image, true)
                                          .Field("Images", &Thing::Images, true)
                                          .Field("Child", &Thing::Child, true)
                                          .Field("Children", &Thing::Children, true)
                                          .Field("Queue", &Thing::Queue, true);
        return s_members;
    }

    std::string Name;
    bool Flag = false;
    int32_t Count = 0;
    int64_t Total = 0;
    float Weight = 0;
    Engine::Vector3 Position;
    Engine::Vector4 Bounds;
    Engine::Quaternion Turn;
    Engine::Color Tint;
    Mode ModeValue = Mode::Off;
    Side SideValue = Side::Left;
    ObjectId Id;
    std::shared_ptr<Picture> Image;
    std::vector<std::shared_ptr<Picture>> Images;
    // A Thing can hold further Things, here and in the two collections below, so the input decides
    // how deep the nesting goes.
    std::shared_ptr<Thing> Child;
    std::vector<std::shared_ptr<Thing>> Children;
    // A list where Children is a vector, so that the list accessor is covered as well as the array
    // one.
    std::list<std::shared_ptr<Thing>> Queue;
};

// Returns the accessor as its common base type; V is the declared type of the field with that
// name.
template <class V> std::shared_ptr<SerializedPropertyAccessor<>> Single(const char* name)
{
    return std::make_shared<SerializedPropertyAccessor<Thing, V>>(name);
}

// The name "Thing" is what a JSON "type" entry has to say to select this class.
void Register(TypeRegistry& registry)
{
    registry.Register<Thing>("Thing")
        .Add(Single<std::string>("Name"))
        .Add(Single<bool>("Flag"))
        .Add(Single<int32_t>("Count"))
        .Add(Single<int64_t>("Total"))
        .Add(Single<float>("Weight"))
        .Add(Single<Engine::Vector3>("Position"))
        .Add(Single<Engine::Vector4>("Bounds"))
        .Add(Single<Engine::Quaternion>("Turn"))
        .Add(Single<Engine::Color>("Tint"))
        .Add(Single<Mode>("Mode"))
        .Add(Single<Side>("Side"))
        .Add(Single<ObjectId>("Id"))
        .Add(Single<std::shared_ptr<Picture>>("Image"))
        .Add(std::make_shared<SerializedPropertyArrayAccessor<Thing, std::shared_ptr<Picture>>>("Images"))
        .Add(Single<std::shared_ptr<Thing>>("Child"))
        .Add(std::make_shared<SerializedPropertyArrayAccessor<Thing, std::shared_ptr<Thing>>>("Children"))
        .Add(std::make_shared<SerializedPropertyListAccessor<Thing, std::shared_ptr<Thing>>>("Queue"));
}

std::shared_ptr<Assets::AssetManager> BindAssetManager()
{
    Engine::Debug::SetConsoleOutput(false);
    // Added before the first read, so the class is known by the time a type name is looked up.
    TypeCache::AddRegistrar(&Register);
    auto manager = std::make_shared<Assets::AssetManager>();
    auto bind = manager->BindAsync(AsyncContext());
    // Waits for the bind to finish, so the manager is returned ready for use.
    bind.Result();
    return manager;
}

} // namespace Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zenvar::Serialization;
    // A function-local static, so the registrar is added and the manager bound only once; the
    // manager then lives as long as the process.
    static auto s_manager = Fuzz::BindAssetManager();

    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // drops.
    auto json = SerializedObject::Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    // Half of the inputs name the class themselves; the others are read into a new one.
    bool createTarget = size % 2 == 0;
    // The two bytes {} stay as they are and pass createTarget as true; with a trailing space they
    // are three bytes, get the type set and pass false. The object check is needed because
    // indexing an array or a number by key throws, and this line is outside the try block.
    if (!createTarget && json.is_object())
        json["type"] = "Thing";
    try
    {
        auto read =
            SerializedObject::FromJsonAsync(Zenvar::AsyncContext(), std::move(json), nullptr, createTarget);
        auto object = read.Result();
        // A read may end without an object; then there is nothing to write back.
        if (object)
        {
            auto written = object->ToJson();
            // Feeds the writer's own output to the reader, always with createTarget true. It is
            // passed without a move because the dump below still needs it.
            auto again = SerializedObject::FromJsonAsync(Zenvar::AsyncContext(), written, nullptr, true);
            again.Result();
            (void)written.dump();
        }
    }
    catch (const std::exception&)
    {
    }
    // Accepted and rejected inputs end alike; only a crash or an exception that escapes counts as
    // a finding.
    return 0;
}
