#pragma once

#include <memory>

namespace Zenvar::Skeletal
{

class AnimationState;
class Skeleton;
class SkeletonDataHolder;

// A live skeleton and its animation state made from a shared data holder: what a
// character or a renderer component animates and draws.
class SkeletonView
{
public:
    explicit SkeletonView(std::shared_ptr<SkeletonDataHolder> holder);
    ~SkeletonView();

    const std::shared_ptr<SkeletonDataHolder>& Holder() const { return _holder; }
    Skeletal::Skeleton& Skeleton() const { return *_skeleton; }
    Skeletal::AnimationState& AnimationState() const { return *_state; }

    // Advances the animation by `delta` seconds and poses the skeleton.
    void Update(float delta);

private:
    std::shared_ptr<SkeletonDataHolder> _holder;
    std::unique_ptr<Skeletal::Skeleton> _skeleton;
    std::unique_ptr<Skeletal::AnimationState> _state;
};

} // namespace Zenvar::Skeletal
