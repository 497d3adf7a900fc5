/*
 * Lets a tween animate a field or property that is given by name. Get finds or makes the provider
 * for a name; making it resolves the member, and GetValue and SetValue then go through that
 * resolved member. The template base supplies the value type and the mixing rule, so this class
 * adds just the access to the member. The aliases at the end pair it with the base of each value
 * kind.
 */
#pragma once

#include "core/BindingFlags.h"
#include "core/FastMember.h"
#include "tween/ColorProvider.h"
#include "tween/DoubleProvider.h"
#include "tween/FloatProvider.h"
#include "tween/IntProvider.h"
#include "tween/LongProvider.h"
#include "tween/ProviderCache.h"
#include "tween/QuaternionProvider.h"
#include "tween/StyleProviders.h"
#include "tween/UIntProvider.h"
#include "tween/ULongProvider.h"
#include "tween/Vector2Provider.h"
#include "tween/Vector3Provider.h"
#include "tween/Vector4Provider.h"

#include <string>
#include <string_view>

namespace Kiv::Tweening
{

// A typed provider that reads and writes one named field or property of its target
// type. The member is looked up once, when the provider is made; every step then
// calls its accessors directly. One provider per member name and target type,
// shared through the provider cache.
template <class TBase> class MemberProvider final : public TBase
{
public:
    using TTarget = typename TBase::TargetType;
    using V = typename TBase::ValueType;

    // Instance members, public and non-public.
    static constexpr Zenvar::BindingFlags MemberFlags =
        Zenvar::BindingFlags::Instance | Zenvar::BindingFlags::Public | Zenvar::BindingFlags::NonPublic;

    // Fails with the member lookup's error when the target type has no such member.
    static const MemberProvider* Get(std::string_view memberName)
    {
        // A name seen before is found without building a string from the view; a new one is copied
        // into the cache, so the caller's text need not outlive the call. The cache is separate
        // for each MemberProvider type, so equal names on two target types do not clash.
        return &ProviderCache<std::string, MemberProvider>::Get(memberName);
    }

    // The lookup runs in this initializer, so a constructed provider has its member resolved and
    // the accessors need not test for it.
    MemberProvider(ProviderKey, const std::string& memberName) : _member(memberName, MemberFlags) {}

    // Typed shorthands for GetValue and SetValue, with the same null check. This overload takes a
    // target, whereas the static Get takes a member name.
    V Get(TTarget* target) const { return GetValue(target); }
    void Set(TTarget* target, V value) const { SetValue(target, value); }

    using TBase::GetValue;
    using TBase::SetValue;

    V GetValue(TTarget* target) const override
    {
        // The member is read through a reference, so null must be refused first; ThrowNullTarget
        // may not return.
        if (target == nullptr)
            Detail::ThrowNullTarget();
        return _member.GetValue(*target);
    }

    void SetValue(TTarget* target, V value) const override
    {
        if (target == nullptr)
            Detail::ThrowNullTarget();
        _member.SetValue(*target, value);
    }

private:
    // Set at construction and used from const methods, which lets all tweens on this member share
    // one provider.
    Zenvar::FastMember<TTarget, V> _member;
};

// The base chosen here fixes V, and with it the type the member is accessed as:
// FloatMemberProvider uses float, LongMemberProvider int64_t.
template <class TTarget> using FloatMemberProvider = MemberProvider<FloatProvider<TTarget>>;
template <class TTarget> using DoubleMemberProvider = MemberProvider<DoubleProvider<TTarget>>;
template <class TTarget> using IntMemberProvider = MemberProvider<IntProvider<TTarget>>;
template <class TTarget> using LongMemberProvider = MemberProvider<LongProvider<TTarget>>;
template <class TTarget> using UIntMemberProvider = MemberProvider<UIntProvider<TTarget>>;
template <class TTarget> using ULongMemberProvider = MemberProvider<ULongProvider<TTarget>>;
template <class TTarget> using Vector2MemberProvider = MemberProvider<Vector2Provider<TTarget>>;
template <class TTarget> using Vector3MemberProvider = MemberProvider<Vector3Provider<TTarget>>;
template <class TTarget> using Vector4MemberProvider = MemberProvider<Vector4Provider<TTarget>>;
template <class TTarget> using QuaternionMemberProvider = MemberProvider<QuaternionProvider<TTarget>>;
template <class TTarget> using ColorMemberProvider = MemberProvider<ColorProvider<TTarget>>;
// For these V is a style struct, a value together with its keyword, and not the bare number or
// colour.
template <class TTarget> using StyleFloatMemberProvider = MemberProvider<StyleFloatProvider<TTarget>>;
template <class TTarget> using StyleLengthMemberProvider = MemberProvider<StyleLengthProvider<TTarget>>;
template <class TTarget> using StyleColorMemberProvider = MemberProvider<StyleColorProvider<TTarget>>;
template <class TTarget> using StyleRotateMemberProvider = MemberProvider<StyleRotateProvider<TTarget>>;
template <class TTarget> using StyleScaleMemberProvider = MemberProvider<StyleScaleProvider<TTarget>>;
template <class TTarget> using StyleTranslateMemberProvider = MemberProvider<StyleTranslateProvider<TTarget>>;

} // namespace Kiv::Tweening
