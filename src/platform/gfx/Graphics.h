#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"

#include <string>

namespace Zenvar::Engine
{

class CommandBuffer;
class Material;
class MaterialPropertyBlock;
class Mesh;
class RenderTexture;
class Texture;
class Texture2D;
struct RenderTargetIdentifier;
struct CommandContext;

// Immediate drawing on the current target with the current view and projection.
class Graphics
{
public:
    static void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection);
    static const Matrix4x4& View();
    static const Matrix4x4& Projection();
    // Orthographic pixel space of the given size (left 0, bottom 0, near -1, far 100).
    static void LoadPixelMatrix(float width, float height);
    static void PushMatrix();
    static void PopMatrix();

    // null: the screen.
    static void SetRenderTarget(RenderTexture* target);
    static void Clear(bool clearDepth, bool clearColor, const Color& color, float depth = 1.0f);

    static void DrawMeshNow(Mesh& mesh, const Matrix4x4& matrix, Material& material, int subMeshIndex = 0,
                            const MaterialPropertyBlock* properties = nullptr);
    // A triangle covering the whole target, with uv 0..1 across it.
    static void DrawFullScreenTriangle(Material& material, const MaterialPropertyBlock* properties = nullptr);
    // Copies `source` into `dest` (null: the screen) through `material` (the plain copy
    // when null); the material reads the source as "_MainTex" and "_BlitTexture".
    static void Blit(Texture* source, RenderTexture* dest, Material* material = nullptr);

    static void ExecuteCommandBuffer(const CommandBuffer& buffer);

    // Textures and targets a command list named, resolved for a run.
    static Texture* Resolve(const RenderTargetIdentifier& id, const CommandContext& context);
    static void SetNamedTemporary(const std::string& name, RenderTexture* texture);
    static RenderTexture* NamedTemporary(const std::string& name);

    static Texture2D& WhiteTexture();
    static Material& BlitMaterial();

    // Draw calls since the last reset (for frame statistics).
    static int DrawCalls();
    static void ResetDrawCalls();
};

} // namespace Zenvar::Engine
