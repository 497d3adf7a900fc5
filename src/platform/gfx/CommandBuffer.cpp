/*
 * Records rendering work as a list of closures and runs them later, in recording order. The
 * recording methods check pointers where they need them and store a readable description next to
 * the closure. Render target identifiers are turned into textures only during execution, so a
 * command may refer to a named temporary that an earlier command creates. Execution leaves the
 * list intact, so it can run again until it is cleared. Named temporaries live in state shared
 * through Graphics, not in the buffer, and so can outlast a run.
 */
#include "platform/gfx/CommandBuffer.h"

#include "platform/gfx/GfxMath.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/GraphicsException.h"
#include "platform/gfx/IDrawableRenderer.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MaterialPropertyBlock.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Shader.h"

#include <sstream>

namespace Zenvar::Engine
{

namespace
{

std::string Number(float v)
{
    std::ostringstream s;
    // Stream formatting keeps the label short: 0.5 gives "0.5", where std::to_string gives
    // "0.500000". It shows six significant digits; the command itself keeps the full value.
    s << v;
    return s.str();
}

RenderTexture* AsTarget(Texture* texture, const RenderTargetIdentifier& id)
{
    // The cast also yields null for a null texture, so an identifier that resolves to nothing
    // throws here too.
    auto* target = dynamic_cast<RenderTexture*>(texture);
    if (!target)
        throw InvalidOperationException("Render target " + id.ToString() + " is not a render texture");
    return target;
}

} // namespace

RenderTargetIdentifier::RenderTargetIdentifier(RenderTexture* t) : kind(Kind::Texture), texture(t) {}

std::string RenderTargetIdentifier::ToString() const
{
    switch (kind)
    {
    case Kind::Texture:
        // Quotes tell a texture's own name from the name of a temporary, which is returned bare.
        return texture ? "'" + texture->Name() + "'" : "null";
    case Kind::Named:
        return name;
    case Kind::CameraTarget:
        break;
    }
    return "CameraTarget";
}

void CommandBuffer::Add(std::string description, std::function<void(CommandContext&)> run)
{
    // Both lists grow together, so a description has the same index as its command; clearing must
    // empty both.
    _descriptions.push_back(std::move(description));
    _commands.push_back(std::move(run));
}

void CommandBuffer::Clear()
{
    _commands.clear();
    _descriptions.clear();
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target)
{
    Add("SetRenderTarget " + target.ToString(),
        [target](CommandContext& context)
        {
            // The identifier is captured by value and resolved at this point in the run. A wrong
            // kind of texture is therefore reported on execution, not while recording.
            Texture* resolved = Graphics::Resolve(target, context);
            Graphics::SetRenderTarget(AsTarget(resolved, target));
        });
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const Color& color, float depth)
{
    Add(std::string("ClearRenderTarget") + (clearDepth ? " depth" : "") + (clearColor ? " color" : ""),
        [=](CommandContext&) { Graphics::Clear(clearDepth, clearColor, color, depth); });
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection)
{
    Add("SetViewProjectionMatrices", [=](CommandContext&) { Graphics::SetViewProjection(view, projection); });
}

void CommandBuffer::SetPixelProjection(int width, int height)
{
    Add("SetPixelProjection " + std::to_string(width) + "x" + std::to_string(height), [=](CommandContext&)
        { Graphics::LoadPixelMatrix(static_cast<float>(width), static_cast<float>(height)); });
}

void CommandBuffer::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int subMeshIndex, int,
                             const MaterialPropertyBlock* properties)
{
    // Null arguments fail while recording, where the caller is still on the stack, instead of
    // later during execution.
    if (!mesh)
        throw ArgumentNullException("mesh");
    if (!material)
        throw ArgumentNullException("material");
    // The block is copied: the caller may change it before the list runs.
    std::shared_ptr<MaterialPropertyBlock> block;
    if (properties)
        block = std::make_shared<MaterialPropertyBlock>(*properties);
    // The closure shares ownership of the copied block, but holds the mesh and material as plain
    // pointers. Those two must stay alive until the last execution, and changes made to them
    // before then show in the drawing.
    Add("DrawMesh " + mesh->Name() + " " + material->Name(),
        [=](CommandContext&) { Graphics::DrawMeshNow(*mesh, matrix, *material, subMeshIndex, block.get()); });
}

void CommandBuffer::DrawRenderer(IDrawableRenderer* renderer, Material* material, int subMeshIndex, int)
{
    if (!renderer)
        throw ArgumentNullException("renderer");
    // A null material is allowed and is passed on to the renderer; the label then reads "own". The
    // renderer is held as a plain pointer and must outlive the recorded command.
    Add("DrawRenderer " + std::string(material ? material->Name() : "own"),
        [=](CommandContext&) { renderer->DrawWith(material, subMeshIndex); });
}

