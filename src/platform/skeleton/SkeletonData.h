#pragma once

#include "platform/skeleton/BoneData.h"
#include "platform/skeleton/ConstraintData.h"
#include "platform/skeleton/EventData.h"
#include "platform/skeleton/SlotData.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Skeletal
{

class Animation;
class Skin;

// The setup pose and everything shared by the skeletons made from it. Animations
// may be added after reading (emotes are read against existing data); that is done
// on one thread while no skeleton of this data is being animated.
class SkeletonData
{
public:
    SkeletonData();
    ~SkeletonData();

    std::string Name;
    // Identity of the exported skeleton, as the exporting tool wrote it.
    std::string Hash;
    std::string Version;
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    std::vector<std::unique_ptr<BoneData>> Bones;
    std::vector<std::unique_ptr<SlotData>> Slots;
    std::vector<std::shared_ptr<Skin>> Skins;
    std::shared_ptr<Skin> DefaultSkin;
    std::vector<std::shared_ptr<const EventData>> Events;
    std::vector<std::shared_ptr<Animation>> Animations;
    std::vector<std::unique_ptr<ConstraintData>> Constraints;

    const BoneData* FindBone(std::string_view name) const;
    int FindBoneIndex(std::string_view name) const;
    const SlotData* FindSlot(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const;
    std::shared_ptr<Skin> FindSkin(std::string_view name) const;
    std::shared_ptr<const EventData> FindEvent(std::string_view name) const;
    std::shared_ptr<Animation> FindAnimation(std::string_view name) const;
    const ConstraintData* FindConstraint(std::string_view name) const;

    // Adds an animation, replacing one of the same name in place.
    void AddAnimation(std::shared_ptr<Animation> animation);
};

} // namespace Zenvar::Skeletal
