#pragma once

#include <memory>
#include <string>

namespace Zenvar::Skeletal
{

class MeshAttachment;
class RegionAttachment;
class Skin;

// Makes the attachments a skeleton reader finds, giving them their pictures. A null
// result leaves the attachment out of the skin.
class IAttachmentLoader
{
public:
    virtual ~IAttachmentLoader() = default;
    virtual std::shared_ptr<RegionAttachment> NewRegionAttachment(Skin& skin, const std::string& name,
                                                                  const std::string& path) = 0;
    virtual std::shared_ptr<MeshAttachment> NewMeshAttachment(Skin& skin, const std::string& name,
                                                              const std::string& path) = 0;
};

} // namespace Zenvar::Skeletal
