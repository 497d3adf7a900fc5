#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace Zenvar::Skeletal
{

class Animation;
class IAttachmentLoader;
class SkeletonData;

// Reads the JSON skeleton format (FORMATS.md beside this file). Every reference and
// size is checked: a bad document fails with `SkeletonException`, never with a read
// outside the data.
class SkeletonJson
{
public:
    explicit SkeletonJson(IAttachmentLoader& attachmentLoader) : _attachmentLoader(attachmentLoader) {}

    // Multiplies positions and sizes as they are read.
    float Scale = 1;

    std::shared_ptr<SkeletonData> ReadSkeletonData(std::string_view json);

    // Reads the first complete JSON value of `json` (anything after it is ignored),
    // an object whose member "animations" maps names to animations, against existing
    // data. Each animation is added to the data (replacing one of the same name) and
    // returned, in the order of the document.
    std::vector<std::shared_ptr<Animation>> ReadAnimations(std::string_view json, SkeletonData& data);

private:
    IAttachmentLoader& _attachmentLoader;
};

} // namespace Zenvar::Skeletal
