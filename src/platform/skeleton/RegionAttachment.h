#pragma once

#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/Color.h"

#include <array>

namespace Zenvar::Skeletal
{

class Bone;
struct AtlasRegion;

// A textured quad placed on a bone. Corners are kept as offsets in bone space
// (bottom-left, top-left, top-right, bottom-right); `UpdateOffset` recomputes them
// after the placement or the region's trim changed.
class RegionAttachment : public Attachment
{
public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name)) {}

    AttachmentType Type() const override { return AttachmentType::Region; }
    std::shared_ptr<Attachment> Copy() const override;

    std::string Path;
    float X = 0;
    float Y = 0;
    float Rotation = 0;
    float ScaleX = 1;
    float ScaleY = 1;
    float Width = 0;
    float Height = 0;
    Skeletal::Color Color;

    // The region drawn; borrowed from an atlas that outlives the attachment.
    AtlasRegion* RendererObject = nullptr;
    float RegionOffsetX = 0;
    float RegionOffsetY = 0;
    float RegionWidth = 0;
    float RegionHeight = 0;
    float RegionOriginalWidth = 0;
    float RegionOriginalHeight = 0;

    const std::array<float, 8>& Offset() const { return _offset; }
    const std::array<float, 8>& UVs() const { return _uvs; }

    // Takes size, trim and texture corners from a region.
    void SetRegion(AtlasRegion& region);
    void SetUVs(float u, float v, float u2, float v2, bool rotate);
    void UpdateOffset();

    // The four corners in world space, as x, y pairs in the order of `Offset`.
    void ComputeWorldVertices(const Bone& bone, float* worldVertices) const;

private:
    std::array<float, 8> _offset{};
    std::array<float, 8> _uvs{};
};

} // namespace Zenvar::Skeletal
