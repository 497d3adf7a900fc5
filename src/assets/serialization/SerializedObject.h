#pragma once

#include "assets/serialization/ISerializable.h"
#include "assets/serialization/SerializedProperty.h"
#include "assets/serialization/SerializedTypeInfo.h"
#include "core/AsyncContext.h"
#include "platform/tasks/Task.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Serialization
{

// The serialized properties of one object: one property per accessor of its class
// (or of a given accessor list), optionally bound to a target. Its JSON form is one
// object: "type" with the short class name when the class is known, then one key
// per property that holds a value, in accessor order. Disposing it (or dropping it)
// disposes every held value.
class SerializedObject
{
public:
    using Json = nlohmann::ordered_json;
    using Filter = SerializedProperty::Filter;
    using Ptr = std::shared_ptr<SerializedObject>;

    // Bound to `o` (or to the object the proxy `o` names), reading every property the
    // filter accepts. A class that is not registered is an invalid-operation error.
    explicit SerializedObject(std::shared_ptr<ISerializable> o, Filter filter = {});
    // From a bare accessor list; Type is none. With a target, reads the properties the
    // filter accepts.
    SerializedObject(AccessorList accessors, std::shared_ptr<ISerializable> target, Filter filter = {});
    // Unbound, for the class `type`.
    explicit SerializedObject(const SerializedTypeInfo& type);
    ~SerializedObject();
    SerializedObject(const SerializedObject&) = delete;
    SerializedObject& operator=(const SerializedObject&) = delete;

    // The proxied object when the bound object is a proxy, else the bound object.
    std::shared_ptr<ISerializable> Target() const;
    const SerializedTypeInfo* Type() const { return _type; }
    const std::vector<std::unique_ptr<SerializedProperty>>& Properties() const { return _properties; }

    // The first property whose member name is exactly `name` ("_localPosition"), or none.
    SerializedProperty* FindProperty(std::string_view name) const;

    // Applies each held value to the target in order, raising SerializedPropertyChanged
    // after each.
    void ApplyProperties();
    // Applies every held value to another object, without signals or binding.
    void ApplyProperties(ISerializable& target);

    Json ToJson(const Filter& filter = {}) const;
    void ToJson(Json& json, const Filter& filter = {}) const;

    // A serialized object of the accessors with the properties read from `json`.
    static Task<Ptr> FromJsonAsync(AsyncContext ctx, AccessorList accessors, Json json);
    // The object that `json`'s "type" names: read into `target` when its class is
    // exactly that class (none and nothing changed for another class), into a new
    // instance with `createTarget` (then applied), or unbound. None without "type";
    // without a target, a name that no class has is an argument error.
    static Task<Ptr> FromJsonAsync(AsyncContext ctx, Json json, std::shared_ptr<ISerializable> target,
                                   bool createTarget);
    // The same over a token that outlives the returned task (nested reads).
    static Task<Ptr> FromJsonTokenAsync(AsyncContext ctx, const Json* json,
                                        std::shared_ptr<ISerializable> target, bool createTarget,
                                        int depth = 0);

    // Objects nested deeper than this in one read end it with an invalid-data error.
    static constexpr int MaxNestingDepth = 64;

    void Dispose();
    std::string ToString() const;

private:
    // Reads the JSON object into the properties, one after the other.
    static Task<> WritePropertiesToJsonAsync(AsyncContext ctx, Ptr self, const Json* json, int depth);
    void UpdateProperties(const Filter& filter);
    void MakeProperties(const AccessorList& accessors);

    const SerializedTypeInfo* _type = nullptr;
    std::shared_ptr<ISerializable> _target;
    std::vector<std::unique_ptr<SerializedProperty>> _properties;
};

} // namespace Zenvar::Serialization
