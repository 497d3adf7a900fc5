#pragma once

#include "assets/Asset.h"
#include "assets/AssetType.h"
#include "assets/serialization/ISerializable.h"
#include "assets/serialization/LuaValue.h"
#include "assets/serialization/SerializedPropertyType.h"
#include "core/AsyncContext.h"
#include "core/ObjectId.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/tasks/Task.h"

#include <any>
#include <cstdint>
#include <list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Zenvar::Serialization
{

class SerializedObject;
template <class... Ts> class SerializedPropertyAccessor;

// One value of one serialized property: a kind, sixteen bytes of plain data and at
// most one object (a text, an asset, element values or nested serialized objects).
// A value never changes after it is made. Disposing it gives back the asset
// references it took; a value that is dropped without Dispose gives them back too.
class SerializedPropertyValue
{
public:
    using Ptr = std::shared_ptr<SerializedPropertyValue>;
    using Json = nlohmann::ordered_json;
    using AssetPtr = std::shared_ptr<Assets::Asset>;
    using ObjectPtr = std::shared_ptr<ISerializable>;

    // An empty value of the kind: all zero, no object.
    explicit SerializedPropertyValue(SerializedPropertyType type);
    ~SerializedPropertyValue();
    SerializedPropertyValue(const SerializedPropertyValue&) = delete;
    SerializedPropertyValue& operator=(const SerializedPropertyValue&) = delete;

    SerializedPropertyType PropertyType() const { return _type; }

    // Constructors.
    static Ptr SetEnum(int32_t value);
    static Ptr SetByteEnum(uint8_t value);
    static Ptr SetString(std::optional<std::string> value);
    static Ptr SetFloat(float value);
    static Ptr SetDouble(double value);
    static Ptr SetInt16(int16_t value);
    static Ptr SetInt32(int32_t value);
    static Ptr SetInt64(int64_t value);
    static Ptr SetBoolean(bool value);
    static Ptr SetObjectId(const ObjectId& value);
    static Ptr SetVector3(Engine::Vector3 value);
    static Ptr SetVector4(Engine::Vector4 value);
    static Ptr SetQuaternion(const Engine::Quaternion& value);
    static Ptr SetColor(const Engine::Color& value);
    // Takes one reference on the asset (none: an empty Asset value).
    static Ptr SetAsset(const AssetPtr& asset);
    // One Asset element value per asset, each with its own reference.
    static Ptr SetAssetArray(const std::vector<AssetPtr>& assets);
    // A new serialized object bound to `o`, which reads every property of it (none:
    // a Class value that holds no serialized object).
    static Ptr SetClass(const ObjectPtr& o);
    static Ptr SetClassList(const std::list<ObjectPtr>& list);
    static Ptr SetClassArray(const std::vector<ObjectPtr>& array);

    // Readers: the union member of the kind or the held object; no reference is taken.
    static int32_t GetEnum(const SerializedPropertyValue& value) { return value._union.int32; }
    static uint8_t GetByteEnum(const SerializedPropertyValue& value) { return value._union.uint8; }
    static std::optional<std::string> GetString(const SerializedPropertyValue& value);
    static float GetFloat(const SerializedPropertyValue& value) { return value._union.f; }
    static double GetDouble(const SerializedPropertyValue& value) { return value._union.d; }
    static int32_t GetInt32(const SerializedPropertyValue& value) { return value._union.int32; }
    static int64_t GetInt64(const SerializedPropertyValue& value) { return value._union.int64; }
    static bool GetBoolean(const SerializedPropertyValue& value) { return value._union.boolean != 0; }
    static ObjectId GetObjectId(const SerializedPropertyValue& value);
    static Engine::Vector3 GetVector3(const SerializedPropertyValue& value);
    static Engine::Vector4 GetVector4(const SerializedPropertyValue& value);
    static Engine::Quaternion GetQuaternion(const SerializedPropertyValue& value);
    static Engine::Color GetColor(const SerializedPropertyValue& value);
    static AssetPtr GetAsset(const SerializedPropertyValue& value);
    static std::vector<AssetPtr> GetAssetArray(const SerializedPropertyValue& value);
    static ObjectPtr GetClass(const SerializedPropertyValue& value);
    static std::list<ObjectPtr> GetClassList(const SerializedPropertyValue& value);
    static std::vector<ObjectPtr> GetClassArray(const SerializedPropertyValue& value);
    // Loads (with a reference for the caller) the asset whose id the value holds.
    static Task<AssetPtr> GetAssetAsync(AsyncContext ctx, Ptr value);

    // The asset id and type an Asset value holds (empty without an asset).
    ObjectId AssetId() const;
    Assets::AssetType AssetTypeOfAsset() const
    {
        return static_cast<Assets::AssetType>(_union.asset.assetType);
    }

    // The value as a loosely typed object, and a value of a kind from one.
    std::any Get() const;
    static Ptr Set(SerializedPropertyType type, const std::any& value);

    // Element access of the class collections (0 and none for other kinds).
    int32_t GetElementCount() const;
    std::shared_ptr<SerializedObject> GetElementAt(int32_t index) const;

    // The JSON form for the property of that accessor (by the accessor's kind).
    Json SerializeToJson(const SerializedPropertyAccessor<>& accessor) const;

    // Whether a token of the accessor's kind is read without waiting for anything.
    static bool ReadsAtOnce(SerializedPropertyType type);
    // A value of the accessor's kind from a JSON token, for the kinds that read at once.
    static Ptr DeserializeFromJson(const Json& token, const SerializedPropertyAccessor<>& accessor);
    // A value of the accessor's kind from a JSON token; asset kinds load through the
    // asset manager and class kinds read nested objects. The token and the accessor
    // must outlive the returned task.
    static Task<Ptr> DeserializeFromJsonAsync(AsyncContext ctx, const Json* token,
                                              const SerializedPropertyAccessor<>* accessor, int depth = 0);

    LuaValue GetLuaValue() const;
    static Ptr SetLuaValue(SerializedPropertyType type, const LuaValue& value);

    // Gives back the references of the held assets (once).
    void Dispose();
    static std::string ToString(SerializedPropertyType type);

private:
    union Union
    {
        uint8_t uint8;
        int16_t int16;
        int32_t int32;
        int64_t int64;
        uint8_t boolean;
        float f;
        double d;
        uint8_t id[12];
        float vector3[3];
        float vector4[4];
        float quat[4];
        float color[4];
        struct
        {
            int32_t length;
        } array;
        struct
        {
            uint8_t id[12];
            uint8_t assetType;
        } asset;
    };
    static_assert(sizeof(Union) == 16, "the value union is sixteen bytes");

    using ObjectList = std::vector<std::shared_ptr<SerializedObject>>;
    using Object = std::variant<std::monostate, std::string, AssetPtr, std::vector<Ptr>,
                                std::shared_ptr<SerializedObject>, ObjectList>;

    static Ptr Make(SerializedPropertyType type) { return std::make_shared<SerializedPropertyValue>(type); }
    static Json SerializeToJson(const SerializedPropertyValue& value, SerializedPropertyType type,
                                const SerializedPropertyAccessor<>& accessor);
    static Json SerializeClassToJson(const std::shared_ptr<SerializedObject>& object);

    static Task<Ptr> DeserializeAssetFromJsonAsync(AsyncContext ctx, const Json* token);
    static Task<Ptr> DeserializeAssetArrayFromJsonAsync(AsyncContext ctx, const Json* token);
    static Task<std::shared_ptr<SerializedObject>> DeserializeClassObjectAsync(AsyncContext ctx,
                                                                               const Json* token, int depth);
    static Task<Ptr> DeserializeClassFromJsonAsync(AsyncContext ctx, const Json* token, int depth);
    static Task<Ptr> DeserializeClassListFromJsonAsync(AsyncContext ctx, const Json* token, bool keepEmpty,
                                                       int depth);

    SerializedPropertyType _type;
    Union _union{};
    Object _object;
};

} // namespace Zenvar::Serialization
