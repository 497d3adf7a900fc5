#pragma once

#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/Color.h"

#include <cstdint>
#include <vector>

namespace Zenvar::Skeletal
{

class Slot;
class Skeleton;
struct AtlasRegion;

// A textured triangle mesh. Vertices are either plain x, y pairs in the slot bone's
// space (no `Bones`), or weighted: for each vertex, `Bones` holds a count n followed
// by n bone indexes, and `Vertices` holds x, y, weight for each of those bones.
class MeshAttachment : public Attachment
{
public:
    explicit MeshAttachment(std::string name) : Attachment(std::move(name)) {}

    AttachmentType Type() const override { return AttachmentType::Mesh; }
    std::shared_ptr<Attachment> Copy() const override;

    std::string Path;
    std::vector<int> Bones;
    std::vector<float> Vertices;
    int WorldVerticesLength = 0; // 2 per vertex
    std::vector<float> RegionUVs;
    std::vector<uint16_t> Triangles;
    int HullLength = 0;
    float Width = 0;
    float Height = 0;
    Skeletal::Color Color;

    AtlasRegion* RendererObject = nullptr;
    float RegionU = 0;
    float RegionV = 0;
    float RegionU2 = 0;
    float RegionV2 = 0;
    bool RegionRotate = false;
    int RegionDegrees = 0;
    float RegionOffsetX = 0;
    float RegionOffsetY = 0;
    float RegionWidth = 0;
    float RegionHeight = 0;
    float RegionOriginalWidth = 0;
    float RegionOriginalHeight = 0;

    int VertexCount() const { return WorldVerticesLength / 2; }
    const std::vector<float>& UVs() const { return _uvs; }

    // Maps `RegionUVs` (0..1 within the region) into the page's texture space.
    void UpdateUVs();

    // x, y pairs in world space, `VertexCount` of them.
    void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* worldVertices) const;

private:
    std::vector<float> _uvs;
};

} // namespace Zenvar::Skeletal
