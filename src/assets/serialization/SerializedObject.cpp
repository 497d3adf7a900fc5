/*
 * Moves property values between a target object, a set of held values and JSON. The constructors
 * make one property per accessor and, given a target, read its current values; ApplyProperties
 * writes held values back. Reading JSON finds the class by its "type", picks or creates the
 * target, then fills the properties in order, waiting for each asynchronous read before the next.
 * A target passed in by the caller is not changed by such a read until ApplyProperties is called.
 */
#include "assets/serialization/SerializedObject.h"

#include "assets/serialization/ITargetProxy.h"
#include "assets/serialization/TypeCache.h"
#include "core/ClassInfo.h"
#include "core/CoreExceptions.h"
#include "core/JsonExtensions.h"
#include "platform/base/Exceptions.h"

namespace Zenvar::Serialization
{

namespace
{

// Follows one level only: a proxy that names another proxy yields that second proxy. Null comes
// back as null.
std::shared_ptr<ISerializable> Unproxy(const std::shared_ptr<ISerializable>& o)
{
    if (auto* proxy = dynamic_cast<const ITargetProxy*>(o.get()))
        return proxy->Target();
    return o;
}

const SerializedTypeInfo& TypeOf(const std::shared_ptr<ISerializable>& o)
{
    if (!o)
        throw ArgumentNullException("o");
    auto target = Unproxy(o);
    if (!target)
        throw NullReferenceException("The proxy names no object.");
    // Through a reference to a polymorphic object, typeid gives the run-time class, so a derived
    // object is looked up under its own class.
    const ISerializable& object = *target;
    const auto* type = TypeCache::GetType(typeid(object));
    if (type == nullptr)
        throw InvalidOperationException("The class " + ClassInfo::TypeName(typeid(object)) +
                                        " is not registered as serializable.");
    return *type;
}

} // namespace

// The type is looked up before anything else, so a null or unregistered object throws before a
// property is made.
SerializedObject::SerializedObject(std::shared_ptr<ISerializable> o, Filter filter) : _type(&TypeOf(o))
{
    MakeProperties(_type->Accessors());
    // Must be set before UpdateProperties, which reads through Target() and does nothing without
    // one.
    _target = std::move(o);
    UpdateProperties(filter);
}

SerializedObject::SerializedObject(AccessorList accessors, std::shared_ptr<ISerializable> target,
                                   Filter filter)
{
    MakeProperties(accessors);
    if (target)
    {
        _target = std::move(target);
        UpdateProperties(filter);
    }
}

SerializedObject::SerializedObject(const SerializedTypeInfo& type) : _type(&type)
{
    MakeProperties(type.Accessors());
}

SerializedObject::~SerializedObject()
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

void SerializedObject::MakeProperties(const AccessorList& accessors)
{
    _properties.reserve(accessors.size());
    for (const auto& accessor : accessors)
        _properties.push_back(std::make_unique<SerializedProperty>(*this, accessor));
}

std::shared_ptr<ISerializable> SerializedObject::Target() const
{
    return Unproxy(_target);
}

SerializedProperty* SerializedObject::FindProperty(std::string_view name) const
{
    for (const auto& property : _properties)
    {
        if (property->Name() == name)
            return property.get();
    }
    return nullptr;
}

void SerializedObject::UpdateProperties(const Filter& filter)
{
    auto target = Target();
    if (!target)
        return;
    for (const auto& property : _properties)
    {
        // A property the filter refuses keeps what it held before.
        if (!filter || filter(*property))
            property->Hold(property->Accessor()->GetValue(*target));
    }
}

void SerializedObject::ApplyProperties()
{
    if (!Target())
        return;
    for (const auto& property : _properties)
        property->Apply();
}

void SerializedObject::ApplyProperties(ISerializable& target)
{
    for (const auto& property : _properties)
        property->Apply(target);
}

SerializedObject::Json SerializedObject::ToJson(const Filter& filter) const
{
    Json json = Json::object();
    ToJson(json, filter);
    return json;
}

// Adds to the given object, so other keys already in it stay. Properties without a value are left
// out, and "type" is missing when the object came from a bare accessor list.
void SerializedObject::ToJson(Json& json, const Filter& filter) const
{
    if (_type)
        json["type"] = _type->Name();
    for (const auto& property : _properties)
    {
        if (property->HasValue() && (!filter || filter(*property)))
            property->SerializeToJson(json);
    }
}

// Holding `self` by value keeps the object alive across each wait; `json` is a bare pointer and
// must outlive the task.
Task<> SerializedObject::WritePropertiesToJsonAsync(AsyncContext ctx, Ptr self, const Json* json, int depth)
{
    for (const auto& property : self->_properties)
    {
        const Json* token = nullptr;
        if (json->is_object())
        {
            auto it = json->find(property->SerializedName());
            if (it != json->end())
                token = &*it;
        }
        if (token == nullptr)
        {
            // A missing key clears the property, even if it was just read from the target. JSON
            // that is not an object clears them all.
            property->Hold(nullptr);
            continue;
        }
        const auto& accessor = *property->Accessor();
        // Kinds that need no waiting are read directly, without a task for each.
        if (SerializedPropertyValue::ReadsAtOnce(accessor.PropertyType()))
        {
            property->Hold(SerializedPropertyValue::DeserializeFromJson(*token, accessor));
            continue;
        }
        auto read = SerializedPropertyValue::DeserializeFromJsonAsync(ctx, token, &accessor, depth);
        auto value = co_await read;
        property->Hold(std::move(value));
    }
}

Task<SerializedObject::Ptr> SerializedObject::FromJsonAsync(AsyncContext ctx, AccessorList accessors,
                                                            Json json)
{
    auto object = std::make_shared<SerializedObject>(std::move(accessors), nullptr);
    // `json` lives in this coroutine's frame, so the pointer stays valid until the read has been
    // awaited.
    auto read = WritePropertiesToJsonAsync(ctx, object, &json, 0);
    co_await read;
    co_return object;
}

Task<SerializedObject::Ptr> SerializedObject::FromJsonAsync(AsyncContext ctx, Json json,
                                                            std::shared_ptr<ISerializable> target,
                                                            bool createTarget)
{
    auto read = FromJsonTokenAsync(ctx, &json, std::move(target), createTarget);
    // Awaited here rather than handed on, because the inner read points into this frame's `json`.
    co_return co_await read;
}

// The outermost object has depth 0, so depth 64 is still read and 65 throws.
Task<SerializedObject::Ptr> SerializedObject::FromJsonTokenAsync(AsyncContext ctx, const Json* json,
                                                                 std::shared_ptr<ISerializable> target,
                                                                 bool createTarget, int depth)
{
    // Each level of nesting costs stack while the reads complete at once; downloaded
    // JSON must not be able to exhaust it.
    if (depth > MaxNestingDepth)
        throw InvalidDataException("Serialized objects are nested deeper than " +
                                   std::to_string(MaxNestingDepth) + " levels.");
    std::optional<std::string> typeName;
    if (json->is_object())
    {
        auto it = json->find("type");
        if (it != json->end())
        {
            nlohmann::json plain(*it);
            typeName = JsonExtensions::TryGetString(&plain);
        }
    }
    if (!typeName)
        co_return nullptr;
    const SerializedTypeInfo* type = TypeCache::FindType(*typeName);
    bool created = false;
    // An unknown name is an error only without a target; with one, the class check below answers
    // with none. Past this line, a missing target means that `type` is set.
    if (!target && type == nullptr)
        throw ArgumentException("No serializable class is named '" + *typeName + "'.");
    if (createTarget && !target)
    {
        target = type->CreateInstance();
        created = true;
    }
    if (!target)
    {
        auto object = std::make_shared<SerializedObject>(*type);
        auto read = WritePropertiesToJsonAsync(ctx, object, json, depth);
        co_await read;
        co_return object;
    }
    const ISerializable& given = *target;
    // Compares exact classes: an instance of a class derived from the named one is refused too.
    if (type == nullptr || std::type_index(typeid(given)) != type->Type())
        co_return nullptr;
    auto object = std::make_shared<SerializedObject>(target);
    auto read = WritePropertiesToJsonAsync(ctx, object, json, depth);
    co_await read;
    // Only an instance made here is written to; for a target passed in, applying is left to the
    // caller.
    if (created)
        object->ApplyProperties();
    co_return object;
}

// Drops the held values only; the properties and the target binding remain.
void SerializedObject::Dispose()
{
    for (const auto& property : _properties)
        property->Hold(nullptr);
}

std::string SerializedObject::ToString() const
{
    std::string text;
    text.reserve(1024);
    for (const auto& property : _properties)
    {
        text += property->ToString();
        text += '\n';
    }
    return text;
}

} // namespace Zenvar::Serialization
