/*
 * Looks up shader inputs in two steps: a value set on the material wins, and number lookups then
 * fall back to the shader's defaults and last to zero. The fixed-function state is copied from the
 * shader, so changing it here affects this material alone.
 */
#include "platform/gfx/Material.h"

#include "platform/base/Exceptions.h"
#include "platform/gfx/Shader.h"

namespace Zenvar::Engine
{

Material::Material(Shader* shader) : _shader(shader)
{
    if (!shader)
        throw ArgumentNullException("shader");
    _state = shader->DefaultState();
    SetName(shader->Name());
}

void Material::SetShader(Shader* shader)
{
    if (!shader)
        throw ArgumentNullException("shader");
    // Property values, keywords and the material's own queue survive the switch; the
    // fixed-function state starts over, which drops earlier `SetBlend` changes.
    _shader = shader;
    _state = shader->DefaultState();
}

void Material::SetTextureScale(const std::string& name, Vector2 scale)
{
    Vector4 st = GetVector(name + "_ST");
    // Without a value set here the vector starts at scale 1 and offset 0, whatever the shader's
    // default: scale (2, 3) on a fresh material stores (2, 3, 0, 0).
    if (!_properties.Has(name + "_ST"))
        st = Vector4(1, 1, 0, 0);
    _properties.SetVector(name + "_ST", Vector4(scale.x, scale.y, st.z, st.w));
}

void Material::SetTextureOffset(const std::string& name, Vector2 offset)
{
    Vector4 st = _properties.Has(name + "_ST") ? GetVector(name + "_ST") : Vector4(1, 1, 0, 0);
    _properties.SetVector(name + "_ST", Vector4(st.x, st.y, offset.x, offset.y));
}

float Material::GetFloat(const std::string& name) const
{
    if (auto v = _properties.GetFloat(name))
        return *v;
    return _shader->Defaults().GetFloat(name).value_or(0.0f);
}

Vector4 Material::GetVector(const std::string& name) const
{
    if (auto v = _properties.GetVector(name))
        return *v;
    return _shader->Defaults().GetVector(name).value_or(Vector4());
}

Color Material::GetColor(const std::string& name) const
{
    Vector4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

Texture* Material::GetTexture(const std::string& name) const
{
    // Unlike the number getters, this one does not consult the shader's defaults.
    return _properties.GetTexture(name);
}

bool Material::HasProperty(const std::string& name) const
{
    return _properties.Has(name) || _shader->Defaults().Has(name);
}

int Material::GetRenderQueue() const
{
    return _renderQueue >= 0 ? _renderQueue : _shader->RenderQueue();
}

void Material::SetBlend(BlendMode src, BlendMode dst)
{
    _state.Blend = true;
    _state.SrcBlend = src;
    _state.DstBlend = dst;
}

} // namespace Zenvar::Engine