void CommandBuffer::DrawFullScreenTriangle(Material* material, int)
{
    if (!material)
        throw ArgumentNullException("material");
    Add("DrawFullScreenTriangle " + material->Name(),
        [=](CommandContext&) { Graphics::DrawFullScreenTriangle(*material); });
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
                         Material* material, int)
{
    Add("Blit " + source.ToString() + " " + dest.ToString() + (material ? " " + material->Name() : ""),
        [=](CommandContext& context)
        {
            Texture* src = Graphics::Resolve(source, context);
            RenderTexture* dst = AsTarget(Graphics::Resolve(dest, context), dest);
            // This can only be checked after resolving, because two different identifiers, such as
            // a name and a direct texture pointer, may lead to the same texture.
            if (src == dst)
                throw InvalidOperationException("Blit source and destination are the same texture");
            Graphics::Blit(src, dst, material);
        });
}

void CommandBuffer::SetGlobalFloat(const std::string& property, float value)
{
    // The name and value are copied into the closure, so the global changes only when this
    // command's turn comes. Draws recorded before it do not see the new value.
    Add("SetGlobalFloat " + property + " " + Number(value),
        [=](CommandContext&) { Shader::SetGlobalFloat(property, value); });
}

void CommandBuffer::SetGlobalVector(const std::string& property, Vector4 value)
{
    Add("SetGlobalVector " + property, [=](CommandContext&) { Shader::SetGlobalVector(property, value); });
}

void CommandBuffer::SetGlobalColor(const std::string& property, const Color& value)
{
    Add("SetGlobalColor " + property, [=](CommandContext&) { Shader::SetGlobalColor(property, value); });
}

void CommandBuffer::SetGlobalMatrix(const std::string& property, const Matrix4x4& value)
{
    Add("SetGlobalMatrix " + property, [=](CommandContext&) { Shader::SetGlobalMatrix(property, value); });
}

void CommandBuffer::SetGlobalTexture(const std::string& property, const RenderTargetIdentifier& texture)
{
    Add("SetGlobalTexture " + property + " " + texture.ToString(), [=](CommandContext& context)
        { Shader::SetGlobalTexture(property, Graphics::Resolve(texture, context)); });
}

void CommandBuffer::GetTemporaryRT(const std::string& name, const RenderTextureDescriptor& descriptor,
                                   FilterMode filter)
{
    Add("GetTemporaryRT " + name + " " + std::to_string(descriptor.width) + "x" +
            std::to_string(descriptor.height),
        [=](CommandContext&)
        {
            // Asking again for a name still in use first gives back the old texture; overwriting
            // the entry alone would lose track of it.
            if (Graphics::NamedTemporary(name))
                RenderTexture::ReleaseTemporary(Graphics::NamedTemporary(name));
            RenderTexture* rt = RenderTexture::GetTemporary(descriptor);
            rt->SetFilterMode(filter);
            Graphics::SetNamedTemporary(name, rt);
            // The texture is also published as a global shader property of the same name, so later
            // draws can sample it without a separate command.
            Shader::SetGlobalTexture(name, rt);
        });
}

void CommandBuffer::GetTemporaryRT(const std::string& name, int width, int height, int depthBuffer,
                                   FilterMode filter, RenderTextureFormat format)
{
    // Packing the arguments into a descriptor lets both overloads record the same command.
    GetTemporaryRT(name, RenderTextureDescriptor{width, height, format, depthBuffer, 1}, filter);
}

void CommandBuffer::ReleaseTemporaryRT(const std::string& name)
{
    Add("ReleaseTemporaryRT " + name,
        [=](CommandContext&)
        {
            RenderTexture* rt = Graphics::NamedTemporary(name);
            // Releasing an unknown or already released name does nothing.
            if (!rt)
                return;
            // The global is removed only if it still refers to this texture; a later command may
            // have bound another one under the same name, and that binding must survive.
            if (Shader::GetGlobalTexture(name) == rt)
                Shader::Globals().Remove(name);
            // The name is cleared before the texture is given back, so a later lookup cannot
            // return a texture that may already be in use elsewhere.
            Graphics::SetNamedTemporary(name, nullptr);
            RenderTexture::ReleaseTemporary(rt);
        });
}

void CommandBuffer::Execute(CommandContext& context) const
{
    // An exception from a command leaves the loop, so later commands, including releases of
    // temporaries, do not run.
    for (const auto& command : _commands)
        command(context);
}

} // namespace Zenvar::Engine
