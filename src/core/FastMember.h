/*
 * Binds a named member to a pair of stored callables, so that the name lookup and its checks
 * happen once, in the constructor. Bind walks the member tables from the class towards its bases,
 * and BindTo checks the entry found and stores its accessors. Failures are thrown while binding,
 * through the helpers in Detail.
 */
#pragma once

#include "core/BindingFlags.h"
#include "core/ClassInfo.h"
#include "core/MemberTable.h"
#include "platform/base/Exceptions.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Zenvar
{

// Satisfied by an inherited StaticMembers too, so a class without a table of its own is searched
// through its base's table.
template <class T>
concept HasStaticMembers = requires
{
    T::StaticMembers();
};

namespace Detail
{
[[noreturn]] void ThrowMemberNotFound(const std::string& typeName, std::string_view memberName);
[[noreturn]] void ThrowAccessorMissing(bool getter, const std::string& memberName);
[[noreturn]] void ThrowMemberTypeMismatch(const std::string& typeName, const MemberInfo& member,
                                          const std::string& valueTypeName);
} // namespace Detail

// A getter and a setter bound once to the instance member `memberName` of T (a field,
// or a property with both halves), looked for in T and then in each base class. The
// binding is by name through the classes' member tables; every later access is one
// call, with no lookup.
template <class T, class V> class FastMember
{
public:
    // Leaves both callables empty; GetValue or SetValue on such an object throws
    // std::bad_function_call.
    FastMember() = default;

    FastMember(std::string_view memberName, BindingFlags bindingFlags)
    {
        if (!Bind<T>(memberName, bindingFlags))
            Detail::ThrowMemberNotFound(ClassInfo::ShortName(typeid(T)), memberName);
    }

    const std::string& Name() const { return _name; }
    bool IsField() const { return _isField; }

    V GetValue(const T& target) const { return _get(target); }
    void SetValue(T& target, V value) const { _set(target, std::move(value)); }

private:
    // Returns false only when the chain of tables ends without a match. The most derived table is
    // searched first, so its member wins over one of the same name in a base.
    template <class C> bool Bind(std::string_view memberName, BindingFlags flags)
    {
        if constexpr (HasStaticMembers<C>)
        {
            using Table = std::remove_cvref_t<decltype(C::StaticMembers())>;
            using Declaring = typename Table::Class;
            using Base = typename Table::Base;
            // The table's class may differ from C when the table is inherited, but it must be T or
            // a base of T for the casts in BindTo to be valid.
            static_assert(std::is_base_of_v<Declaring, T>, "a member table of another class");
            if (const MemberInfo* member = C::StaticMembers().Find(memberName, flags))
            {
                BindTo<Declaring>(*member);
                return true;
            }
            // A void Base marks the end of the chain and stops the recursion at compile time.
            if constexpr (!std::is_void_v<Base>)
                return Bind<Base>(memberName, flags);
        }
        return false;
    }

    template <class Declaring> void BindTo(const MemberInfo& member)
    {
        // A property needs both halves even if the caller will only read it; fields skip this
        // test.
        if (member.Kind == MemberKind::Property)
        {
            if (!member.CanRead)
                Detail::ThrowAccessorMissing(true, member.Name);
            if (!member.CanWrite)
                Detail::ThrowAccessorMissing(false, member.Name);
        }
        // The pointer form of any_cast gives null unless the stored type is exactly this one, so
        // an int member cannot be bound with V as double.
        const auto* access = std::any_cast<MemberAccess<Declaring, V>>(&member.Access);
        if (access == nullptr)
            Detail::ThrowMemberTypeMismatch(ClassInfo::ShortName(typeid(T)), member,
                                            ClassInfo::TypeName(typeid(V)));
        _name = member.Name;
        _isField = member.Kind == MemberKind::Field;
        if constexpr (std::is_same_v<Declaring, T>)
        {
            _get = access->Get;
            _set = access->Set;
        }
        else
        {
            // An accessor declared on a base takes that base, so it is wrapped in a lambda that
            // upcasts the target. The lambda holds its own copy of the accessor and does not refer
            // back to the table entry.
            _get = [get = access->Get](const T& target) -> V
            { return get(static_cast<const Declaring&>(target)); };
            _set = [set = access->Set](T& target, V value)
            { set(static_cast<Declaring&>(target), std::move(value)); };
        }
    }

    std::string _name;
    bool _isField = false;
    std::function<V(const T&)> _get;
    std::function<void(T&, V)> _set;
};

} // namespace Zenvar
