#pragma once

#include "assets/serialization/Attribute.h"
#include "assets/serialization/ISerializable.h"
#include "assets/serialization/SerializePropertyTypeExtensions.h"
#include "assets/serialization/SerializedPropertyType.h"
#include "assets/serialization/SerializedPropertyValue.h"
#include "assets/serialization/SerializedValueType.h"
#include "core/BindingFlags.h"
#include "core/ClassInfo.h"
#include "core/CoreExceptions.h"
#include "core/FastMember.h"
#include "platform/base/Exceptions.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Zenvar::Serialization
{

template <class... Ts> class SerializedPropertyAccessor;

// Everything needed to read one persisted member of a class into a value and to
// write a value back: the member's name, its kind, the attributes written with its
// declaration, and the conversions. Accessors are made once per declared member and
// shared by every serialized object of the class.
template <> class SerializedPropertyAccessor<>
{
public:
    using AttributeList = std::vector<std::shared_ptr<const Attribute>>;

    virtual ~SerializedPropertyAccessor() = default;
    SerializedPropertyAccessor(const SerializedPropertyAccessor&) = delete;
    SerializedPropertyAccessor& operator=(const SerializedPropertyAccessor&) = delete;

    // The member's name.
    const std::string& PropertyName() const { return _propertyName; }
    // The JSON key fixed by the declaring class, or none (the key is then derived).
    const std::optional<std::string>& SerializedName() const { return _serializedName; }
    void SetSerializedName(std::string name) { _serializedName = std::move(name); }
    SerializedPropertyType PropertyType() const { return _propertyType; }
    // None until the type cache lists the declaring class.
    const std::optional<AttributeList>& Attributes() const { return _attributes; }
    void SetAttributes(AttributeList attributes) { _attributes = std::move(attributes); }

    // The first attribute of that type, or none.
    template <class TAttribute> std::shared_ptr<const TAttribute> GetAttribute() const
    {
        if (!_attributes)
            return nullptr;
        for (const auto& attribute : *_attributes)
        {
            if (auto typed = std::dynamic_pointer_cast<const TAttribute>(attribute))
                return typed;
        }
        return nullptr;
    }
    template <class TAttribute> std::vector<std::shared_ptr<const TAttribute>> GetAttributes() const
    {
        std::vector<std::shared_ptr<const TAttribute>> result;
        if (!_attributes)
            return result;
        for (const auto& attribute : *_attributes)
        {
            if (auto typed = std::dynamic_pointer_cast<const TAttribute>(attribute))
                result.push_back(std::move(typed));
        }
        return result;
    }

    virtual std::string ToString() const { return Enums::ToString(_propertyType); }
    // The member's value type, or the element type of arrays and lists.
    virtual const SerializedValueType& ValueType() const = 0;
    // The class that declares the member.
    virtual std::type_index TargetType() const = 0;
    virtual bool AlwaysOverride() const { return false; }
    // A new value holding the member's current value on `o`.
    virtual SerializedPropertyValue::Ptr GetValue(const ISerializable& o) const = 0;
    // Writes the value, converted to the member's type, into the member on `o`.
    virtual void SetValue(ISerializable& o, const SerializedPropertyValue& value) const = 0;

protected:
    SerializedPropertyAccessor(SerializedPropertyType propertyType, std::string propertyName)
        : _propertyName(std::move(propertyName)), _propertyType(propertyType)
    {
    }

    // The checked view of a target as the declaring class.
    template <class TObject> static TObject& Cast(ISerializable& o)
    {
        auto* typed = dynamic_cast<TObject*>(&o);
        if (typed == nullptr)
            ThrowCast(typeid(o), typeid(TObject));
        return *typed;
    }
    template <class TObject> static const TObject& Cast(const ISerializable& o)
    {
        auto* typed = dynamic_cast<const TObject*>(&o);
        if (typed == nullptr)
            ThrowCast(typeid(o), typeid(TObject));
        return *typed;
    }

    // Asset and class pointers of the member's own class, from what a value holds.
    template <class TPointer, class TFrom> static TPointer CastPointer(const std::shared_ptr<TFrom>& from)
    {
        using Class = typename PointerTraits<TPointer>::Class;
        if (!from)
            return nullptr;
        auto typed = std::dynamic_pointer_cast<Class>(from);
        if (!typed)
        {
            const TFrom& object = *from;
            ThrowCast(typeid(object), typeid(Class));
        }
        return typed;
    }

    [[noreturn]] static void ThrowCast(const std::type_info& from, const std::type_info& to);
    [[noreturn]] static void ThrowNotSupported(const std::string& typeName, const char* by, const char* hint);

    static constexpr BindingFlags MemberBindingFlags =
        BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic;

    // "{kind}.{member} ({kind})".
    std::string MemberText() const;

private:
    std::string _propertyName;
    std::optional<std::string> _serializedName;
    SerializedPropertyType _propertyType;
    std::optional<AttributeList> _attributes;
};

// The conversions of one single-member value type, chosen once per type: the kind's
// constructor (Set) and reader (Get) of SerializedPropertyValue.
template <class TValue> class SerializedPropertyAccessor<TValue> : public SerializedPropertyAccessor<>
{
public:
    using SetThunk = SerializedPropertyValue::Ptr (*)(const TValue&);
    using GetThunk = TValue (*)(const SerializedPropertyValue&);
    struct Thunks
    {
        SetThunk Set;
        GetThunk Get;
    };

    const SerializedValueType& ValueType() const override { return SerializedValueType::Of<TValue>(); }

    // The pair for TValue; the setup errors come from here, every time it is asked.
    static const Thunks& Conversions()
    {
        static const Thunks s_thunks = Choose();
        return s_thunks;
    }

protected:
    explicit SerializedPropertyAccessor(std::string propertyName)
        : SerializedPropertyAccessor<>(ChooseKind(), std::move(propertyName))
    {
    }

private:
    using V = SerializedPropertyValue;

    static SerializedPropertyType ChooseKind()
    {
        Conversions();
        return SerializePropertyTypeExtensions::GetSerializedPropertyType<TValue>();
    }

    static Thunks Choose()
    {
        using P = SerializedPropertyType;
        if constexpr (ArrayTraits<TValue>::value)
            ThrowNotSupported(SerializedTypeName<TValue>(), "SerializedPropertyAccessor",
                              ". Use SerializedPropertyArrayAccessor instead");
        else if constexpr (ListTraits<TValue>::value)
            ThrowNotSupported(SerializedTypeName<TValue>(), "SerializedPropertyAccessor",
                              ". Use SerializedPropertyListAccessor instead");
        else
        {
            constexpr P kind = SerializePropertyTypeExtensions::KindOf<TValue>().Kind;
            SerializePropertyTypeExtensions::GetSerializedPropertyType<TValue>();
            if constexpr (kind == P::Int32)
                return {[](const TValue& v) { return V::SetInt32(v); },
                        [](const V& v) { return V::GetInt32(v); }};
            else if constexpr (kind == P::Int64)
                return {[](const TValue& v) { return V::SetInt64(static_cast<int64_t>(v)); },
                        [](const V& v) { return static_cast<TValue>(V::GetInt64(v)); }};
            else if constexpr (kind == P::Float)
                return {[](const TValue& v) { return V::SetFloat(v); },
                        [](const V& v) { return V::GetFloat(v); }};
            else if constexpr (kind == P::Boolean)
                return {[](const TValue& v) { return V::SetBoolean(v); },
                        [](const V& v) { return V::GetBoolean(v); }};
            else if constexpr (kind == P::ObjectId)
                return {[](const TValue& v) { return V::SetObjectId(v); },
                        [](const V& v) { return V::GetObjectId(v); }};
            else if constexpr (kind == P::Vector3)
                return {[](const TValue& v) { return V::SetVector3(v); },
                        [](const V& v) { return V::GetVector3(v); }};
            else if constexpr (kind == P::Vector4)
                return {[](const TValue& v) { return V::SetVector4(v); },
                        [](const V& v) { return V::GetVector4(v); }};
            else if constexpr (kind == P::Quaternion)
                return {[](const TValue& v) { return V::SetQuaternion(v); },
                        [](const V& v) { return V::GetQuaternion(v); }};
            else if constexpr (kind == P::String)
                return {[](const TValue& v) { return V::SetString(v); },
                        [](const V& v) { return V::GetString(v).value_or(std::string()); }};
            else if constexpr (kind == P::Color)
                return {[](const TValue& v) { return V::SetColor(v); },
                        [](const V& v) { return V::GetColor(v); }};
            else if constexpr (kind == P::Enum)
                return {[](const TValue& v) { return V::SetEnum(static_cast<int32_t>(v)); },
                        [](const V& v) { return static_cast<TValue>(V::GetEnum(v)); }};
            else if constexpr (kind == P::ByteEnum)
                return {[](const TValue& v) { return V::SetByteEnum(static_cast<uint8_t>(v)); },
                        [](const V& v) { return static_cast<TValue>(V::GetByteEnum(v)); }};
            else if constexpr (kind == P::Asset)
                return {[](const TValue& v) { return V::SetAsset(v); },
                        [](const V& v) { return CastPointer<TValue>(V::GetAsset(v)); }};
            else if constexpr (kind == P::Class)
                return {[](const TValue& v) { return V::SetClass(v); },
                        [](const V& v) { return CastPointer<TValue>(V::GetClass(v)); }};
            else
                ThrowNotSupported(SerializedTypeName<TValue>(), "SerializedPropertyValue", "");
        }
    }
};

// The accessor of one member of TObject whose type is TValue: a field, or a property
// with a getter and a setter, bound once by name.
template <class TObject, class TValue>
class SerializedPropertyAccessor<TObject, TValue> : public SerializedPropertyAccessor<TValue>
{
    using Base = SerializedPropertyAccessor<TValue>;

public:
    explicit SerializedPropertyAccessor(std::string memberPropertyName)
        : Base(memberPropertyName),
          _member(memberPropertyName, SerializedPropertyAccessor<>::MemberBindingFlags)
    {
    }

    std::type_index TargetType() const override { return typeid(TObject); }
    std::string ToString() const override { return this->MemberText(); }

    SerializedPropertyValue::Ptr GetValue(const ISerializable& o) const override
    {
        const TObject& target = SerializedPropertyAccessor<>::Cast<TObject>(o);
        return Base::Conversions().Set(_member.GetValue(target));
    }

    void SetValue(ISerializable& o, const SerializedPropertyValue& value) const override
    {
        TObject& target = SerializedPropertyAccessor<>::Cast<TObject>(o);
        _member.SetValue(target, Base::Conversions().Get(value));
    }

private:
    FastMember<TObject, TValue> _member;
};

} // namespace Zenvar::Serialization
