/*
 * Lets tweens read and write shader properties of materials and of material property blocks, as
 * floats, colours or vectors. A caller asks one of the two utility classes for a provider; it
 * checks that the target has the property and then takes the provider from the shared cache. The
 * provider itself keeps the property's id and name but no target, so one instance serves every
 * target of its type. The target is passed in on each read or write and is checked for null there.
 */
#pragma once

#include "platform/base/Exceptions.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MaterialPropertyBlock.h"
#include "tween/ColorProvider.h"
#include "tween/FloatProvider.h"
#include "tween/ProviderCache.h"
#include "tween/ShaderPropertyIds.h"
#include "tween/Vector4Provider.h"

#include <string>

namespace Kiv::Tweening
{

namespace Detail
{
// What the providers of a material and of a property block share: the numbered
// property, and the name the graphics platform knows it by.
class ShaderProperty
{
public:
    // The name is resolved once here, so that reads and writes need no table lookup. Keeping a
    // pointer is sound because the table hands out references that stay in place as it grows, and
    // an unknown id gets a static string.
    explicit ShaderProperty(int propertyId)
        : _propertyId(propertyId), _name(&ShaderPropertyIds::NameOf(propertyId))
    {
    }
    int PropertyId() const { return _propertyId; }
    const std::string& Name() const { return *_name; }

private:
    int _propertyId;
    // Not owned: it points into the table of ShaderPropertyIds, or to that table's static empty
    // name.
    const std::string* _name;
};

// Turns the target pointer into a reference for the accessors below, so the null test sits in one
// place. ThrowNullTarget has to leave by an exception, since the next step dereferences the
// pointer.
template <class TTarget> TTarget& Checked(TTarget* target)
{
    if (target == nullptr)
        ThrowNullTarget();
    return *target;
}
} // namespace Detail

using Zenvar::Engine::Material;
using Zenvar::Engine::MaterialPropertyBlock;

// Reads straight from the material with no default for a missing property; MaterialProviderUtils
// makes that check before it hands the provider out.
class MaterialFloatProvider final : public FloatProvider<Material>, public Detail::ShaderProperty
{
public:
    MaterialFloatProvider(ProviderKey, int propertyId) : ShaderProperty(propertyId) {}
    using FloatProvider<Material>::GetValue;
    using FloatProvider<Material>::SetValue;
    float GetValue(Material* target) const override { return Detail::Checked(target).GetFloat(Name()); }
    void SetValue(Material* target, float value) const override
    {
        Detail::Checked(target).SetFloat(Name(), value);
    }
};

class MaterialColorProvider final : public ColorProvider<Material>, public Detail::ShaderProperty
{
public:
    MaterialColorProvider(ProviderKey, int propertyId) : ShaderProperty(propertyId) {}
    using ColorProvider<Material>::GetValue;
    using ColorProvider<Material>::SetValue;
    Zenvar::Engine::Color GetValue(Material* target) const override
    {
        return Detail::Checked(target).GetColor(Name());
    }
    void SetValue(Material* target, Zenvar::Engine::Color value) const override
    {
        Detail::Checked(target).SetColor(Name(), value);
    }
};

class MaterialVectorProvider final : public Vector4Provider<Material>, public Detail::ShaderProperty
{
public:
    MaterialVectorProvider(ProviderKey, int propertyId) : ShaderProperty(propertyId) {}
    using Vector4Provider<Material>::GetValue;
    using Vector4Provider<Material>::SetValue;
    Zenvar::Engine::Vector4 GetValue(Material* target) const override
    {
        return Detail::Checked(target).GetVector(Name());
    }
    void SetValue(Material* target, Zenvar::Engine::Vector4 value) const override
    {
        Detail::Checked(target).SetVector(Name(), value);
    }
};

class MaterialPropertyBlockFloatProvider final : public FloatProvider<MaterialPropertyBlock>,
                                                 public Detail::ShaderProperty
{
public:
    MaterialPropertyBlockFloatProvider(ProviderKey, int propertyId) : ShaderProperty(propertyId) {}
    using FloatProvider<MaterialPropertyBlock>::GetValue;
    using FloatProvider<MaterialPropertyBlock>::SetValue;
    float GetValue(MaterialPropertyBlock* target) const override
    {
        // A block may hold no value under this name, for instance after it was cleared while a
        // tween runs; the read then gives 0 instead of failing.
        return Detail::Checked(target).GetFloat(Name()).value_or(0.0f);
    }
    void SetValue(MaterialPropertyBlock* target, float value) const override
    {
        Detail::Checked(target).SetFloat(Name(), value);
    }
};

class MaterialPropertyBlockColorProvider final : public ColorProvider<MaterialPropertyBlock>,
                                                 public Detail::ShaderProperty
{
public:
    MaterialPropertyBlockColorProvider(ProviderKey, int propertyId) : ShaderProperty(propertyId) {}
    using ColorProvider<MaterialPropertyBlock>::GetValue;
    using ColorProvider<MaterialPropertyBlock>::SetValue;
    Zenvar::Engine::Color GetValue(MaterialPropertyBlock* target) const override
    {
        // The colour is read through the block's vector accessor, with x, y, z and w taken as r,
        // g, b and a. A property that is not set gives the components of a default Vector4.
        auto v = Detail::Checked(target).GetVector(Name()).value_or(Zenvar::Engine::Vector4{});
        return {v.x, v.y, v.z, v.w};
    }
    void SetValue(MaterialPropertyBlock* target, Zenvar::Engine::Color value) const override
    {
        Detail::Checked(target).SetColor(Name(), value);
    }
};

class MaterialPropertyBlockVectorProvider final : public Vector4Provider<MaterialPropertyBlock>,
                                                  public Detail::ShaderProperty
{
public:
    MaterialPropertyBlockVectorProvider(ProviderKey, int propertyId) : ShaderProperty(propertyId) {}
    using Vector4Provider<MaterialPropertyBlock>::GetValue;
    using Vector4Provider<MaterialPropertyBlock>::SetValue;
    Zenvar::Engine::Vector4 GetValue(MaterialPropertyBlock* target) const override
    {
        // A property that is not set reads as a default Vector4, in line with the float and colour
        // providers of blocks.
        return Detail::Checked(target).GetVector(Name()).value_or(Zenvar::Engine::Vector4{});
    }
    void SetValue(MaterialPropertyBlock* target, Zenvar::Engine::Vector4 value) const override
    {
        Detail::Checked(target).SetVector(Name(), value);
    }
};

// The cached provider of a numbered property, once the target is seen to have it.
class MaterialProviderUtils
{
public:
    template <class TProvider> static const TProvider* GetProvider(const Material& target, int propertyId)
    {
        // Checked on every call, even when the provider is already cached: the cache is keyed by
        // property id alone, so an entry made for one material says nothing about another.
        if (!target.HasProperty(ShaderPropertyIds::NameOf(propertyId)))
            throw Zenvar::InvalidOperationException("Specified material proerty does not exist");
        // The cache keeps ownership, so callers must not delete the pointer. TProvider is part of
        // the cache's type: the same id asked for as a float and as a colour gives two providers.
        return &ProviderCache<int, TProvider>::Get(propertyId);
    }
};

class MaterialPropertyBlockProviderUtils
{
public:
    template <class TProvider>
    static const TProvider* GetProvider(const MaterialPropertyBlock& target, int propertyId)
    {
        // Asks whether the block holds the property at this moment, so it has to be set on the
        // block before a tween on it is made.
        if (!target.Has(ShaderPropertyIds::NameOf(propertyId)))
            throw Zenvar::InvalidOperationException("Specified material proerty does not exist");
        return &ProviderCache<int, TProvider>::Get(propertyId);
    }
};

} // namespace Kiv::Tweening
