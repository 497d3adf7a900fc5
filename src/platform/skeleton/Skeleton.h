#pragma once

#include "platform/skeleton/Bone.h"
#include "platform/skeleton/Color.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/Slot.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Skeletal
{

class Skin;

// A posable instance of skeleton data: bones, slots, draw order and the skin.
class Skeleton
{
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& Data() const { return *_data; }
    const std::shared_ptr<const SkeletonData>& DataPtr() const { return _data; }

    const std::vector<std::unique_ptr<Bone>>& Bones() const { return _bones; }
    const std::vector<std::unique_ptr<Slot>>& Slots() const { return _slots; }
    std::vector<Slot*>& DrawOrder() { return _drawOrder; }
    const std::vector<Slot*>& DrawOrder() const { return _drawOrder; }
    Bone* RootBone() const { return _bones.empty() ? nullptr : _bones.front().get(); }

    Bone* FindBone(std::string_view name) const;
    Slot* FindSlot(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const { return _data->FindSlotIndex(name); }

    // Placement of the whole skeleton; a negative scale mirrors it.
    float X = 0;
    float Y = 0;
    float ScaleX = 1;
    float ScaleY = 1;
    Skeletal::Color Color;

    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    const std::shared_ptr<Skeletal::Skin>& Skin() const { return _skin; }
    // Changes the skin the way the data expects: slots showing an attachment of the
    // old skin show the new skin's attachment of the same name; without an old skin,
    // each slot shows its setup attachment from the new skin.
    void SetSkin(std::shared_ptr<Skeletal::Skin> skin);
    void SetSkin(std::string_view name);
    // Only replaces the skin; no slot changes.
    void SetSkinDirect(std::shared_ptr<Skeletal::Skin> skin) { _skin = std::move(skin); }

    // The attachment of that name for the slot: from the skin, else the data's default skin.
    std::shared_ptr<Attachment> GetAttachment(int slotIndex, const std::string& name) const;
    // Shows the named attachment on the named slot, or none when `name` is empty.
    void SetAttachment(std::string_view slotName, const std::string& attachmentName);

private:
    std::shared_ptr<const SkeletonData> _data;
    std::vector<std::unique_ptr<Bone>> _bones;
    std::vector<std::unique_ptr<Slot>> _slots;
    std::vector<Slot*> _drawOrder;
    std::shared_ptr<Skeletal::Skin> _skin;
};

} // namespace Zenvar::Skeletal
