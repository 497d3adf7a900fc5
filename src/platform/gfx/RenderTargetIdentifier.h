#pragma once

#include <string>

namespace Zenvar::Engine
{

class Texture;
class RenderTexture;

// Names a texture for a command: a texture object, a temporary target by its name,
// or the target of the camera the commands run for.
struct RenderTargetIdentifier
{
    enum class Kind
    {
        Texture,
        Named,
        CameraTarget,
    };

    Kind kind = Kind::CameraTarget;
    Texture* texture = nullptr;
    std::string name;

    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(Texture* t) : kind(Kind::Texture), texture(t) {}
    RenderTargetIdentifier(RenderTexture* t);
    RenderTargetIdentifier(std::string n) : kind(Kind::Named), name(std::move(n)) {}
    RenderTargetIdentifier(const char* n) : kind(Kind::Named), name(n) {}
    static RenderTargetIdentifier CameraTarget() { return {}; }

    std::string ToString() const;
};

} // namespace Zenvar::Engine
