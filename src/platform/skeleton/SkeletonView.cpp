/*
 * Loads skeleton data into a holder that can be shared, and runs live views on top of it. A holder
 * keeps the data, the atlas and one animation state data object together, and each view builds its
 * own skeleton and animation state from them, so views of one holder are posed independently.
 */
#include "platform/skeleton/SkeletonView.h"

#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AtlasAttachmentLoader.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonDataHolder.h"
#include "platform/skeleton/SkeletonJson.h"

#include "platform/base/Exceptions.h"

namespace Zenvar::Skeletal
{

SkeletonDataHolder::SkeletonDataHolder(std::shared_ptr<SkeletonData> data, std::shared_ptr<Atlas> atlas)
    : _data(std::move(data)), _atlas(std::move(atlas))
{
    // Tests the member, since the parameter has already been moved from. A null atlas is accepted
    // here, unlike in FromJson.
    if (!_data)
        throw ArgumentNullException("data");
    _stateData = std::make_shared<AnimationStateData>(_data);
}

SkeletonDataHolder::~SkeletonDataHolder() = default;

std::shared_ptr<SkeletonDataHolder> SkeletonDataHolder::FromJson(const std::string& json, std::shared_ptr<Atlas> atlas,
                                                                 float scale)
{
    if (!atlas)
        throw ArgumentNullException("atlas");
    AtlasAttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    reader.Scale = scale;
    // The move is only a cast until the holder is constructed, so the atlas that the loader refers
    // to stays alive during the read.
    return std::make_shared<SkeletonDataHolder>(reader.ReadSkeletonData(json), std::move(atlas));
}

void SkeletonDataHolder::Clear()
{
    _stateData.reset();
    _data.reset();
    _atlas.reset();
}

SkeletonView::SkeletonView(std::shared_ptr<SkeletonDataHolder> holder) : _holder(std::move(holder))
{
    if (!_holder || !_holder->GetSkeletonData())
        throw ArgumentNullException("holder");
    _skeleton = std::make_unique<Skeletal::Skeleton>(_holder->GetSkeletonData());
    _state = std::make_unique<Skeletal::AnimationState>(_holder->GetAnimationStateData());
    // Gives the skeleton valid world transforms before the first Update, so it can be drawn
    // straight away.
    _skeleton->UpdateWorldTransform();
}

SkeletonView::~SkeletonView() = default;

void SkeletonView::Update(float delta)
{
    _state->Update(delta);
    // The order matters: time moves first, then the animations set the pose, and world transforms
    // are worked out from that pose.
    _state->Apply(*_skeleton);
    _skeleton->UpdateWorldTransform();
}

} // namespace Zenvar::Skeletal
