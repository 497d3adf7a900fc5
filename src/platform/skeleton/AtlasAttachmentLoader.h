#pragma once

#include "platform/skeleton/IAttachmentLoader.h"

#include <vector>

namespace Zenvar::Skeletal
{

class Atlas;

// Resolves attachment paths against one or more atlases, first match winning; a
// path found in none fails the read with `SkeletonException`.
class AtlasAttachmentLoader : public IAttachmentLoader
{
public:
    explicit AtlasAttachmentLoader(std::vector<const Atlas*> atlases) : _atlases(std::move(atlases)) {}
    explicit AtlasAttachmentLoader(const Atlas& atlas) : _atlases{&atlas} {}

    std::shared_ptr<RegionAttachment> NewRegionAttachment(Skin& skin, const std::string& name,
                                                          const std::string& path) override;
    std::shared_ptr<MeshAttachment> NewMeshAttachment(Skin& skin, const std::string& name,
                                                      const std::string& path) override;

private:
    std::vector<const Atlas*> _atlases;
};

} // namespace Zenvar::Skeletal
