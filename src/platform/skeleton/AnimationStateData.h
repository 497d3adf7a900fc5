/*
 * Stores one mix time for each ordered pair of animation names, plus a default, beside the
 * skeleton data it shares ownership of.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Zenvar::Skeletal
{

class Animation;
class SkeletonData;

// Mix durations between pairs of animations, with a default for other pairs.
class AnimationStateData
{
public:
    explicit AnimationStateData(std::shared_ptr<const SkeletonData> skeletonData)
        : _skeletonData(std::move(skeletonData))
    {
    }

    const std::shared_ptr<const Skeletal::SkeletonData>& GetSkeletonData() const { return _skeletonData; }

    float DefaultMix() const { return _defaultMix; }
    void SetDefaultMix(float seconds) { _defaultMix = seconds; }

    // Direction counts: a value set for walk to run leaves run to walk without an entry. Setting
    // the same pair again overwrites the earlier value.
    void SetMix(const std::string& from, const std::string& to, float seconds) { _mixes[{from, to}] = seconds; }
    float GetMix(const Animation* from, const Animation* to) const;

private:
    std::shared_ptr<const Skeletal::SkeletonData> _skeletonData;
    float _defaultMix = 0.1f;
    std::map<std::pair<std::string, std::string>, float> _mixes;
};

} // namespace Zenvar::Skeletal
