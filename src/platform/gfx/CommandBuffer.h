#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector4.h"
#include "platform/gfx/RenderTargetIdentifier.h"
#include "platform/gfx/RenderTexture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zenvar::Engine
{

class Material;
class MaterialPropertyBlock;
class Mesh;
class IDrawableRenderer;

// What a command list runs against: the camera's target, or the active target when
// the list runs on its own.
struct CommandContext
{
    RenderTexture* cameraTarget = nullptr;
};

// A recorded list of rendering commands, run by a camera at a point of its pipeline
// or at once through `Graphics::ExecuteCommandBuffer`. The meshes, materials and
// textures it names are borrowed and must outlive its runs. Each command also
// records a line of text, so what a pass scheduled can be checked.
class CommandBuffer
{
public:
    std::string name;

    void Clear();
    int Count() const { return static_cast<int>(_commands.size()); }
    const std::vector<std::string>& Descriptions() const { return _descriptions; }

    void SetRenderTarget(const RenderTargetIdentifier& target);
    void ClearRenderTarget(bool clearDepth, bool clearColor, const Color& backgroundColor,
                           float depth = 1.0f);
    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
    // Pixel space of a target: x 0..width to the right, y 0..height upwards.
    void SetPixelProjection(int width, int height);
    void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int subMeshIndex = 0,
                  int shaderPass = 0, const MaterialPropertyBlock* properties = nullptr);
    void DrawRenderer(IDrawableRenderer* renderer, Material* material, int subMeshIndex = 0,
                      int shaderPass = 0);
    void DrawFullScreenTriangle(Material* material, int shaderPass = 0);
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
              Material* material = nullptr, int pass = 0);

    void SetGlobalFloat(const std::string& property, float value);
    void SetGlobalVector(const std::string& property, Vector4 value);
    void SetGlobalColor(const std::string& property, const Color& value);
    void SetGlobalMatrix(const std::string& property, const Matrix4x4& value);
    void SetGlobalTexture(const std::string& property, const RenderTargetIdentifier& texture);

    // A pooled target known by `name` (to later commands and as a global texture)
    // until released.
    void GetTemporaryRT(const std::string& name, const RenderTextureDescriptor& descriptor,
                        FilterMode filter = FilterMode::Bilinear);
    void GetTemporaryRT(const std::string& name, int width, int height, int depthBuffer = 0,
                        FilterMode filter = FilterMode::Bilinear,
                        RenderTextureFormat format = RenderTextureFormat::ARGB32);
    void ReleaseTemporaryRT(const std::string& name);

    void Execute(CommandContext& context) const;

private:
    void Add(std::string description, std::function<void(CommandContext&)> run);

    std::vector<std::function<void(CommandContext&)>> _commands;
    std::vector<std::string> _descriptions;
};

} // namespace Zenvar::Engine
