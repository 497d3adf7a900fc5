/*
 * Places attachments in the world and maps them onto their atlas region. Each kind has a preparing
 * step, `UpdateOffset` for regions and `UpdateUVs` for meshes, whose result is stored and must be
 * redone when its inputs change. `ComputeWorldVertices` then applies the bones' world transforms,
 * which must already be up to date, and writes x,y pairs to a buffer the caller provides.
 */
#include "platform/skeleton/AtlasRegion.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/Slot.h"

#include <cmath>
#include <numbers>

namespace Zenvar::Skeletal
{

std::shared_ptr<Attachment> RegionAttachment::Copy() const
{
    return std::make_shared<RegionAttachment>(*this);
}

// Copies the values, so later changes to the region do not reach the attachment until this is
// called again. The corner offsets are left as they were; call `UpdateOffset` afterwards.
void RegionAttachment::SetRegion(AtlasRegion& region)
{
    RendererObject = &region;
    RegionOffsetX = region.OffsetX;
    RegionOffsetY = region.OffsetY;
    RegionWidth = static_cast<float>(region.Width);
    RegionHeight = static_cast<float>(region.Height);
    RegionOriginalWidth = static_cast<float>(region.OriginalWidth);
    RegionOriginalHeight = static_cast<float>(region.OriginalHeight);
    SetUVs(region.U, region.V, region.U2, region.V2, region.Rotate());
}

void RegionAttachment::SetUVs(float u, float v, float u2, float v2, bool rotate)
{
    // Corner order matches the offsets: bottom-left, top-left, top-right, bottom-right.
    if (rotate)
        _uvs = {u2, v2, u, v2, u, v, u2, v};
    else
        _uvs = {u, v2, u, v, u2, v, u2, v2};
}

// Finds the four corners in bone space, shrunk to the part of the picture that survived trimming.
// Example: original width 100, packed width 80, left offset 10, `Width` 200 and scale 1 give a
// factor of 2, so the left edge is -100 + 20 = -80 and the right edge is -80 + 160 = 80.
void RegionAttachment::UpdateOffset()
{
    // The fallbacks end at 1, so the divisions below never see zero.
    const float originalWidth = RegionOriginalWidth > 0 ? RegionOriginalWidth : (RegionWidth > 0 ? RegionWidth : 1);
    const float originalHeight =
        RegionOriginalHeight > 0 ? RegionOriginalHeight : (RegionHeight > 0 ? RegionHeight : 1);
    const float regionScaleX = Width / originalWidth * ScaleX;
    const float regionScaleY = Height / originalHeight * ScaleY;
    const float localX = -Width / 2 * ScaleX + RegionOffsetX * regionScaleX;
    const float localY = -Height / 2 * ScaleY + RegionOffsetY * regionScaleY;
    const float regionWidth = RegionWidth > 0 ? RegionWidth : originalWidth;
    const float regionHeight = RegionHeight > 0 ? RegionHeight : originalHeight;
    const float localX2 = localX + regionWidth * regionScaleX;
    const float localY2 = localY + regionHeight * regionScaleY;
    const float radians = Rotation * std::numbers::pi_v<float> / 180;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    // `X` and `Y` are folded into the cosine terms only, so each corner sum below adds them once,
    // after the rotation.
    const float localXCos = localX * cosine + X;
    const float localXSin = localX * sine;
    const float localYCos = localY * cosine + Y;
    const float localYSin = localY * sine;
    const float localX2Cos = localX2 * cosine + X;
    const float localX2Sin = localX2 * sine;
    const float localY2Cos = localY2 * cosine + Y;
    const float localY2Sin = localY2 * sine;
    _offset = {localXCos - localYSin,  localYCos + localXSin,  localXCos - localY2Sin, localY2Cos + localXSin,
               localX2Cos - localY2Sin, localY2Cos + localX2Sin, localX2Cos - localYSin, localYCos + localX2Sin};
}

// Writes eight floats, one x,y pair per corner, in the order in which `SetUVs` stores its
// coordinates.
void RegionAttachment::ComputeWorldVertices(const Bone& bone, float* out) const
{
    for (int i = 0; i < 8; i += 2)
    {
        const float x = _offset[i];
        const float y = _offset[i + 1];
        out[i] = x * bone.A + y * bone.B + bone.WorldX;
        out[i + 1] = x * bone.C + y * bone.D + bone.WorldY;
    }
}

std::shared_ptr<Attachment> MeshAttachment::Copy() const
{
    return std::make_shared<MeshAttachment>(*this);
}

void MeshAttachment::UpdateUVs()
{
    const size_t n = RegionUVs.size();
    _uvs.resize(n);
    float u = RegionU;
    float v = RegionV;
    float width = RegionU2 - RegionU;
    float height = RegionV2 - RegionV;
    // For a turned region the axes swap: the mesh's v runs along the page's u, and its u runs
    // backwards along the page's v. Mesh point 0,0 lands on `RegionU`, `RegionV2`, and 1,0 lands
    // on `RegionU`, `RegionV`.
    if (RegionRotate || RegionDegrees == 90)
    {
        for (size_t i = 0; i + 1 < n; i += 2)
        {
            _uvs[i] = u + RegionUVs[i + 1] * width;
            _uvs[i + 1] = v + height - RegionUVs[i] * height;
        }
        return;
    }
    for (size_t i = 0; i + 1 < n; i += 2)
    {
        _uvs[i] = u + RegionUVs[i] * width;
        _uvs[i + 1] = v + RegionUVs[i + 1] * height;
    }
}

// `WorldVerticesLength` counts floats, two per vertex, and `out` needs room for that many. An
// empty `Bones` means the whole mesh follows the slot's bone.
void MeshAttachment::ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const
{
    if (Bones.empty())
    {
        const Bone& bone = slot.Bone();
        for (int i = 0; i + 1 < WorldVerticesLength; i += 2)
        {
            const float x = Vertices[i];
            const float y = Vertices[i + 1];
            out[i] = x * bone.A + y * bone.B + bone.WorldX;
            out[i + 1] = x * bone.C + y * bone.D + bone.WorldY;
        }
        return;
    }
    // In the weighted layout, `Bones` holds a count and then that many bone indices per vertex,
    // while `Vertices` holds x, y, weight for each index. With `Bones` 2,0,3,1,4, the first vertex
    // blends bones 0 and 3 from floats 0 to 5, and the second uses bone 4 from floats 6 to 8. Both
    // cursors run on across vertices.
    const auto& bones = skeleton.Bones();
    size_t b = 0;
    size_t f = 0;
    for (int w = 0; w + 1 < WorldVerticesLength; w += 2)
    {
        float wx = 0;
        float wy = 0;
        const int count = Bones[b++];
        for (int k = 0; k < count; ++k, f += 3)
        {
            const Bone& bone = *bones[Bones[b++]];
            const float vx = Vertices[f];
            const float vy = Vertices[f + 1];
            const float weight = Vertices[f + 2];
            // Weights are used as they stand, so they must add up to 1 for a vertex to keep its
            // place.
            wx += (vx * bone.A + vy * bone.B + bone.WorldX) * weight;
            wy += (vx * bone.C + vy * bone.D + bone.WorldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

} // namespace Zenvar::Skeletal
