/*
 * Converts std::list members to held values and back, for lists whose elements are nested
 * serializable objects. The constructor settles the conversion pair through ChooseKind,
 * Conversions and Choose, and GetValue and SetValue then use that pair around the bound member.
 * Null elements are dropped on the way in, and null or wrongly typed ones on the way out, so a
 * round trip keeps the order but not always the length.
 */
#pragma once

#include "assets/serialization/SerializedPropertyAccessor.h"

#include <list>

namespace Zenvar::Serialization
{

// The number of arguments picks the specialization: the element type alone, or the declaring class
// followed by the element type.
template <class... Ts> class SerializedPropertyListAccessor;

// The conversions of a list of TValue, chosen once per element type: lists of
// nested serializable objects only.
template <class TValue> class SerializedPropertyListAccessor<TValue> : public SerializedPropertyAccessor<>
{
public:
    using List = std::list<TValue>;
    using SetThunk = SerializedPropertyValue::Ptr (*)(const List&);
    using GetThunk = List (*)(const SerializedPropertyValue&);
    struct Thunks
    {
        SetThunk Set;
        GetThunk Get;
    };

    const SerializedValueType& ValueType() const override { return SerializedValueType::Of<TValue>(); }

    static const Thunks& Conversions()
    {
        // One pair serves all list accessors with the same element type. A throwing Choose leaves
        // nothing cached, so each later call reports the error again.
        static const Thunks s_thunks = Choose();
        return s_thunks;
    }

protected:
    explicit SerializedPropertyListAccessor(std::string propertyName)
        : SerializedPropertyAccessor<>(ChooseKind(), std::move(propertyName))
    {
    }

private:
    using V = SerializedPropertyValue;

    static SerializedPropertyType ChooseKind()
    {
        // Must run before the kind is returned, so that an element type without a conversion stops
        // construction.
        Conversions();
        return SerializePropertyTypeExtensions::GetSerializedPropertyType<List>();
    }

    static Thunks Choose()
    {
        using P = SerializedPropertyType;
        constexpr P kind = SerializePropertyTypeExtensions::KindOf<TValue>().Kind;
        SerializePropertyTypeExtensions::GetSerializedPropertyType<TValue>();
        // Class is the one kind handled here; a list of assets, which an array accessor would
        // accept, ends in the not-supported error.
        if constexpr (kind == P::Class)
            return {[](const List& list)
                    {
                        std::list<V::ObjectPtr> objects;
                        for (const auto& element : list)
                        {
                            // With {null, a, b} the held list is {a, b}, so a is found at index 0
                            // instead of 1.
                            if (element)
                                objects.push_back(element);
                        }
                        return V::SetClassList(objects);
                    },
                    [](const V& value)
                    {
                        List list;
                        for (const auto& object : V::GetClassList(value))
                        {
                            // An object of a class other than the element's is passed over in
                            // silence, so applying {a, x, b} with x of a foreign class writes {a,
                            // b}.
                            if (auto typed =
                                    std::dynamic_pointer_cast<typename PointerTraits<TValue>::Class>(object))
                                list.push_back(std::move(typed));
                        }
                        return list;
                    }};
        else
            ThrowNotSupported(SerializedTypeName<TValue>(), "SerializedPropertyListAccessor", "");
    }
};

// The accessor of a list member of TObject (a std::list of TValue).
template <class TObject, class TValue>
class SerializedPropertyListAccessor<TObject, TValue> : public SerializedPropertyListAccessor<TValue>
{
    using Base = SerializedPropertyListAccessor<TValue>;

public:
    // Base gets a copy of the name, since the same string is used once more to bind _member.
    explicit SerializedPropertyListAccessor(std::string memberPropertyName)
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
        // Get builds a new list that replaces the member's contents as a whole; elements are not
        // merged with those already there. Its pointers share ownership of the objects with the
        // held value, so no object is cloned at this step.
        _member.SetValue(target, Base::Conversions().Get(value));
    }

private:
    // Bound to the list as a whole, whereas ValueType reports the type of one element.
    FastMember<TObject, typename Base::List> _member;
};

} // namespace Zenvar::Serialization
