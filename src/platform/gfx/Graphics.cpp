/*
 * Draws meshes immediately with GL ES and keeps the state those draws share: the current view and
 * projection, a stack of saved pairs, the named temporaries and a draw counter. DrawMeshNow,
 * DrawFullScreenTriangle and, through the latter, Blit all end in Draw, which picks the shader
 * variant, applies the render state, fills the program's uniforms by name and issues the indexed
 * draw. Output goes to the active render texture, or to the device's screen when none is active.
 * Helper objects are made on first use and need a device by then.
 */
#include "platform/gfx/Graphics.h"

#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/GraphicsException.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MaterialPropertyBlock.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/ShaderProgram.h"
#include "platform/gfx/Texture2D.h"

#include <map>
#include <memory>
#include <vector>

namespace Zenvar::Engine
{

namespace
{

struct Matrices
{
    Matrix4x4 view = Matrix4x4::Identity();
    Matrix4x4 projection = Matrix4x4::Identity();
};

// Objects the draw code makes for itself, freed with the device.
struct DeviceObjects
{
    std::unique_ptr<Texture2D> white;
    std::unique_ptr<Mesh> fullScreen;
    std::unique_ptr<Material> blit;
};

Matrices s_matrices;
std::vector<Matrices> s_stack;
// The pointers are borrowed: erasing an entry forgets the name but does not free the texture.
std::map<std::string, RenderTexture*> s_named;
std::unique_ptr<DeviceObjects> s_objects;
int s_drawCalls = 0;

// Makes the holder on first use and registers its release at the same moment, so each holder gets
// exactly one hook. The hook runs while the GL context still exists, which deleting GL objects
// needs. Afterwards s_objects is null again, so a later device gets a fresh holder and its own
// hook.
DeviceObjects& Objects()
{
    if (!s_objects)
    {
        // Comes before the allocation: with no device, or on the wrong thread, it throws and
        // s_objects stays null, so the next call tries again.
        auto& device = GraphicsDevice::Require();
        s_objects = std::make_unique<DeviceObjects>();
        device.AddShutdownHook(
            []
            {
                s_objects.reset();
                s_named.clear();
            });
    }
    return *s_objects;
}

GLenum ToGl(BlendMode mode)
{
    switch (mode)
    {
    case BlendMode::Zero:
        return GL_ZERO;
    case BlendMode::One:
        return GL_ONE;
    case BlendMode::SrcColor:
        return GL_SRC_COLOR;
    case BlendMode::OneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendMode::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendMode::OneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendMode::DstColor:
        return GL_DST_COLOR;
    case BlendMode::OneMinusDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendMode::DstAlpha:
        return GL_DST_ALPHA;
    case BlendMode::OneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value outside the enum, since each listed mode returns above.
    return GL_ONE;
}

GLenum ToGl(CompareFunction f)
{
    switch (f)
    {
    case CompareFunction::Never:
        return GL_NEVER;
    case CompareFunction::Less:
        return GL_LESS;
    case CompareFunction::Equal:
        return GL_EQUAL;
    case CompareFunction::LessEqual:
        return GL_LEQUAL;
    case CompareFunction::Greater:
        return GL_GREATER;
    case CompareFunction::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunction::GreaterEqual:
        return GL_GEQUAL;
    case CompareFunction::Always:
        return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

// Sets blending, depth and culling in full for each draw, because GL keeps its state between calls
// and a draw would otherwise inherit the settings of the one before.
void ApplyState(const RenderState& state)
{
    if (state.Blend)
    {
        glEnable(GL_BLEND);
        glBlendFunc(ToGl(state.SrcBlend), ToGl(state.DstBlend));
    }
    else
    {
        glDisable(GL_BLEND);
    }
    // Stays enabled even for a ZTest of Always: GL writes no depth while the test is disabled, so
    // switching it off would also defeat ZWrite.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(ToGl(state.ZTest));
    glDepthMask(state.ZWrite ? GL_TRUE : GL_FALSE);
    if (state.Cull == CullMode::Off)
        glDisable(GL_CULL_FACE);
    else
    {
        glEnable(GL_CULL_FACE);
        glCullFace(state.Cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
}

// GL wants matrices column after column.
void ColumnMajor(const Matrix4x4& m, float* out)
{
    // Entry (r, c) lands at c * 4 + r, so the x translation at (0, 3) goes to out[12].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = m(r, c);
}

RenderTexture& CurrentTarget()
{
    RenderTexture* active = RenderTexture::Active();
    return active ? *active : GraphicsDevice::Require().Screen();
}

// Searches from the most specific source to the least: the draw's block, the material, the
// globals, then the shader's defaults. The first hit wins whatever type it holds, and null means
// that no source knows the name. The result points into the source's own storage, so use it before
// those properties change.
const ShaderPropertyValue* Lookup(const std::string& name, const MaterialPropertyBlock* block,
                                  const Material& material)
{
    if (block)
        if (const auto* v = block->Find(name))
            return v;
    if (const auto* v = material.Properties().Find(name))
        return v;
    if (const auto* v = Shader::Globals().Find(name))
        return v;
    return material.GetShader()->Defaults().Find(name);
}

// Applies the same precedence, but a winning entry that is not a live texture gives null; the
// search does not go on to the next source.
Texture* LookupTexture(const std::string& name, const MaterialPropertyBlock* block, const Material& material)
{
    const auto* v = Lookup(name, block, material);
    if (v && std::holds_alternative<Texture*>(*v) && Texture::IsAlive(std::get<Texture*>(*v)))
        return std::get<Texture*>(*v);
    return nullptr;
}

// Converts a property to the type the shader declared, so a missing or mismatched value still
// gives the uniform a definite value instead of what an earlier draw left in the program. The
// program must already be in use, since glUniform calls act on the current one.
void SetUniform(const Shader::Program::Uniform& u, const ShaderPropertyValue* value)
{
    float m[16];
    switch (u.type)
    {
    case GL_FLOAT:
    case GL_INT:
    case GL_BOOL:
    {
        float f = 0;
        if (value && std::holds_alternative<float>(*value))
            f = std::get<float>(*value);
        else if (value && std::holds_alternative<Vector4>(*value))
            f = std::get<Vector4>(*value).x;
        // Integer and boolean uniforms take the float truncated towards zero, so 2.7 arrives as 2.
        if (u.type == GL_FLOAT)
            glUniform1f(u.location, f);
        else
            glUniform1i(u.location, static_cast<GLint>(f));
        break;
    }
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3:
    case GL_FLOAT_VEC4:
    {
        Vector4 v;
        if (value && std::holds_alternative<Vector4>(*value))
            v = std::get<Vector4>(*value);
        else if (value && std::holds_alternative<float>(*value))
            v = Vector4(std::get<float>(*value), 0, 0, 0);
        if (u.type == GL_FLOAT_VEC2)
            glUniform2f(u.location, v.x, v.y);
        else if (u.type == GL_FLOAT_VEC3)
            glUniform3f(u.location, v.x, v.y, v.z);
        else
            glUniform4f(u.location, v.x, v.y, v.z, v.w);
        break;
    }
    case GL_FLOAT_MAT4:
        if (value && std::holds_alternative<Matrix4x4>(*value))
        {
            ColumnMajor(std::get<Matrix4x4>(*value), m);
            glUniformMatrix4fv(u.location, 1, GL_FALSE, m);
        }
        else if (value && std::holds_alternative<std::vector<Matrix4x4>>(*value))
        {
            const auto& list = std::get<std::vector<Matrix4x4>>(*value);
            // The upload is capped at the array size the shader declares: 60 matrices for an array
            // of 32 send 32 * 16 = 512 floats. A shorter list leaves the remaining elements as
            // they were.
            std::vector<float> all(
                static_cast<size_t>(std::min<GLint>(u.size, static_cast<GLint>(list.size()))) * 16);
            for (size_t i = 0; i * 16 < all.size(); ++i)
                ColumnMajor(list[i], all.data() + i * 16);
            if (!all.empty())
                glUniformMatrix4fv(u.location, static_cast<GLsizei>(all.size() / 16), GL_FALSE, all.data());
        }
        else
        {
            // Without a matrix value the uniform becomes the identity, so a multiplication by it
            // changes nothing.
            ColumnMajor(Matrix4x4::Identity(), m);
            glUniformMatrix4fv(u.location, 1, GL_FALSE, m);
        }
        break;
    default:
        break;
    }
}

void BindTexture(const Shader::Program::Uniform& u, Texture* texture)
{
    // The unit must be selected first, because glBindTexture acts on the active unit. The sampler
    // uniform is then given the unit's index, not the texture's name.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
    glUniform1i(u.location, u.unit);
    if (auto* rt = dynamic_cast<RenderTexture*>(texture))
        rt->FramebufferName(); // makes its GL objects on first use
    if (!texture || texture->IsDisposed() || texture->NativeHandle() == 0)
    {
        // An unset 2D texture samples as white, so a shader that multiplies by it keeps its other
        // colours. The other sampler types have no such fallback and get texture 0.
        if (u.type == GL_SAMPLER_2D)
            glBindTexture(GL_TEXTURE_2D, Graphics::WhiteTexture().NativeHandle());
        else
            glBindTexture(u.type == GL_SAMPLER_3D ? GL_TEXTURE_3D : GL_TEXTURE_2D_ARRAY, 0);
        return;
    }
    glBindTexture(texture->NativeTarget(), texture->NativeHandle());
}

// Common end of the drawing methods. The render state comes as a separate argument so that a
// caller can override parts of the material's state without touching the material. View and
// projection are parameters too, which lets full-screen draws ignore the current matrices.
void Draw(Mesh& mesh, const Matrix4x4& model, const Matrix4x4& view, const Matrix4x4& projection,
          Material& material, int subMeshIndex, const MaterialPropertyBlock* block, const RenderState& state)
{
    Shader* shader = material.GetShader();
    Shader::Program& program = shader->Variant(material.EnabledKeywords());
    RenderTexture& target = CurrentTarget();
    target.FramebufferName();
    glUseProgram(program.program);
    ApplyState(state);

    const Matrix4x4 vp = GfxMath::Multiply(projection, view);
    // Walks the uniforms the program really has, so costly values such as the inverse are computed
    // only for shaders that read them. Built-in names are tested before the property lookup, so a
    // material cannot override them.
    for (const auto& u : program.uniforms)
    {
        const std::string& n = u.name;
        // A unit of 0 or more marks a sampler, which takes a texture instead of a value.
        if (u.unit >= 0)
        {
            BindTexture(u, LookupTexture(n, block, material));
            continue;
        }
        // Holds a computed value for this iteration only. The pointer into it is used by
        // SetUniform before the loop moves on.
        ShaderPropertyValue builtin;
        const ShaderPropertyValue* value = nullptr;
        if (n == "_ObjectToWorld")
            value = &(builtin = model);
        else if (n == "_WorldToObject")
            value = &(builtin = GfxMath::Inverse(model));
        else if (n == "_MatrixV")
            value = &(builtin = view);
        else if (n == "_MatrixP")
            value = &(builtin = projection);
        else if (n == "_MatrixVP")
            value = &(builtin = vp);
        else if (n == "_MatrixMVP")
            value = &(builtin = GfxMath::Multiply(vp, model));
        else if (n == "_ScreenParams")
            value =
                &(builtin = Vector4(static_cast<float>(target.Width()), static_cast<float>(target.Height()),
                                    1.0f + 1.0f / target.Width(), 1.0f + 1.0f / target.Height()));
        else if (n.size() > 11 && n.ends_with("_TexelSize"))
        {
            // Dropping the 10 characters of the suffix leaves the texture's name:
            // "_MainTex_TexelSize" looks up "_MainTex". A 256 by 128 texture gives (1/256, 1/128,
            // 256, 128), and a missing one counts as 1 by 1.
            Texture* t = LookupTexture(n.substr(0, n.size() - 10), block, material);
            float w = t ? static_cast<float>(t->Width()) : 1.0f,
                  h = t ? static_cast<float>(t->Height()) : 1.0f;
            value = &(builtin = Vector4(1.0f / w, 1.0f / h, w, h));
        }
        else
        {
            value = Lookup(n, block, material);
            // With no tiling and offset set, a scale of 1 and an offset of 0 leave the texture
            // coordinates unchanged.
            if (!value && n.ends_with("_ST"))
                value = &(builtin = Vector4(1, 1, 0, 0));
        }
        SetUniform(u, value);
    }

    mesh.BindForDraw();
    Mesh::SubMeshRange range = mesh.Range(subMeshIndex);
    if (range.count > 0)
    {
        // GL wants the start as a byte offset into the bound index buffer, passed as a pointer:
        // index 6 is byte 12 with 16-bit indices and byte 24 with 32-bit ones.
        size_t indexSize = mesh.GetIndexFormat() == IndexFormat::UInt16 ? 2 : 4;
        glDrawElements(range.topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES, range.count,
                       mesh.NativeIndexType(), reinterpret_cast<const void*>(range.start * indexSize));
        ++s_drawCalls;
    }
    // The index buffer binding belongs to the vertex array, so leaving the mesh's array bound
    // would let a later index buffer bind change the mesh.
    glBindVertexArray(0);
    Gl::Check("Graphics.Draw");
}

// One oversized triangle instead of a quad, so there is no diagonal seam. Its long edge passes
// through the clip corner (1, 1), and since u runs from 0 to 2 while x runs from -1 to 3, u is 1
// at x = 1.
Mesh& FullScreenMesh()
{
    auto& objects = Objects();
    if (!objects.fullScreen)
    {
        objects.fullScreen = std::make_unique<Mesh>();
        Vector3 v[] = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
        Vector2 uv[] = {{0, 0}, {2, 0}, {0, 2}};
        int tri[] = {0, 1, 2};
        objects.fullScreen->SetVertices(v);
        objects.fullScreen->SetUVs(0, uv);
        objects.fullScreen->SetTriangles(tri);
    }
    return *objects.fullScreen;
}

} // namespace

void Graphics::SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection)
{
    s_matrices.view = view;
    s_matrices.projection = projection;
}

const Matrix4x4& Graphics::View()
{
    return s_matrices.view;
}

const Matrix4x4& Graphics::Projection()
{
    return s_matrices.projection;
}

void Graphics::LoadPixelMatrix(float width, float height)
{
    s_matrices.view = Matrix4x4::Identity();
    s_matrices.projection = GfxMath::Ortho(0, width, 0, height, -1, 100);
}

// Saves a copy of the current pair and leaves it in force. Each push needs a matching PopMatrix,
// which throws when nothing is saved.
void Graphics::PushMatrix()
{
    s_stack.push_back(s_matrices);
}

void Graphics::PopMatrix()
{
    if (s_stack.empty())
        throw InvalidOperationException("Matrix stack is empty");
    s_matrices = s_stack.back();
    s_stack.pop_back();
}

void Graphics::SetRenderTarget(RenderTexture* target)
{
    RenderTexture::SetActive(target);
}

void Graphics::Clear(bool clearDepth, bool clearColor, const Color& color, float depth)
{
    CurrentTarget().FramebufferName();
    GLbitfield mask = 0;
    if (clearColor)
    {
        glClearColor(color.r, color.g, color.b, color.a);
        // glClear obeys the write masks. The depth mask below matters most: a previous draw with
        // ZWrite off would otherwise leave the depth buffer uncleared.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
    {
        glClearDepthf(depth);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
}

void Graphics::DrawMeshNow(Mesh& mesh, const Matrix4x4& matrix, Material& material, int subMeshIndex,
                           const MaterialPropertyBlock* properties)
{
    Draw(mesh, matrix, s_matrices.view, s_matrices.projection, material, subMeshIndex, properties,
         material.State());
}

void Graphics::DrawFullScreenTriangle(Material& material, const MaterialPropertyBlock* properties)
{
    // A copy, so the overrides apply to this draw alone. The triangle must cover the target
    // whatever depth it holds, leave that depth as it is, and not depend on the material's
    // culling; blending still follows the material.
    RenderState state = material.State();
    state.ZTest = CompareFunction::Always;
    state.ZWrite = false;
    state.Cull = CullMode::Off;
    Draw(FullScreenMesh(), Matrix4x4::Identity(), Matrix4x4::Identity(), Matrix4x4::Identity(), material, 0,
         properties, state);
}

// Leaves `dest` as the active target, so a caller that needs the previous one must set it again.
// The source travels in a temporary block, which outranks the material's own textures and leaves
// the material unchanged.
void Graphics::Blit(Texture* source, RenderTexture* dest, Material* material)
{
    SetRenderTarget(dest);
    MaterialPropertyBlock block;
    block.SetTexture("_MainTex", source);
    block.SetTexture("_BlitTexture", source);
    DrawFullScreenTriangle(material ? *material : BlitMaterial(), &block);
}

void Graphics::ExecuteCommandBuffer(const CommandBuffer& buffer)
{
    CommandContext context;
    // Taken before the run, so commands can switch targets and still come back to the one that was
    // active at the start.
    context.cameraTarget = RenderTexture::Active();
    buffer.Execute(context);
}

// Returns null for a texture that is no longer alive or a name nobody knows. A camera target
// always resolves, falling back to the screen.
Texture* Graphics::Resolve(const RenderTargetIdentifier& id, const CommandContext& context)
{
    switch (id.kind)
    {
    case RenderTargetIdentifier::Kind::Texture:
        return Texture::IsAlive(id.texture) ? id.texture : nullptr;
    case RenderTargetIdentifier::Kind::Named:
    {
        // Temporaries come first, so one hides a global texture of the same name until it is
        // released.
        if (auto* t = NamedTemporary(id.name))
            return t;
        Texture* global = Shader::GetGlobalTexture(id.name);
        return Texture::IsAlive(global) ? global : nullptr;
    }
    case RenderTargetIdentifier::Kind::CameraTarget:
        break;
    }
    return context.cameraTarget ? context.cameraTarget : &GraphicsDevice::Require().Screen();
}

void Graphics::SetNamedTemporary(const std::string& name, RenderTexture* texture)
{
    // Called for its side effect: it makes sure the shutdown hook that empties s_named is
    // registered before an entry is stored.
    Objects();
    if (texture)
        s_named[name] = texture;
    else
        s_named.erase(name);
}

RenderTexture* Graphics::NamedTemporary(const std::string& name)
{
    auto it = s_named.find(name);
    return it == s_named.end() ? nullptr : it->second;
}

Texture2D& Graphics::WhiteTexture()
{
    auto& objects = Objects();
    if (!objects.white)
    {
        objects.white = std::make_unique<Texture2D>(1, 1);
        objects.white->SetName("White");
        objects.white->SetPixel32(0, 0, {255, 255, 255, 255});
        objects.white->Apply(false, true);
    }
    return *objects.white;
}

Material& Graphics::BlitMaterial()
{
    auto& objects = Objects();
    if (!objects.blit)
    {
        Shader* shader = Shader::Find("Blit");
        // Nothing is stored on failure, so a later call searches for the shader again.
        if (!shader)
            throw GraphicsException("Shader 'Blit' is missing from " + Shader::SearchPath());
        objects.blit = std::make_unique<Material>(shader);
    }
    return *objects.blit;
}

// Counts the draws that reached GL since the last reset, blits included; a submesh with no indices
// adds nothing.
int Graphics::DrawCalls()
{
    return s_drawCalls;
}

void Graphics::ResetDrawCalls()
{
    s_drawCalls = 0;
}

} // namespace Zenvar::Engine
