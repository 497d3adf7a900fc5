/*
 * Keeps what a draw needs beside the geometry: a borrowed shader, a sheet of named values, a
 * keyword set, a queue and the render state. The setters write to the sheet without checking that
 * the shader knows the name. Drawing code reads the result through `Properties`,
 * `EnabledKeywords`, `GetRenderQueue` and `State`.
 */
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector2.h"
#include "platform/gfx/RenderState.h"
#include "platform/gfx/ShaderPropertySheet.h"

#include <set>
#include <string>
#include <vector>

namespace Zenvar::Engine
{

class Shader;
class Texture;

// A shader with its property values, keywords, render queue and fixed-function state.
// The state and queue start as the shader declares them.
class Material : public Object
{
public:
    explicit Material(Shader* shader);
    // A copy points at the same shader but has its own keywords, queue and state, so changing
    // those on one leaves the other as it was.
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    Shader* GetShader() const { return _shader; }
    void SetShader(Shader* shader);

    void SetFloat(const std::string& name, float value) { _properties.SetFloat(name, value); }
    // Integers are stored as floats and share their names with `SetFloat`; beyond 16777216 not
    // every integer keeps its exact value.
    void SetInt(const std::string& name, int value) { _properties.SetFloat(name, static_cast<float>(value)); }
    void SetColor(const std::string& name, const Color& value) { _properties.SetColor(name, value); }
    void SetVector(const std::string& name, Vector4 value) { _properties.SetVector(name, value); }
    void SetMatrix(const std::string& name, const Matrix4x4& value) { _properties.SetMatrix(name, value); }
    void SetTexture(const std::string& name, Texture* texture) { _properties.SetTexture(name, texture); }
    void SetTextureScale(const std::string& name, Vector2 scale);
    void SetTextureOffset(const std::string& name, Vector2 offset);

    // Values set on the material, else the shader's defaults, else zero.
    float GetFloat(const std::string& name) const;
    Color GetColor(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    Texture* GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    // "_Color" and "_MainTex".
    Color GetColor() const { return GetColor("_Color"); }
    void SetColor(const Color& color) { SetColor("_Color", color); }
    Texture* MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* texture) { SetTexture("_MainTex", texture); }

    // Keywords form a set: enabling one twice still takes a single disable to remove it.
    void EnableKeyword(const std::string& keyword) { _keywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { _keywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return _keywords.count(keyword) != 0; }
    const std::set<std::string>& EnabledKeywords() const { return _keywords; }

    // The material's own queue, or the shader's when it was never set (-1).
    int GetRenderQueue() const;
    void SetRenderQueue(int queue) { _renderQueue = queue; }

    const RenderState& State() const { return _state; }
    // Writes go straight to this material's copy of the state and last until `SetShader` replaces
    // it.
    RenderState& MutableState() { return _state; }
    void SetBlend(BlendMode src, BlendMode dst);
    int PassCount() const { return 1; }

    const ShaderPropertySheet& Properties() const { return _properties; }

private:
    // Not owned: the material never deletes it, and the getters use it without a null check, so
    // the shader must outlive the material.
    Shader* _shader;
    ShaderPropertySheet _properties;
    std::set<std::string> _keywords;
    // Any negative value means the shader's queue applies, so setting -1 again undoes an override.
    int _renderQueue = -1;
    RenderState _state;
};

} // namespace Zenvar::Engine
