/*
 * Converts std::vector members to held values and back. Constructing an accessor first picks a
 * pair of conversion functions for the element type, so an unsupported type fails there and not at
 * the first read. After that GetValue runs target, member, Set, and SetValue runs value, Get,
 * member. Asset elements keep their positions, while class elements that are null or of another
 * class are dropped.
 */
#pragma once

#include "assets/serialization/SerializedPropertyAccessor.h"

#include <vector>

namespace Zenvar::Serialization
{

// Declared without a body: one argument selects the conversions shared by element type, two select
// the accessor bound to a member of a class.
template <class... Ts> class SerializedPropertyArrayAccessor;

// The conversions of an array of TValue, chosen once per element type: asset arrays
// and arrays of nested serializable objects.
template <class TValue> class SerializedPropertyArrayAccessor<TValue> : public SerializedPropertyAccessor<>
{
public:
    using Array = std::vector<TValue>;
    using SetThunk = SerializedPropertyValue::Ptr (*)(const Array&);
    using GetThunk = Array (*)(const SerializedPropertyValue&);
    struct Thunks
    {
        SetThunk Set;
        GetThunk Get;
    };

    const SerializedValueType& ValueType() const override { return SerializedValueType::Of<TValue>(); }

    static const Thunks& Conversions()
    {
        // Initialized on first use. If Choose throws, the static stays uninitialized, so the next
        // call runs Choose again and throws again.
        static const Thunks s_thunks = Choose();
        return s_thunks;
    }

protected:
    explicit SerializedPropertyArrayAccessor(std::string propertyName)
        : SerializedPropertyAccessor<>(ChooseKind(), std::move(propertyName))
    {
    }

private:
    using V = SerializedPropertyValue;

    static SerializedPropertyType ChooseKind()
    {
        // Called for its errors alone, before the base class is built; the pair itself is fetched
        // again when a value is converted.
        Conversions();
        return SerializePropertyTypeExtensions::GetSerializedPropertyType<Array>();
    }

    static Thunks Choose()
    {
        using P = SerializedPropertyType;
        constexpr P kind = SerializePropertyTypeExtensions::KindOf<TValue>().Kind;
        SerializePropertyTypeExtensions::GetSerializedPropertyType<TValue>();
        // The lambdas capture nothing, which lets them convert to the plain function pointers in
        // Thunks. A capture would break that.
        if constexpr (kind == P::Asset)
            return {[](const Array& array)
                    {
                        std::vector<V::AssetPtr> assets;
                        assets.reserve(array.size());
                        // Null assets are copied too, so {a, null, b} stays three entries with b
                        // at index 2.
                        for (const auto& element : array)
                            assets.push_back(element);
                        return V::SetAssetArray(assets);
                    },
                    [](const V& value)
                    {
                        Array array;
                        // A null asset comes back as null, but one of another class makes
                        // CastPointer throw, so the whole conversion fails rather than losing an
                        // element.
                        for (const auto& asset : V::GetAssetArray(value))
                            array.push_back(CastPointer<TValue>(asset));
                        return array;
                    }};
        else if constexpr (kind == P::Class)
            return {[](const Array& array)
                    {
                        std::vector<V::ObjectPtr> objects;
                        objects.reserve(array.size());
                        for (const auto& element : array)
                        {
                            // Null objects are skipped, so {a, null, b} is stored as two entries
                            // and b moves from index 2 to index 1. Indexes in the held value may
                            // therefore differ from those in the member.
                            if (element)
                                objects.push_back(element);
                        }
                        return V::SetClassArray(objects);
                    },
                    [](const V& value)
                    {
                        Array array;
                        for (const auto& object : V::GetClassArray(value))
                        {
                            // The cast gives null both for a null object and for one of another
                            // class. Either is left out without an error, unlike in the asset
                            // branch, so the array can come back shorter.
                            if (auto typed =
                                    std::dynamic_pointer_cast<typename PointerTraits<TValue>::Class>(object))
                                array.push_back(std::move(typed));
                        }
                        return array;
                    }};
        else
            ThrowNotSupported(SerializedTypeName<TValue>(), "SerializedPropertyArrayAccessor", "");
    }
};

// The accessor of an array member of TObject (a std::vector of TValue).
template <class TObject, class TValue>
class SerializedPropertyArrayAccessor<TObject, TValue> : public SerializedPropertyArrayAccessor<TValue>
{
    using Base = SerializedPropertyArrayAccessor<TValue>;

public:
    // The name is copied into Base because _member needs it afterwards; moving it there would
    // leave nothing reliable to bind by.
    explicit SerializedPropertyArrayAccessor(std::string memberPropertyName)
        : Base(memberPropertyName),
          _member(memberPropertyName, SerializedPropertyAccessor<>::MemberBindingFlags)
    {
    }

    std::type_index TargetType() const override { return typeid(TObject); }
    std::string ToString() const override { return this->MemberText(); }

    SerializedPropertyValue::Ptr GetValue(const ISerializable& o) const override
    {
        // Throws an invalid cast before the member is touched when the object is not a TObject.
        const TObject& target = SerializedPropertyAccessor<>::Cast<TObject>(o);
        return Base::Conversions().Set(_member.GetValue(target));
    }

    void SetValue(ISerializable& o, const SerializedPropertyValue& value) const override
    {
        TObject& target = SerializedPropertyAccessor<>::Cast<TObject>(o);
        // The full array is converted before the member is written, so a conversion that throws
        // leaves the old array in place.
        _member.SetValue(target, Base::Conversions().Get(value));
    }

private:
    FastMember<TObject, typename Base::Array> _member;
};

} // namespace Zenvar::Serialization
