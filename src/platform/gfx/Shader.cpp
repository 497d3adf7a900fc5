/*
 * Turns shader text into linked GL programs and keeps them by name until the graphics device shuts
 * down. A lookup goes from the cache to a file, then takes the same path as source text: parse the
 * directives and sections, compile the variant with no keywords, and only then enter the cache.
 * Further variants are built on demand, keyed by the declared keywords that are enabled. The
 * cache, the global property sheet and the search path are static state, used here without
 * locking.
 */
#include "platform/gfx/Shader.h"

#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/GraphicsException.h"
#include "platform/gfx/ShaderProgram.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Zenvar::Engine
{

namespace
{

#ifdef ZENVAR_SHADERS_DIR
std::string s_searchPath = ZENVAR_SHADERS_DIR;
#else
std::string s_searchPath = "resources/shaders";
#endif

std::map<std::string, std::unique_ptr<Shader>>& Cache()
{
    static std::map<std::string, std::unique_ptr<Shader>> cache;
    return cache;
}

ShaderPropertySheet& GlobalSheet()
{
    static ShaderPropertySheet globals;
    return globals;
}

GraphicsDevice* s_hookedDevice = nullptr;

// Shaders hold GL programs and globals may point at textures: both go with the device.
void HookDevice()
{
    auto& device = GraphicsDevice::Require();
    // This runs on every lookup, so a device that is already hooked returns early and gets no
    // second hook.
    if (s_hookedDevice == &device)
        return;
    s_hookedDevice = &device;
    device.AddShutdownHook(
        []
        {
            Cache().clear();
            GlobalSheet().Clear();
            // Forgetting the device lets a later one be hooked too, even if it lands at the same
            // address.
            s_hookedDevice = nullptr;
        });
}

BlendMode ParseBlend(const std::string& s, const std::string& shader)
{
    static const std::map<std::string, BlendMode> modes = {
        {"Zero", BlendMode::Zero},         {"One", BlendMode::One},
        {"SrcColor", BlendMode::SrcColor}, {"OneMinusSrcColor", BlendMode::OneMinusSrcColor},
        {"SrcAlpha", BlendMode::SrcAlpha}, {"OneMinusSrcAlpha", BlendMode::OneMinusSrcAlpha},
        {"DstColor", BlendMode::DstColor}, {"OneMinusDstColor", BlendMode::OneMinusDstColor},
        {"DstAlpha", BlendMode::DstAlpha}, {"OneMinusDstAlpha", BlendMode::OneMinusDstAlpha},
    };
    auto it = modes.find(s);
    if (it == modes.end())
        throw GraphicsException("Shader '" + shader + "': unknown blend factor '" + s + "'");
    return it->second;
}

CompareFunction ParseCompare(const std::string& s, const std::string& shader)
{
    static const std::map<std::string, CompareFunction> functions = {
        {"Never", CompareFunction::Never},         {"Less", CompareFunction::Less},
        {"Equal", CompareFunction::Equal},         {"LEqual", CompareFunction::LessEqual},
        {"Greater", CompareFunction::Greater},     {"NotEqual", CompareFunction::NotEqual},
        {"GEqual", CompareFunction::GreaterEqual}, {"Always", CompareFunction::Always},
    };
    auto it = functions.find(s);
    if (it == functions.end())
        throw GraphicsException("Shader '" + shader + "': unknown depth test '" + s + "'");
    return it->second;
}

int ParseQueue(const std::string& s)
{
    static const std::map<std::string, int> queues = {
        {"Background", RenderQueue::Background}, {"Geometry", RenderQueue::Geometry},
        {"AlphaTest", RenderQueue::AlphaTest},   {"Transparent", RenderQueue::Transparent},
        {"Overlay", RenderQueue::Overlay},
    };
    // A word outside the table is read as a number, so "queue 2450" gives 2450; std::stoi throws
    // its own exception, not GraphicsException, when there is no number.
    auto it = queues.find(s);
    return it != queues.end() ? it->second : std::stoi(s);
}

// Returns a shader object the caller must delete. On failure it deletes the object itself after
// reading the log, so a throw leaves nothing behind.
GLuint Compile(GLenum type, const std::string& source, const std::string& name)
{
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        glDeleteShader(shader);
        throw GraphicsException("Shader '" + name + "' does not compile: " + log);
    }
    return shader;
}

} // namespace

