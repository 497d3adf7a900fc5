/*
 * Builds region and mesh attachments from the atlas region that matches a path. Both methods
 * search through `Find`, throw when it returns null, and otherwise copy the region's numbers into
 * a new attachment. The attachment also keeps a raw pointer to the region, so the atlases must
 * outlive what is built here.
 */
#include "platform/skeleton/AtlasAttachmentLoader.h"

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/SkeletonException.h"

namespace Zenvar::Skeletal
{

namespace
{
// Atlas order is priority: if two atlases hold the same name, the earlier one hides the later.
AtlasRegion* Find(const std::vector<const Atlas*>& atlases, const std::string& path)
{
    for (const Atlas* atlas : atlases)
        if (AtlasRegion* region = atlas->FindRegion(path))
            return region;
    return nullptr;
}
} // namespace

// Corner positions are not computed here. They depend on the attachment's own size, scale and
// rotation, so `UpdateOffset` has to run once those are set.
std::shared_ptr<RegionAttachment> AtlasAttachmentLoader::NewRegionAttachment(Skin&, const std::string& name,
                                                                             const std::string& path)
{
    AtlasRegion* region = Find(_atlases, path);
    if (region == nullptr)
        throw SkeletonException("Region not found in atlas: " + path + " (region attachment: " + name + ")");
    auto attachment = std::make_shared<RegionAttachment>(name);
    attachment->SetRegion(*region);
    return attachment;
}

// Only the region's placement is copied. The mesh's final texture coordinates come from
// `UpdateUVs`, which needs `RegionUVs` filled in first.
std::shared_ptr<MeshAttachment> AtlasAttachmentLoader::NewMeshAttachment(Skin&, const std::string& name,
                                                                         const std::string& path)
{
    AtlasRegion* region = Find(_atlases, path);
    if (region == nullptr)
        throw SkeletonException("Region not found in atlas: " + path + " (mesh attachment: " + name + ")");
    auto attachment = std::make_shared<MeshAttachment>(name);
    attachment->RendererObject = region;
    attachment->RegionU = region->U;
    attachment->RegionV = region->V;
    attachment->RegionU2 = region->U2;
    attachment->RegionV2 = region->V2;
    attachment->RegionRotate = region->Rotate();
    attachment->RegionDegrees = region->Degrees;
    attachment->RegionOffsetX = region->OffsetX;
    attachment->RegionOffsetY = region->OffsetY;
    attachment->RegionWidth = static_cast<float>(region->Width);
    attachment->RegionHeight = static_cast<float>(region->Height);
    attachment->RegionOriginalWidth = static_cast<float>(region->OriginalWidth);
    attachment->RegionOriginalHeight = static_cast<float>(region->OriginalHeight);
    return attachment;
}

} // namespace Zenvar::Skeletal
