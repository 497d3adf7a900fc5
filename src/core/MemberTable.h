#pragma once

#include "core/BindingFlags.h"

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Zenvar
{

enum class MemberKind
{
    Field,
    Property,
};

// The prepared access of one member of TClass whose value type is V. A property
// may lack either half; a field has both.
template <class TClass, class V> struct MemberAccess
{
    std::function<V(const TClass&)> Get;
    std::function<void(TClass&, V)> Set;
};

// One instance member as the member binder finds it by name.
struct MemberInfo
{
    std::string Name;
    MemberKind Kind = MemberKind::Field;
    bool IsPublic = false;
    std::type_index ValueType = typeid(void);
    bool CanRead = false;
    bool CanWrite = false;
    // The MemberAccess<TClass, V> of the declaring class.
    std::any Access;

    bool Matches(BindingFlags flags) const
    {
        if (!HasFlag(flags, BindingFlags::Instance))
            return false;
        return IsPublic ? HasFlag(flags, BindingFlags::Public) : HasFlag(flags, BindingFlags::NonPublic);
    }
};

// The instance members a class declares itself, registered once in place of
// reflection. A class makes them reachable by declaring
//
//   static const MemberTable<Self, DirectBaseWithATable>& StaticMembers();
//
// (TBase void when no base class has members); the binder then looks in the class
// and then up the chain of bases. A class that declares no table of its own is
// seen through the nearest base that does.
template <class TClass, class TBase = void> class MemberTable
{
public:
    using Class = TClass;
    using Base = TBase;

    static_assert(std::is_void_v<TBase> || std::is_base_of_v<TBase, TClass>, "the base must be a base class");

    // A field: read and written directly. Fields default to non-public.
    template <class V> MemberTable&& Field(std::string name, V TClass::*field, bool isPublic = false) &&
    {
        MemberAccess<TClass, V> access{[field](const TClass& o) -> V { return o.*field; },
                                       [field](TClass& o, V value) { o.*field = std::move(value); }};
        Add<V>(std::move(name), MemberKind::Field, isPublic, std::move(access));
        return std::move(*this);
    }

    // A property: a getter and a setter, either of which may be left out (nullptr).
    // Each is a member function or any callable on the object.
    template <class V, class G, class S>
    MemberTable&& Property(std::string name, G getter, S setter, bool isPublic = true) &&
    {
        MemberAccess<TClass, V> access;
        if constexpr (!std::is_null_pointer_v<G>)
            access.Get = [getter](const TClass& o) -> V { return std::invoke(getter, o); };
        if constexpr (!std::is_null_pointer_v<S>)
            access.Set = [setter](TClass& o, V value) { std::invoke(setter, o, std::move(value)); };
        Add<V>(std::move(name), MemberKind::Property, isPublic, std::move(access));
        return std::move(*this);
    }

    // The member of that exact name (ordinal) that the flags let through, or none.
    const MemberInfo* Find(std::string_view name, BindingFlags flags) const
    {
        for (const auto& member : _members)
        {
            if (member.Name == name && member.Matches(flags))
                return &member;
        }
        return nullptr;
    }

    const std::vector<MemberInfo>& Members() const { return _members; }

private:
    template <class V>
    void Add(std::string name, MemberKind kind, bool isPublic, MemberAccess<TClass, V> access)
    {
        MemberInfo info;
        info.Name = std::move(name);
        info.Kind = kind;
        info.IsPublic = isPublic;
        info.ValueType = typeid(V);
        info.CanRead = static_cast<bool>(access.Get);
        info.CanWrite = static_cast<bool>(access.Set);
        info.Access = std::move(access);
        _members.push_back(std::move(info));
    }

    std::vector<MemberInfo> _members;
};

} // namespace Zenvar
