#pragma once

#include "platform/engine/Object.h"
#include "platform/gfx/RenderState.h"
#include "platform/gfx/ShaderPropertySheet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Zenvar::Engine
{

class Texture;

// A GLSL ES 3.00 program read from a `.shader` file under the shader folder. The file
// holds directives (render queue, blend, depth and cull state, property defaults,
// keywords) followed by a `#vertex` and a `#fragment` section; each set of enabled
// keywords compiles its own variant on first use, with the keywords defined.
class Shader : public Object
{
public:
    // The shader of that name ("Unlit", "Sprites/Default" reads "Sprites/Default.shader"),
    // loaded once and kept until the device goes; null when there is no such file.
    static Shader* Find(const std::string& name);
    // A shader from source text, kept like a found one; fails with GraphicsException
    // when the text has no vertex or fragment section.
    static Shader* FromSource(const std::string& name, const std::string& source);
    static void SetSearchPath(std::string folder);
    static const std::string& SearchPath();

    // Global properties, read by every draw when neither the renderer nor the
    // material sets them.
    static void SetGlobalFloat(const std::string& name, float value);
    static void SetGlobalVector(const std::string& name, Vector4 value);
    static void SetGlobalColor(const std::string& name, const Color& value);
    static void SetGlobalMatrix(const std::string& name, const Matrix4x4& value);
    static void SetGlobalTexture(const std::string& name, Texture* texture);
    static float GetGlobalFloat(const std::string& name);
    static Texture* GetGlobalTexture(const std::string& name);
    static ShaderPropertySheet& Globals();

    ~Shader() override;

    int RenderQueue() const { return _renderQueue; }
    const RenderState& DefaultState() const { return _state; }
    const ShaderPropertySheet& Defaults() const { return _defaults; }
    const std::set<std::string>& Keywords() const { return _keywords; }
    bool IsSupported() const { return true; }

    // For the draw code: the compiled variant for these keywords, used as the program.
    struct Program;
    Program& Variant(const std::set<std::string>& enabledKeywords);

private:
    Shader(std::string name, const std::string& source);
    std::string _vertexSource;
    std::string _fragmentSource;
    int _renderQueue = 2000;
    RenderState _state;
    ShaderPropertySheet _defaults;
    std::set<std::string> _keywords;
    std::map<std::string, std::unique_ptr<Program>> _variants;
};

} // namespace Zenvar::Engine
