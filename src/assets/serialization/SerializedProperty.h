#pragma once

#include "assets/serialization/ISerializable.h"
#include "assets/serialization/SerializedPropertyAccessor.h"
#include "assets/serialization/SerializedPropertyType.h"
#include "assets/serialization/SerializedPropertyValue.h"
#include "core/AsyncContext.h"
#include "platform/tasks/Task.h"

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace Zenvar::Serialization
{

class SerializedObject;

// One persisted member of one serialized object: its accessor, its JSON key and at
// most one held value, which the property owns (replacing or clearing it disposes
// the old one).
class SerializedProperty
{
public:
    using Json = nlohmann::ordered_json;
    using Filter = std::function<bool(const SerializedProperty&)>;

    // Reads the value at once when the owner already has a target.
    SerializedProperty(Serialization::SerializedObject& owner,
                       std::shared_ptr<SerializedPropertyAccessor<>> accessor);
    ~SerializedProperty();
    SerializedProperty(const SerializedProperty&) = delete;
    SerializedProperty& operator=(const SerializedProperty&) = delete;

    SerializedPropertyType Type() const { return _accessor->PropertyType(); }
    const std::string& Name() const { return _accessor->PropertyName(); }
    const std::string& SerializedName() const { return _serializedName; }
    Serialization::SerializedObject& SerializedObject() const { return _owner; }
    bool HasValue() const { return static_cast<bool>(_value); }
    const std::shared_ptr<SerializedPropertyAccessor<>>& Accessor() const { return _accessor; }

    // The held value as a loosely typed object; without a value an invalid-data error.
    std::any Value() const;
    // Holds a value of the accessor's kind made from a loosely typed object.
    void SetValue(const std::any& value);

    int32_t GetElementCount() const;
    std::shared_ptr<Serialization::SerializedObject> GetElementAt(int32_t index) const;

    // The value becomes the accessor's reading of the owner's target.
    void UpdateValue();
    // Writes the held value into the owner's target and raises SerializedPropertyChanged.
    void Apply();
    // Writes the held value into another object, without a signal.
    void Apply(ISerializable& target);
    // Sets the key of this property in `json` to the value's JSON form.
    void SerializeToJson(Json& json) const;
    // Holds the value read from the token, which must outlive the returned task.
    Task<> DeserializeFromJsonAsync(AsyncContext ctx, const Json* token);

    // Same target object (or both none) and the same accessor.
    bool Equals(const SerializedProperty* other) const;
    bool operator==(const SerializedProperty& other) const { return Equals(&other); }
    size_t GetHashCode() const;
    void Dispose();
    std::string ToString() const;

    // The JSON key of an accessor: its own, or the member name without one leading
    // "_" and with its first letter lowered.
    static std::string SerializedNameOf(const SerializedPropertyAccessor<>& accessor);

private:
    friend class Serialization::SerializedObject;

    // Holds `value` (or none), disposing the value held before.
    void Hold(SerializedPropertyValue::Ptr value);

    Serialization::SerializedObject& _owner;
    std::shared_ptr<SerializedPropertyAccessor<>> _accessor;
    std::string _serializedName;
    SerializedPropertyValue::Ptr _value;
};

} // namespace Zenvar::Serialization