void Shader::SetSearchPath(std::string folder)
{
    s_searchPath = std::move(folder);
}

const std::string& Shader::SearchPath()
{
    return s_searchPath;
}

Shader* Shader::Find(const std::string& name)
{
    HookDevice();
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end())
        return it->second.get();
    // Names map to files inside the shader folder only.
    std::filesystem::path relative(name + ".shader");
    if (name.empty() || relative.is_absolute())
        return nullptr;
    // Checked part by part, so "a/../b" is refused while a name such as "a..b" passes.
    for (const auto& part : relative)
        if (part == "..")
            return nullptr;
    std::ifstream file(std::filesystem::path(s_searchPath) / relative);
    // A failed open is not cached, so a later call tries the disk again.
    if (!file)
        return nullptr;
    std::stringstream text;
    text << file.rdbuf();
    return FromSource(name, text.str());
}

Shader* Shader::FromSource(const std::string& name, const std::string& source)
{
    HookDevice();
    // Materials hold their shader by address, so a name is never given a second program.
    if (Cache().count(name))
        throw InvalidOperationException("A shader named '" + name + "' already exists");
    // If parsing or compiling throws, the unique_ptr frees the shader and the name stays free for
    // another try.
    std::unique_ptr<Shader> shader(new Shader(name, source));
    // A shader that cannot compile is refused at once, not at its first draw.
    shader->Variant({});
    Shader* result = shader.get();
    Cache()[name] = std::move(shader);
    return result;
}

Shader::Shader(std::string name, const std::string& source)
{
    SetName(std::move(name));
    std::istringstream lines(source);
    std::string line;
    std::string* section = nullptr;
    while (std::getline(lines, line))
    {
        // Drops trailing blanks and the carriage return of CRLF files so markers match. For a
        // blank line find_last_not_of gives npos, and npos + 1 wraps to 0, leaving an empty
        // string.
        std::string trimmed = line.substr(0, line.find_last_not_of(" \t\r") + 1);
        if (trimmed == "#vertex")
        {
            section = &_vertexSource;
            continue;
        }
        if (trimmed == "#fragment")
        {
            section = &_fragmentSource;
            continue;
        }
        if (section)
        {
            *section += line + "\n";
            continue;
        }
        std::istringstream words(trimmed);
        std::string pragma, key;
        words >> pragma >> key;
        if (pragma != "#pragma")
            continue;
        if (key == "queue")
        {
            std::string q;
            words >> q;
            _renderQueue = ParseQueue(q);
        }
        else if (key == "blend")
        {
            std::string src, dst;
            words >> src >> dst;
            // "off" needs no second word and leaves the factors as they were.
            if (src == "off")
                _state.Blend = false;
            else
            {
                _state.Blend = true;
                _state.SrcBlend = ParseBlend(src, Name());
                _state.DstBlend = ParseBlend(dst, Name());
            }
        }
        else if (key == "zwrite")
        {
            std::string v;
            words >> v;
            _state.ZWrite = v != "off";
        }
        else if (key == "ztest")
        {
            std::string v;
            words >> v;
            _state.ZTest = ParseCompare(v, Name());
        }
        else if (key == "cull")
        {
            std::string v;
            words >> v;
            _state.Cull = v == "off" ? CullMode::Off : v == "front" ? CullMode::Front : CullMode::Back;
        }
        else if (key == "property")
        {
            std::string prop;
            words >> prop;
            std::vector<float> values;
            float v;
            while (words >> v)
                values.push_back(v);
            // The number of values picks the type: "property p 0.5" stores a float, while
            // "property p 1 0.5" is padded to the vector (1, 0.5, 0, 0). More than four are cut to
            // four, and none stores nothing.
            if (values.size() == 1)
                _defaults.SetFloat(prop, values[0]);
            else if (!values.empty())
            {
                values.resize(4, 0.0f);
                _defaults.SetVector(prop, Vector4(values[0], values[1], values[2], values[3]));
            }
        }
        else if (key == "keywords")
        {
            std::string k;
            while (words >> k)
                _keywords.insert(k);
        }
    }
    if (_vertexSource.empty() || _fragmentSource.empty())
        throw GraphicsException("Shader '" + Name() + "' needs a #vertex and a #fragment section");
}

Shader::~Shader()
{
    // Without a current device the GL calls and the count are skipped; otherwise each deletion
    // undoes the TrackNames(1) made in Variant.
    auto* device = GraphicsDevice::Current();
    for (auto& [key, program] : _variants)
        if (device && program->program)
        {
            glDeleteProgram(program->program);
            device->TrackNames(-1);
        }
}

