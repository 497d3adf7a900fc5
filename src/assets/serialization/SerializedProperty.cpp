/*
 * Moves one member's value between the owner's target object, the value held here and JSON.
 * UpdateValue, SetValue and DeserializeFromJsonAsync fill the held value, while both Apply
 * overloads and SerializeToJson send it out through the accessor and do nothing when none is held.
 * Replacing and clearing both go through Hold, so the old value is disposed in one place.
 */
#include "assets/serialization/SerializedProperty.h"

#include "assets/serialization/SerializedObject.h"
#include "assets/serialization/SerializedPropertyChanged.h"
#include "core/CoreExceptions.h"
#include "core/Signal.h"

#include <cctype>
#include <functional>

namespace Zenvar::Serialization
{

// "_MaxSpeed" becomes "maxSpeed": the underscore goes first, then 'M' is lowered. "__id" becomes
// "_id", because one underscore is removed and the next is not a letter, and "_" alone gives an
// empty key.
std::string SerializedProperty::SerializedNameOf(const SerializedPropertyAccessor<>& accessor)
{
    if (accessor.SerializedName())
        return *accessor.SerializedName();
    std::string name = accessor.PropertyName();
    if (!name.empty() && name.front() == '_')
        name.erase(0, 1);
    if (!name.empty() && name.front() >= 'A' && name.front() <= 'Z')
        name.front() = static_cast<char>(name.front() - 'A' + 'a');
    return name;
}

// The key is computed from _accessor because the parameter has been moved from by then, so
// _accessor must stay declared before _serializedName.
SerializedProperty::SerializedProperty(Serialization::SerializedObject& owner,
                                       std::shared_ptr<SerializedPropertyAccessor<>> accessor)
    : _owner(owner), _accessor(std::move(accessor)), _serializedName(SerializedNameOf(*_accessor))
{
    // UpdateValue throws without a target, so a property of an ownerless target starts empty.
    if (_owner.Target())
        UpdateValue();
}

SerializedProperty::~SerializedProperty()
{
    try
    {
        Dispose();
    }
    catch (...)
    {
        // A destructor never throws.
    }
}

std::any SerializedProperty::Value() const
{
    if (!_value)
        throw InvalidDataException("SerializedProperty has not value");
    return _value->Get();
}

void SerializedProperty::SetValue(const std::any& value)
{
    Hold(SerializedPropertyValue::Set(Type(), value));
}

int32_t SerializedProperty::GetElementCount() const
{
    return _value ? _value->GetElementCount() : 0;
}

std::shared_ptr<Serialization::SerializedObject> SerializedProperty::GetElementAt(int32_t index) const
{
    return _value ? _value->GetElementAt(index) : nullptr;
}

void SerializedProperty::UpdateValue()
{
    auto target = _owner.Target();
    if (!target)
        throw NullReferenceException();
    Hold(_accessor->GetValue(*target));
}

void SerializedProperty::Apply()
{
    if (!_value)
        return;
    auto target = _owner.Target();
    if (!target)
        return;
    _accessor->SetValue(*target, *_value);
    // Sent after the write, so listeners find the target already updated.
    Signal<>::Dispatch(SerializedPropertyChanged{{}, this});
}

void SerializedProperty::Apply(ISerializable& target)
{
    if (_value)
        _accessor->SetValue(target, *_value);
}

void SerializedProperty::SerializeToJson(Json& json) const
{
    if (_value)
        json[_serializedName] = _value->SerializeToJson(*_accessor);
}

Task<> SerializedProperty::DeserializeFromJsonAsync(AsyncContext ctx, const Json* token)
{
    if (SerializedPropertyValue::ReadsAtOnce(_accessor->PropertyType()))
    {
        Hold(SerializedPropertyValue::DeserializeFromJson(*token, *_accessor));
        co_return;
    }
    // The read is given raw pointers to the token and the accessor, and this property is used
    // again after the wait, so it must outlive the task.
    auto read = SerializedPropertyValue::DeserializeFromJsonAsync(ctx, token, _accessor.get());
    auto value = co_await read;
    // Reached only when the read succeeded; if it throws, the earlier value stays held.
    Hold(std::move(value));
}

bool SerializedProperty::Equals(const SerializedProperty* other) const
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    return _owner.Target() == other->_owner.Target() && _accessor == other->_accessor;
}

size_t SerializedProperty::GetHashCode() const
{
    // Hashes the same two pointers that Equals compares, so equal properties hash alike. The hash
    // changes when the owner gets another target.
    size_t target = std::hash<const void*>()(_owner.Target().get());
    size_t accessor = std::hash<const void*>()(_accessor.get());
    return target ^ (accessor + 0x9e3779b97f4a7c15ULL + (target << 6) + (target >> 2));
}

void SerializedProperty::Dispose()
{
    Hold(nullptr);
}

std::string SerializedProperty::ToString() const
{
    return _accessor->ToString() + " = " + (_value ? "???" : "");
}

void SerializedProperty::Hold(SerializedPropertyValue::Ptr value)
{
    // The new value is in place before the old one is disposed, so an exception from Dispose
    // leaves the property holding the new value.
    auto old = std::move(_value);
    _value = std::move(value);
    if (old)
        old->Dispose();
}

} // namespace Zenvar::Serialization
