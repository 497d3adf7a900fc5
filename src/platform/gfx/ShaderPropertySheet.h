/*
 * Stores shader properties by name, one value per name, whatever its type. A setter replaces the
 * earlier value and its type; a typed getter looks the name up with Find and returns a value only
 * when the stored type matches exactly, with no conversion between types. Matrix arrays have no
 * getter of their own and are read through Find or Values.
 */
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector4.h"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Zenvar::Engine
{

class Texture;

// One shader property value. Textures are borrowed: their owner outlives the use.
using ShaderPropertyValue = std::variant<float, Vector4, Matrix4x4, std::vector<Matrix4x4>, Texture*>;

// Named shader properties: a material's, a renderer's property block, or the globals.
class ShaderPropertySheet
{
public:
    void SetFloat(const std::string& name, float value) { _values[name] = value; }
    void SetVector(const std::string& name, Vector4 value) { _values[name] = value; }
    // Kept as a Vector4 in r, g, b, a order, so GetVector reads a colour back.
    void SetColor(const std::string& name, const Color& c) { _values[name] = Vector4(c.r, c.g, c.b, c.a); }
    void SetMatrix(const std::string& name, const Matrix4x4& m) { _values[name] = m; }
    void SetMatrixArray(const std::string& name, std::vector<Matrix4x4> m) { _values[name] = std::move(m); }
    // Null is stored as an entry: Has then returns true although GetTexture returns null.
    void SetTexture(const std::string& name, Texture* t) { _values[name] = t; }

    // The pointer stays valid until the name is removed or the sheet is cleared; a later setter
    // for the name changes the value it points to.
    const ShaderPropertyValue* Find(const std::string& name) const
    {
        auto it = _values.find(name);
        return it == _values.end() ? nullptr : &it->second;
    }
    bool Has(const std::string& name) const { return _values.count(name) != 0; }
    void Remove(const std::string& name) { _values.erase(name); }
    void Clear() { _values.clear(); }
    bool IsEmpty() const { return _values.empty(); }

    std::optional<float> GetFloat(const std::string& name) const;
    std::optional<Vector4> GetVector(const std::string& name) const;
    std::optional<Matrix4x4> GetMatrix(const std::string& name) const;
    Texture* GetTexture(const std::string& name) const;

    const std::map<std::string, ShaderPropertyValue>& Values() const { return _values; }

private:
    std::map<std::string, ShaderPropertyValue> _values;
};

// After SetFloat and then SetVector on the same name, this returns nullopt: the float is gone.
inline std::optional<float> ShaderPropertySheet::GetFloat(const std::string& name) const
{
    const auto* v = Find(name);
    if (v && std::holds_alternative<float>(*v))
        return std::get<float>(*v);
    return std::nullopt;
}

inline std::optional<Vector4> ShaderPropertySheet::GetVector(const std::string& name) const
{
    const auto* v = Find(name);
    if (v && std::holds_alternative<Vector4>(*v))
        return std::get<Vector4>(*v);
    return std::nullopt;
}

inline std::optional<Matrix4x4> ShaderPropertySheet::GetMatrix(const std::string& name) const
{
    const auto* v = Find(name);
    if (v && std::holds_alternative<Matrix4x4>(*v))
        return std::get<Matrix4x4>(*v);
    return std::nullopt;
}

inline Texture* ShaderPropertySheet::GetTexture(const std::string& name) const
{
    const auto* v = Find(name);
    if (v && std::holds_alternative<Texture*>(*v))
        return std::get<Texture*>(*v);
    return nullptr;
}

} // namespace Zenvar::Engine