Shader::Program& Shader::Variant(const std::set<std::string>& enabledKeywords)
{
    std::string key;
    std::string defines;
    // The set is ordered, so equal sets give equal keys: with A and B declared, enabling B, A and
    // C gives "A;B;". Undeclared keywords are dropped and so cause no extra compile.
    for (const auto& k : enabledKeywords)
        if (_keywords.count(k))
        {
            key += k + ";";
            defines += "#define " + k + " 1\n";
        }
    if (auto it = _variants.find(key); it != _variants.end())
        return *it->second;

    // GLSL ES wants the version directive first, so the preamble and defines go ahead of the
    // section text, which cannot carry its own.
    const std::string preamble = "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                 "precision mediump sampler3D;\nprecision mediump sampler2DArray;\n" +
                                 defines;
    GLuint vs = Compile(GL_VERTEX_SHADER, preamble + _vertexSource, Name());
    GLuint fs = 0;
    try
    {
        fs = Compile(GL_FRAGMENT_SHADER, preamble + _fragmentSource, Name());
    }
    catch (...)
    {
        // Compile cleans up only its own shader, so the vertex shader is deleted here before the
        // error goes on.
        glDeleteShader(vs);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    static const char* attributes[] = {"a_Position", "a_Normal", "a_Color",       "a_UV0",        "a_UV1",
                                       "a_UV2",      "a_UV3",    "a_BoneIndices", "a_BoneWeights"};
    // Bound locations take effect at link time, so this comes before glLinkProgram. Array order is
    // the location: a_Position is 0 and a_BoneWeights 8, and vertex setup must use the same
    // numbers.
    for (GLuint i = 0; i < 9; ++i)
        glBindAttribLocation(program, i, attributes[i]);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go with the program, so this covers both a
    // good and a failed link.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        glDeleteProgram(program);
        throw GraphicsException("Shader '" + Name() + "' does not link: " + log);
    }
    GraphicsDevice::Require().TrackNames(1);

    auto result = std::make_unique<Program>();
    result->program = program;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i)
    {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        std::string uniformName(name, static_cast<size_t>(length));
        // GL reports an array as "name[0]"; the suffix is cut so that lookups use the plain name,
        // while the location query below still uses the reported one.
        if (auto bracket = uniformName.find('['); bracket != std::string::npos)
            uniformName.resize(bracket);
        GLint location = glGetUniformLocation(program, name);
        // Uniforms inside a uniform block are active but have no location.
        if (location < 0)
            continue;
        bool sampler = type == GL_SAMPLER_2D || type == GL_SAMPLER_3D || type == GL_SAMPLER_2D_ARRAY ||
                       type == GL_SAMPLER_2D_SHADOW;
        // Samplers are numbered in the order they are reported: sampler, float, sampler gives
        // units 0, -1 and 1.
        result->uniforms.push_back({uniformName, location, type, size, sampler ? unit++ : -1});
    }
    // Stored only once complete, so a variant that failed is tried again on the next call. The
    // Program sits behind a unique_ptr and keeps its address as more variants are added.
    auto& stored = _variants[key];
    stored = std::move(result);
    return *stored;
}

void Shader::SetGlobalFloat(const std::string& name, float value)
{
    GlobalSheet().SetFloat(name, value);
}

void Shader::SetGlobalVector(const std::string& name, Vector4 value)
{
    GlobalSheet().SetVector(name, value);
}

void Shader::SetGlobalColor(const std::string& name, const Color& value)
{
    GlobalSheet().SetColor(name, value);
}

void Shader::SetGlobalMatrix(const std::string& name, const Matrix4x4& value)
{
    GlobalSheet().SetMatrix(name, value);
}

void Shader::SetGlobalTexture(const std::string& name, Texture* texture)
{
    GlobalSheet().SetTexture(name, texture);
}

float Shader::GetGlobalFloat(const std::string& name)
{
    // A missing name and one holding another type both read as 0.
    return GlobalSheet().GetFloat(name).value_or(0.0f);
}

Texture* Shader::GetGlobalTexture(const std::string& name)
{
    return GlobalSheet().GetTexture(name);
}

ShaderPropertySheet& Shader::Globals()
{
    return GlobalSheet();
}

} // namespace Zenvar::Engine
