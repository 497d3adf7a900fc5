/*
 * Builds, reads, converts and releases the values of serialized properties. The Set functions
 * create a value through Make and fill a union member, the held object or both; readers of the
 * union do not check the kind, so callers must ask for what was stored. Conversions to and from
 * std::any, JSON and Lua are switches over the kind. Plain kinds are read from JSON directly,
 * while asset and class kinds go through coroutines that wait for loads or nested objects. Asset
 * references are taken in SetAsset and given back in Dispose, which the destructor also runs.
 */
#include "assets/serialization/SerializedPropertyValue.h"

#include "assets/AssetLoadException.h"
#include "assets/AssetNotFoundException.h"
#include "assets/IAssetManager.h"
#include "assets/IBundleEntry.h"
#include "assets/serialization/SerializedObject.h"
#include "assets/serialization/SerializedPropertyAccessor.h"
#include "core/CoreExceptions.h"
#include "core/JsonExtensions.h"
#include "core/Module.h"
#include "platform/engine/ColorUtility.h"
#include "platform/engine/Debug.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Zenvar::Serialization
{

using P = SerializedPropertyType;
using Json = SerializedPropertyValue::Json;

// The memcpy calls below move whole ids in and out of the union's twelve-byte arrays. A larger
// ObjectId would be written past their end, and one with a nontrivial copy could not be moved as
// bytes at all.
static_assert(std::is_trivially_copyable_v<ObjectId> && sizeof(ObjectId) == 12, "ids are twelve plain bytes");

namespace
{

// The float as the number its shortest text spells, so that 0.1f is written as 0.1.
double JsonNumber(float value)
{
    // Infinity and not-a-number have no decimal digits to go through, so they are only widened.
    if (!std::isfinite(value))
        return static_cast<double>(value);
    // The shortest text of a float stays well below 32 characters; -1.1754944e-38, for example,
    // takes 14.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // Starts from the widened value, which for 0.1f is about 0.100000001490116. Parsing the text
    // 0.1 as a double then replaces it with the double nearest to 0.1. If no text could be made,
    // the widened value stands.
    double result = static_cast<double>(value);
    if (ec == std::errc())
        std::from_chars(buffer, end, result);
    return result;
}

Json FloatArray(const float* values, size_t count)
{
    Json array = Json::array();
    for (size_t i = 0; i < count; ++i)
        array.push_back(JsonNumber(values[i]));
    return array;
}

[[noreturn]] void ThrowNotSupportedKind(P type)
{
    throw NotImplementedException("Property type " + Enums::ToString(type) + " is not supported");
}

// The JSON library's own conversion of a leaf token to T; a token it cannot convert
// ends the read.
template <class T> T ConvertToken(const Json& token, const char* typeName)
{
    // Tokens are ordered_json, a different type from the nlohmann::json used for the conversion,
    // so the token is copied across first.
    nlohmann::json plain(token);
    auto value = JsonExtensions::TryConvert<T>(plain);
    if (!value)
        throw ArgumentException(std::string("Can not convert ") + plain.type_name() + " to " + typeName +
                                ".");
    return *value;
}

// Copies a token into the JSON type that the JsonExtensions helpers take. They receive a pointer,
// so callers keep the copy in a local variable that lives through the call.
nlohmann::json Plain(const Json& token)
{
    return nlohmann::json(token);
}

// The pointer form of std::any_cast gives null on a mismatch, which is turned into
// InvalidCastException here. The type has to match exactly: a std::any holding a double does not
// satisfy AnyCast<float>, and an empty one fails for every T.
template <class T> T AnyCast(const std::any& value)
{
    const T* typed = std::any_cast<T>(&value);
    if (typed == nullptr)
        throw InvalidCastException("Specified cast is not valid.");
    return *typed;
}

// Takes over the reference a load handed to the reader: the value holds its own, and
// the reader's goes back at once, so a disposed value leaves nothing behind.
SerializedPropertyValue::Ptr AdoptLoadedAsset(const SerializedPropertyValue::AssetPtr& asset)
{
    SerializedPropertyValue::Ptr value;
    try
    {
        // SetAsset adds the value's reference before the reader's is given back below. Counting
        // just these two, the total goes 1, 2, 1; giving back first could drop the last reference
        // while the asset is still wanted.
        value = SerializedPropertyValue::SetAsset(asset);
    }
    catch (...)
    {
        // Without a value nobody else would return the reader's reference, so it goes back before
        // the exception travels on.
        if (asset)
            asset->Dispose();
        throw;
    }
    if (asset)
        asset->Dispose();
    return value;
}

} // namespace

SerializedPropertyValue::SerializedPropertyValue(SerializedPropertyType type) : _type(type) {}

SerializedPropertyValue::~SerializedPropertyValue()
{
    try
    {
        Dispose();
    }
    catch (...)
    {
        // A destructor never throws; a failed release was already reported by the asset core.
    }
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetEnum(int32_t value)
{
    auto v = Make(P::Enum);
    v->_union.int32 = value;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetByteEnum(uint8_t value)
{
    auto v = Make(P::ByteEnum);
    v->_union.uint8 = value;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetString(std::optional<std::string> value)
{
    // A missing text leaves the held object unset, while a text of length zero is stored as a
    // string. GetString can therefore tell the two apart.
    auto v = Make(P::String);
    if (value)
        v->_object = std::move(*value);
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetFloat(float value)
{
    auto v = Make(P::Float);
    v->_union.f = value;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetDouble(double value)
{
    auto v = Make(P::Double);
    v->_union.d = value;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetInt16(int16_t value)
{
    auto v = Make(P::Int16);
    v->_union.int16 = value;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetInt32(int32_t value)
{
    auto v = Make(P::Int32);
    v->_union.int32 = value;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetInt64(int64_t value)
{
    auto v = Make(P::Int64);
    v->_union.int64 = value;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetBoolean(bool value)
{
    auto v = Make(P::Boolean);
    v->_union.boolean = value ? 1 : 0;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetObjectId(const ObjectId& value)
{
    auto v = Make(P::ObjectId);
    std::memcpy(v->_union.id, &value, sizeof(ObjectId));
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetVector3(Engine::Vector3 value)
{
    auto v = Make(P::Vector3);
    v->_union.vector3[0] = value.x;
    v->_union.vector3[1] = value.y;
    v->_union.vector3[2] = value.z;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetVector4(Engine::Vector4 value)
{
    auto v = Make(P::Vector4);
    v->_union.vector4[0] = value.x;
    v->_union.vector4[1] = value.y;
    v->_union.vector4[2] = value.z;
    v->_union.vector4[3] = value.w;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetQuaternion(const Engine::Quaternion& value)
{
    auto v = Make(P::Quaternion);
    v->_union.quat[0] = value.x;
    v->_union.quat[1] = value.y;
    v->_union.quat[2] = value.z;
    v->_union.quat[3] = value.w;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetColor(const Engine::Color& value)
{
    auto v = Make(P::Color);
    v->_union.color[0] = value.r;
    v->_union.color[1] = value.g;
    v->_union.color[2] = value.b;
    v->_union.color[3] = value.a;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetAsset(const AssetPtr& asset)
{
    auto v = Make(P::Asset);
    if (!asset)
        return v;
    // The asset keeps its own count, apart from the shared pointer's, so holding the AssetPtr
    // alone would not be enough. Dispose gives back one reference for each held asset, which pairs
    // with this call.
    asset->AddRef();
    ObjectId id = asset->Id();
    // The id is copied into the value's own bytes. AssetId and the JSON form read it from there,
    // so they still give the id after Dispose has let go of the asset.
    std::memcpy(v->_union.asset.id, &id, sizeof(ObjectId));
    auto entry = asset->BundleEntry();
    // An asset without a bundle entry is recorded with the type Unknown.
    v->_union.asset.assetType = static_cast<uint8_t>(entry ? entry->AssetType() : Assets::AssetType::Unknown);
    v->_object = asset;
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetAssetArray(const std::vector<AssetPtr>& assets)
{
    auto v = Make(P::AssetArray);
    // A null asset still becomes an element, namely an Asset value that holds nothing, so
    // positions match the input: {a, null, b} gives length 3, and GetAssetArray returns null in
    // the middle.
    std::vector<Ptr> elements;
    elements.reserve(assets.size());
    // Each element takes its own reference; a failure part-way gives back those taken.
    for (const auto& asset : assets)
        elements.push_back(SetAsset(asset));
    v->_union.array.length = static_cast<int32_t>(elements.size());
    v->_object = std::move(elements);
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetClass(const ObjectPtr& o)
{
    auto v = Make(P::Class);
    if (o)
        v->_object = std::make_shared<SerializedObject>(o);
    return v;
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetClassList(const std::list<ObjectPtr>& list)
{
    auto v = Make(P::ClassList);
    // Null entries stay as null slots, which keeps count and order: {a, null, b} gives three
    // slots, and GetClassList returns null for the second.
    ObjectList objects;
    objects.reserve(list.size());
    for (const auto& element : list)
        objects.push_back(element ? std::make_shared<SerializedObject>(element) : nullptr);
    v->_union.array.length = static_cast<int32_t>(objects.size());
    v->_object = std::move(objects);
    return v;
}

// Stores the same ObjectList as SetClassList, so only the kind tells the two apart.
// GetElementCount and GetElementAt serve both and rely on that shared form.
SerializedPropertyValue::Ptr SerializedPropertyValue::SetClassArray(const std::vector<ObjectPtr>& array)
{
    auto v = Make(P::ClassArray);
    ObjectList objects;
    objects.reserve(array.size());
    for (const auto& element : array)
        objects.push_back(element ? std::make_shared<SerializedObject>(element) : nullptr);
    v->_union.array.length = static_cast<int32_t>(objects.size());
    v->_object = std::move(objects);
    return v;
}

std::optional<std::string> SerializedPropertyValue::GetString(const SerializedPropertyValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value._object))
        return *text;
    return std::nullopt;
}

ObjectId SerializedPropertyValue::GetObjectId(const SerializedPropertyValue& value)
{
    ObjectId id;
    std::memcpy(&id, value._union.id, sizeof(ObjectId));
    return id;
}

Engine::Vector3 SerializedPropertyValue::GetVector3(const SerializedPropertyValue& value)
{
    const auto& u = value._union.vector3;
    return {u[0], u[1], u[2]};
}

Engine::Vector4 SerializedPropertyValue::GetVector4(const SerializedPropertyValue& value)
{
    const auto& u = value._union.vector4;
    return {u[0], u[1], u[2], u[3]};
}

Engine::Quaternion SerializedPropertyValue::GetQuaternion(const SerializedPropertyValue& value)
{
    // The slots are x, y, z, w, in the order SetQuaternion wrote them.
    const auto& u = value._union.quat;
    return {u[0], u[1], u[2], u[3]};
}

Engine::Color SerializedPropertyValue::GetColor(const SerializedPropertyValue& value)
{
    const auto& u = value._union.color;
    return {u[0], u[1], u[2], u[3]};
}

SerializedPropertyValue::AssetPtr SerializedPropertyValue::GetAsset(const SerializedPropertyValue& value)
{
    if (const auto* asset = std::get_if<AssetPtr>(&value._object))
        return *asset;
    return nullptr;
}

std::vector<SerializedPropertyValue::AssetPtr>
SerializedPropertyValue::GetAssetArray(const SerializedPropertyValue& value)
{
    // Stays empty for a value that holds no element list, which includes an AssetArray after
    // Dispose.
    std::vector<AssetPtr> assets;
    if (const auto* elements = std::get_if<std::vector<Ptr>>(&value._object))
    {
        assets.reserve(elements->size());
        for (const auto& element : *elements)
        {
            // Only a null element pointer is skipped. An element that exists but holds no asset
            // adds a null AssetPtr, so it keeps its place in the result.
            if (element)
                assets.push_back(GetAsset(*element));
        }
    }
    return assets;
}

// Returns the object that the nested SerializedObject is bound to, not the wrapper itself. A value
// that holds no serialized object gives null, whatever its kind.
SerializedPropertyValue::ObjectPtr SerializedPropertyValue::GetClass(const SerializedPropertyValue& value)
{
    if (const auto* object = std::get_if<std::shared_ptr<SerializedObject>>(&value._object))
        return *object ? (*object)->Target() : nullptr;
    return nullptr;
}

std::list<SerializedPropertyValue::ObjectPtr>
SerializedPropertyValue::GetClassList(const SerializedPropertyValue& value)
{
    std::list<ObjectPtr> list;
    if (const auto* objects = std::get_if<ObjectList>(&value._object))
    {
        for (const auto& object : *objects)
            list.push_back(object ? object->Target() : nullptr);
    }
    return list;
}

std::vector<SerializedPropertyValue::ObjectPtr>
SerializedPropertyValue::GetClassArray(const SerializedPropertyValue& value)
{
    std::vector<ObjectPtr> array;
    if (const auto* objects = std::get_if<ObjectList>(&value._object))
    {
        array.reserve(objects->size());
        for (const auto& object : *objects)
            array.push_back(object ? object->Target() : nullptr);
    }
    return array;
}

// Goes by the stored id and not by the held asset, so it can also be used on a disposed value. The
// shared pointer is taken by value, which keeps the value alive in the coroutine while it runs. A
// null value asks the manager for a default-constructed id. Load exceptions are not caught here,
// unlike in DeserializeAssetFromJsonAsync.
Task<SerializedPropertyValue::AssetPtr> SerializedPropertyValue::GetAssetAsync(AsyncContext, Ptr value)
{
    ObjectId id = value ? value->AssetId() : ObjectId();
    auto& manager = Module<>::Get<Assets::IAssetManager>();
    auto load = manager.LoadAssetAsync(id);
    co_return co_await load;
}

ObjectId SerializedPropertyValue::AssetId() const
{
    ObjectId id;
    std::memcpy(&id, _union.asset.id, sizeof(ObjectId));
    return id;
}

// The std::any holds exactly the type that Set asks for with AnyCast, so a result can go back
// through Set for the kinds both handle. Class is handled here but not there. Kinds outside the
// switch, such as Int32 and Quaternion, end in NotImplementedException.
std::any SerializedPropertyValue::Get() const
{
    switch (_type)
    {
    case P::Float:
        return GetFloat(*this);
    case P::Boolean:
        return GetBoolean(*this);
    case P::ObjectId:
        return GetObjectId(*this);
    case P::Vector3:
        return GetVector3(*this);
    case P::Vector4:
        return GetVector4(*this);
    case P::Color:
        return GetColor(*this);
    case P::Double:
        return GetDouble(*this);
    case P::Enum:
        return GetEnum(*this);
    case P::ByteEnum:
        return GetByteEnum(*this);
    case P::String:
    {
        // A missing text becomes an empty std::any, which Set turns back into a missing text. An
        // Asset value without an asset differs: its std::any is filled and holds a null AssetPtr.
        auto text = GetString(*this);
        return text ? std::any(*text) : std::any();
    }
    case P::Asset:
        return GetAsset(*this);
    case P::AssetArray:
        return GetAssetArray(*this);
    case P::Class:
        return GetClass(*this);
    case P::ClassList:
        return GetClassList(*this);
    case P::ClassArray:
        return GetClassArray(*this);
    default:
        ThrowNotSupportedKind(_type);
    }
}

SerializedPropertyValue::Ptr SerializedPropertyValue::Set(SerializedPropertyType type, const std::any& value)
{
    // Plain kinds need a filled std::any, because AnyCast throws on an empty one. Text, asset and
    // collection kinds check for that first: an empty std::any throws for Float but gives a
    // collection of length 0 for AssetArray.
    switch (type)
    {
    case P::Float:
        return SetFloat(AnyCast<float>(value));
    case P::Boolean:
        return SetBoolean(AnyCast<bool>(value));
    case P::ObjectId:
        return SetObjectId(AnyCast<ObjectId>(value));
    case P::Vector3:
        return SetVector3(AnyCast<Engine::Vector3>(value));
    case P::Vector4:
        return SetVector4(AnyCast<Engine::Vector4>(value));
    case P::Color:
        return SetColor(AnyCast<Engine::Color>(value));
    case P::Double:
        return SetDouble(AnyCast<double>(value));
    case P::Enum:
        return SetEnum(AnyCast<int32_t>(value));
    case P::ByteEnum:
        return SetByteEnum(AnyCast<uint8_t>(value));
    case P::String:
        if (!value.has_value())
            return SetString(std::nullopt);
        return SetString(AnyCast<std::string>(value));
    case P::Asset:
        if (!value.has_value())
            return SetAsset(nullptr);
        return SetAsset(AnyCast<AssetPtr>(value));
    case P::AssetArray:
        if (!value.has_value())
            return SetAssetArray({});
        return SetAssetArray(AnyCast<std::vector<AssetPtr>>(value));
    case P::ClassList:
        if (!value.has_value())
            return SetClassList({});
        return SetClassList(AnyCast<std::list<ObjectPtr>>(value));
    case P::ClassArray:
        if (!value.has_value())
            return SetClassArray({});
        return SetClassArray(AnyCast<std::vector<ObjectPtr>>(value));
    default:
        ThrowNotSupportedKind(type);
    }
}

int32_t SerializedPropertyValue::GetElementCount() const
{
    if (_type != P::ClassArray && _type != P::ClassList)
        return 0;
    // A class collection made without its list, as the public constructor leaves it, holds no
    // ObjectList and counts as 0.
    const auto* objects = std::get_if<ObjectList>(&_object);
    return objects ? static_cast<int32_t>(objects->size()) : 0;
}

std::shared_ptr<SerializedObject> SerializedPropertyValue::GetElementAt(int32_t index) const
{
    if (_type != P::ClassArray && _type != P::ClassList)
        return nullptr;
    const auto* objects = std::get_if<ObjectList>(&_object);
    // With three elements, indexes 0 to 2 pass, while 3 and -1 throw. An index in range can still
    // return null, for a slot that holds no object.
    if (!objects || index < 0 || static_cast<size_t>(index) >= objects->size())
        throw ArgumentOutOfRangeException(WithParameter(
            "Index was out of range. Must be non-negative and less than the size of the collection.",
            "index"));
    return (*objects)[static_cast<size_t>(index)];
}

Json SerializedPropertyValue::SerializeToJson(const SerializedPropertyAccessor<>& accessor) const
{
    // The accessor's kind, not the value's own _type, picks the union member to read. The value
    // must therefore have been made for the same kind as the accessor, or the wrong member is
    // read.
    return SerializeToJson(*this, accessor.PropertyType(), accessor);
}

Json SerializedPropertyValue::SerializeClassToJson(const std::shared_ptr<SerializedObject>& object)
{
    // A class slot that holds no object is written as null.
    return object ? object->ToJson() : Json(nullptr);
}

Json SerializedPropertyValue::SerializeToJson(const SerializedPropertyValue& value,
                                              SerializedPropertyType type,
                                              const SerializedPropertyAccessor<>& accessor)
{
    const auto& u = value._union;
    switch (type)
    {
    case P::Enum:
    case P::ByteEnum:
    {
        // Both enum kinds are widened to 64 bits for the name lookup, Enum from its 32-bit member
        // and ByteEnum from its byte. When the number has no name, or the value type has no
        // EnumName, null is written and the number does not appear in the JSON.
        int64_t number = type == P::Enum ? static_cast<int64_t>(u.int32) : static_cast<int64_t>(u.uint8);
        const auto& valueType = accessor.ValueType();
        auto name = valueType.EnumName ? valueType.EnumName(number) : std::nullopt;
        return name ? Json(*name) : Json(nullptr);
    }
    case P::Int16:
        return u.int16;
    case P::Int32:
        return u.int32;
    case P::Int64:
        return u.int64;
    case P::Float:
        return JsonNumber(u.f);
    case P::Double:
        return u.d;
    case P::Boolean:
        return u.boolean != 0;
    case P::ObjectId:
        return GetObjectId(value).ToString();
    case P::Asset:
        return value.AssetId().ToString();
    case P::Vector3:
        return FloatArray(u.vector3, 3);
    case P::Vector4:
        return FloatArray(u.vector4, 4);
    case P::Quaternion:
        return FloatArray(u.quat, 4);
    case P::String:
    {
        auto text = GetString(value);
        return text ? Json(*text) : Json(nullptr);
    }
    case P::AssetArray:
    {
        // Starting from Json::array() makes an empty collection come out as [], where a default
        // Json would be null. The class collections below do the same.
        Json array = Json::array();
        if (const auto* elements = std::get_if<std::vector<Ptr>>(&value._object))
        {
            // Ids come from the elements' own bytes, so no asset has to be loaded. A null element
            // writes a default id, which keeps the later ones at their positions.
            for (const auto& element : *elements)
                array.push_back(element ? element->AssetId().ToString() : ObjectId().ToString());
        }
        return array;
    }
    case P::Color:
        return "#" + Engine::ColorUtility::ToHtmlStringRGB(GetColor(value));
    case P::Class:
    {
        // A Class value made from a null object holds nothing, so get_if gives null and the
        // property is written as a JSON null.
        const auto* object = std::get_if<std::shared_ptr<SerializedObject>>(&value._object);
        return SerializeClassToJson(object ? *object : nullptr);
    }
    case P::ClassList:
    case P::ClassArray:
    {
        Json array = Json::array();
        if (const auto* objects = std::get_if<ObjectList>(&value._object))
        {
            for (const auto& object : *objects)
                array.push_back(SerializeClassToJson(object));
        }
        return array;
    }
    default:
        throw NotImplementedException("Serialization of type " + Enums::ToString(type) +
                                      " is not implemented");
    }
}

// False marks the kinds that need DeserializeFromJsonAsync. True does not promise that a kind can
// be read: Null and UInt8 get true here, yet DeserializeFromJson throws NotImplementedException
// for them.
bool SerializedPropertyValue::ReadsAtOnce(SerializedPropertyType type)
{
    switch (type)
    {
    case P::Asset:
    case P::AssetArray:
    case P::Class:
    case P::ClassList:
    case P::ClassArray:
        return false;
    default:
        return true;
    }
}

SerializedPropertyValue::Ptr
SerializedPropertyValue::DeserializeFromJson(const Json& token, const SerializedPropertyAccessor<>& accessor)
{
    SerializedPropertyType type = accessor.PropertyType();
    switch (type)
    {
    case P::Int16:
        return SetInt16(ConvertToken<int16_t>(token, "Int16"));
    case P::Int32:
        return SetInt32(ConvertToken<int32_t>(token, "Int32"));
    case P::Int64:
        return SetInt64(ConvertToken<int64_t>(token, "Int64"));
    case P::Float:
        return SetFloat(ConvertToken<float>(token, "Single"));
    case P::Double:
        return SetDouble(ConvertToken<double>(token, "Double"));
    case P::Boolean:
        return SetBoolean(ConvertToken<bool>(token, "Boolean"));
    case P::String:
        // Tested before the conversion, so a JSON null becomes a missing text and never reaches
        // ConvertToken.
        if (token.is_null())
            return SetString(std::nullopt);
        return SetString(ConvertToken<std::string>(token, "String"));
    case P::ObjectId:
    {
        auto plain = Plain(token);
        return SetObjectId(JsonExtensions::GetObjectId(&plain));
    }
    case P::Vector3:
    {
        auto plain = Plain(token);
        return SetVector3(JsonExtensions::GetVector3(&plain));
    }
    case P::Vector4:
    {
        auto plain = Plain(token);
        return SetVector4(JsonExtensions::GetVector4(&plain));
    }
    case P::Quaternion:
    {
        auto plain = Plain(token);
        return SetQuaternion(JsonExtensions::GetQuaternion(&plain));
    }
    case P::Color:
    {
        auto plain = Plain(token);
        return SetColor(JsonExtensions::GetColor(&plain));
    }
    case P::Enum:
    case P::ByteEnum:
    {
        // The number stays 0 when the token yields no text, the value type has no parser, or the
        // parser does not know the name. An unknown name therefore reads as 0 and does not end the
        // read.
        int64_t number = 0;
        auto plain = Plain(token);
        auto text = JsonExtensions::TryGetString(&plain);
        const auto& valueType = accessor.ValueType();
        if (text && valueType.EnumParse)
            number = valueType.EnumParse(*text).value_or(0);
        if (type == P::Enum)
            return SetEnum(static_cast<int32_t>(number));
        // Keeps the low eight bits only: a parsed 300 would be stored as 300 - 256 = 44.
        return SetByteEnum(static_cast<uint8_t>(number));
    }
    // The same five kinds for which ReadsAtOnce returns false and which have their own case in
    // DeserializeFromJsonAsync. The three lists have to change together.
    case P::Asset:
    case P::AssetArray:
    case P::Class:
    case P::ClassList:
    case P::ClassArray:
        throw InvalidOperationException("Values of kind " + Enums::ToString(type) +
                                        " are read asynchronously.");
    default:
        throw NotImplementedException("Deserialization of type " + Enums::ToString(type) +
                                      " is not implemented");
    }
}

Task<SerializedPropertyValue::Ptr>
SerializedPropertyValue::DeserializeFromJsonAsync(AsyncContext ctx, const Json* token,
                                                  const SerializedPropertyAccessor<>* accessor, int depth)
{
    // Every branch awaits its reader before returning, so the token and accessor pointers are used
    // only while this coroutine is running. The depth is passed on unchanged to the class kinds;
    // DeserializeClassObjectAsync is where it grows.
    switch (accessor->PropertyType())
    {
    case P::Asset:
    {
        auto read = DeserializeAssetFromJsonAsync(ctx, token);
        co_return co_await read;
    }
    case P::AssetArray:
    {
        auto read = DeserializeAssetArrayFromJsonAsync(ctx, token);
        co_return co_await read;
    }
    case P::Class:
    {
        auto read = DeserializeClassFromJsonAsync(ctx, token, depth);
        co_return co_await read;
    }
    case P::ClassList:
    {
        auto read = DeserializeClassListFromJsonAsync(ctx, token, true, depth);
        co_return co_await read;
    }
    case P::ClassArray:
    {
        auto read = DeserializeClassListFromJsonAsync(ctx, token, false, depth);
        co_return co_await read;
    }
    default:
        // Plain kinds are accepted here too, so a caller may use this function without asking
        // ReadsAtOnce first.
        co_return DeserializeFromJson(*token, *accessor);
    }
}

Task<SerializedPropertyValue::Ptr> SerializedPropertyValue::DeserializeAssetFromJsonAsync(AsyncContext,
                                                                                          const Json* token)
{
    auto plain = Plain(*token);
    ObjectId id = JsonExtensions::GetObjectId(&plain);
    // An empty id stands for no asset: the result is an empty Asset value and the manager is not
    // asked.
    if (id.IsEmpty())
        co_return Make(P::Asset);
    auto& manager = Module<>::Get<Assets::IAssetManager>();
    AssetPtr asset;
    // Set only by the two handlers below. An asset that is not found or fails to load becomes a
    // logged warning and an empty value, so one bad reference does not end the whole read; other
    // exceptions pass through. The empty value does not keep the id that was asked for.
    std::optional<std::string> missing;
    try
    {
        auto load = manager.LoadAssetAsync(id);
        asset = co_await load;
    }
    catch (const Assets::AssetNotFoundException& e)
    {
        missing = e.Message();
    }
    catch (const Assets::AssetLoadException& e)
    {
        missing = e.Message();
    }
    if (missing)
    {
        Engine::Debug::LogWarning(*missing);
        co_return Make(P::Asset);
    }
    // The load came with a reference for this reader, which must be swapped for the value's own.
    // Returning SetAsset(asset) directly would leave one reference too many.
    co_return AdoptLoadedAsset(asset);
}

Task<SerializedPropertyValue::Ptr>
SerializedPropertyValue::DeserializeAssetArrayFromJsonAsync(AsyncContext ctx, const Json* token)
{
    auto v = Make(P::AssetArray);
    std::vector<Ptr> elements;
    // A token that is not an array gives an AssetArray of length 0 and no error.
    if (token->is_array())
    {
        elements.reserve(token->size());
        // Element values taken so far give their references back if a later read fails.
        for (const auto& element : *token)
        {
            // Elements are read one after another, so the result follows the token's order. The
            // address points into the caller's JSON, which must stay unchanged until the last read
            // ends. An asset that cannot be found still yields an element, so three ids give
            // length 3.
            auto read = DeserializeAssetFromJsonAsync(ctx, &element);
            elements.push_back(co_await read);
        }
    }
    v->_union.array.length = static_cast<int32_t>(elements.size());
    v->_object = std::move(elements);
    co_return v;
}

Task<std::shared_ptr<SerializedObject>>
SerializedPropertyValue::DeserializeClassObjectAsync(AsyncContext ctx, const Json* token, int depth)
{
    // Each step into a nested object adds one to the depth: a class property read at depth 0 hands
    // 1 to the object inside it. The single and the collection reader both come through here, so
    // they count alike.
    auto read = SerializedObject::FromJsonTokenAsync(ctx, token, nullptr, true, depth + 1);
    co_return co_await read;
}

Task<SerializedPropertyValue::Ptr>
SerializedPropertyValue::DeserializeClassFromJsonAsync(AsyncContext ctx, const Json* token, int depth)
{
    auto v = Make(P::Class);
    // Anything but a JSON object, null included, gives a Class value that holds nothing. This
    // matches the null that SerializeToJson writes for such a value.
    if (token->is_object())
    {
        auto read = DeserializeClassObjectAsync(ctx, token, depth);
        auto object = co_await read;
        if (object)
            v->_object = std::move(object);
    }
    co_return v;
}

Task<SerializedPropertyValue::Ptr>
SerializedPropertyValue::DeserializeClassListFromJsonAsync(AsyncContext ctx, const Json* token,
                                                           bool keepEmpty, int depth)
{
    auto v = Make(keepEmpty ? P::ClassList : P::ClassArray);
    ObjectList objects;
    if (token->is_array())
    {
        for (const auto& element : *token)
        {
            // Entries that are not objects, null among them, are left out and take no slot.
            if (!element.is_object())
                continue;
            auto read = DeserializeClassObjectAsync(ctx, &element, depth);
            auto object = co_await read;
            // Decides what an object token that produced no object becomes: a ClassList keeps a
            // null slot for it, a ClassArray drops it.
            if (object || keepEmpty)
                objects.push_back(std::move(object));
        }
    }
    // Counts the slots kept, not the tokens seen: an array of object, null, object gives 2 when
    // both objects are read.
    v->_union.array.length = static_cast<int32_t>(objects.size());
    v->_object = std::move(objects);
    co_return v;
}

// Covers the same six kinds as SetLuaValue: Int32, Float, Double, Boolean, String and Asset. Other
// kinds throw.
LuaValue SerializedPropertyValue::GetLuaValue() const
{
    switch (_type)
    {
    case P::Int32:
        return LuaValue::Number(_union.int32);
    case P::Float:
        return LuaValue::Number(_union.f);
    case P::Double:
        return LuaValue::Number(_union.d);
    case P::Boolean:
        return LuaValue::Boolean(_union.boolean != 0);
    case P::String:
    {
        auto text = GetString(*this);
        return text ? LuaValue::String(*text) : LuaValue::Nil();
    }
    case P::Asset:
    {
        auto asset = GetAsset(*this);
        if (!asset)
            return LuaValue::Nil();
        // Nil stands both for a value without an asset and for an asset that has no script value.
        auto script = asset->DynValue();
        if (!script)
            return LuaValue::Nil();
        // The asset travels along with its script value, which lets SetLuaValue find it again
        // through the user data's Object. No AddRef happens here, so the reference counted for
        // this value remains the value's own.
        return LuaValue::FromUserData(std::move(script), asset);
    }
    default:
        throw NotImplementedException();
    }
}

SerializedPropertyValue::Ptr SerializedPropertyValue::SetLuaValue(SerializedPropertyType type,
                                                                  const LuaValue& value)
{
    switch (type)
    {
    case P::Int32:
    {
        // Toward zero; outside the 32-bit range the nearest end, and not-a-number 0.
        double number = value.GetNumber();
        // Not-a-number must be caught first, since it compares false with both limits and would
        // reach the cast. Casting a double outside the int32_t range is undefined in C++, so the
        // limits are tested before it. Examples: 2.9 gives 2, -2.9 gives -2, and 3000000000 gives
        // 2147483647.
        if (std::isnan(number))
            return SetInt32(0);
        if (number >= static_cast<double>(std::numeric_limits<int32_t>::max()))
            return SetInt32(std::numeric_limits<int32_t>::max());
        if (number <= static_cast<double>(std::numeric_limits<int32_t>::min()))
            return SetInt32(std::numeric_limits<int32_t>::min());
        return SetInt32(static_cast<int32_t>(std::trunc(number)));
    }
    case P::Float:
        return SetFloat(static_cast<float>(value.GetNumber()));
    case P::Double:
        return SetDouble(value.GetNumber());
    case P::Boolean:
        // Differs from Lua's own truth rule, where everything except nil and false counts as true.
        // Here the number 0, a text or a table gives false, and a number other than 0 gives true.
        return SetBoolean(value.IsBoolean() ? value.GetBoolean()
                                            : (value.IsNumber() && value.GetNumber() != 0));
    case P::String:
    {
        const auto* text = value.GetString();
        return SetString(text ? std::optional<std::string>(*text) : std::nullopt);
    }
    case P::Asset:
    {
        const auto* userData = value.GetUserData();
        // The cast gives null when the user data carries some other kind of object, so both that
        // case and a value without user data become an empty Asset value. For a real asset,
        // SetAsset takes a new reference.
        return SetAsset(userData ? std::dynamic_pointer_cast<Assets::Asset>(userData->Object) : nullptr);
    }
    default:
        throw NotImplementedException();
    }
}

void SerializedPropertyValue::Dispose()
{
    // Only assets and element values are released. Texts and nested serialized objects stay held,
    // and the union is left alone, so plain data can still be read afterwards.
    if (auto* asset = std::get_if<AssetPtr>(&_object))
    {
        // The asset is moved out and the slot cleared before the release. A second Dispose, or the
        // destructor after a release that threw, then finds nothing and cannot give the same
        // reference back twice.
        AssetPtr held = std::move(*asset);
        _object = std::monostate();
        if (held)
            held->Dispose();
    }
    else if (auto* elements = std::get_if<std::vector<Ptr>>(&_object))
    {
        // The same order as for a single asset. If releasing one element throws, the local vector
        // is destroyed on the way out, and the destructors of elements nobody else shares still
        // release the rest.
        std::vector<Ptr> held = std::move(*elements);
        _object = std::monostate();
        for (auto& element : held)
        {
            if (element)
                element->Dispose();
        }
    }
}

std::string SerializedPropertyValue::ToString(SerializedPropertyType)
{
    return "???";
}

} // namespace Zenvar::Serialization
