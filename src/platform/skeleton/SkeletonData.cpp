/*
 * Finds parts of the shared skeleton data by exact, case-sensitive name, scanning the lists from
 * the front and returning the first match. A missing name gives null or -1 and does not throw, so
 * callers decide whether that is an error. Each search costs time in proportion to its list, so it
 * suits loading better than work done for each frame.
 */
#include "platform/skeleton/SkeletonData.h"

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/Skin.h"

namespace Zenvar::Skeletal
{

SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

const BoneData* SkeletonData::FindBone(std::string_view name) const
{
    int index = FindBoneIndex(name);
    // Points to an object owned through the list, so it stays valid while the list grows, as long
    // as the entry and the data live.
    return index < 0 ? nullptr : Bones[index].get();
}

int SkeletonData::FindBoneIndex(std::string_view name) const
{
    for (size_t i = 0; i < Bones.size(); ++i)
        if (Bones[i]->Name == name)
            return static_cast<int>(i);
    return -1;
}

const SlotData* SkeletonData::FindSlot(std::string_view name) const
{
    int index = FindSlotIndex(name);
    return index < 0 ? nullptr : Slots[index].get();
}

int SkeletonData::FindSlotIndex(std::string_view name) const
{
    for (size_t i = 0; i < Slots.size(); ++i)
        if (Slots[i]->Name == name)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<Skin> SkeletonData::FindSkin(std::string_view name) const
{
    for (const auto& skin : Skins)
        if (skin->Name() == name)
            return skin;
    return nullptr;
}

std::shared_ptr<const EventData> SkeletonData::FindEvent(std::string_view name) const
{
    for (const auto& event : Events)
        if (event->Name == name)
            return event;
    return nullptr;
}

std::shared_ptr<Animation> SkeletonData::FindAnimation(std::string_view name) const
{
    for (const auto& animation : Animations)
        if (animation->Name() == name)
            return animation;
    return nullptr;
}

const ConstraintData* SkeletonData::FindConstraint(std::string_view name) const
{
    for (const auto& constraint : Constraints)
        if (constraint->Name == name)
            return constraint.get();
    return nullptr;
}

// The name is read through the pointer, so the animation must not be null.
void SkeletonData::AddAnimation(std::shared_ptr<Animation> animation)
{
    for (auto& existing : Animations)
        if (existing->Name() == animation->Name())
        {
            // The position and the count stay the same, and code still holding the old animation
            // keeps it alive through its own pointer.
            existing = std::move(animation);
            return;
        }
    Animations.push_back(std::move(animation));
}

} // namespace Zenvar::Skeletal
