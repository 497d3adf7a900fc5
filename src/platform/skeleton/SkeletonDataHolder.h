#pragma once

#include <memory>
#include <string>

namespace Zenvar::Skeletal
{

class Atlas;
class AnimationStateData;
class SkeletonData;

// Owns one skeleton's data together with the atlas its attachments point into, and
// the mix settings; skeleton views are made from it and share all three.
class SkeletonDataHolder
{
public:
    SkeletonDataHolder(std::shared_ptr<SkeletonData> data, std::shared_ptr<Atlas> atlas);
    ~SkeletonDataHolder();

    // Reads the JSON skeleton at `scale`, resolving attachments against `atlas`.
    static std::shared_ptr<SkeletonDataHolder> FromJson(const std::string& json, std::shared_ptr<Atlas> atlas,
                                                        float scale = 1);

    const std::shared_ptr<SkeletonData>& GetSkeletonData() const { return _data; }
    const std::shared_ptr<Atlas>& GetAtlas() const { return _atlas; }
    const std::shared_ptr<AnimationStateData>& GetAnimationStateData() const { return _stateData; }

    void Clear();

private:
    std::shared_ptr<SkeletonData> _data;
    std::shared_ptr<Atlas> _atlas;
    std::shared_ptr<AnimationStateData> _stateData;
};

} // namespace Zenvar::Skeletal
