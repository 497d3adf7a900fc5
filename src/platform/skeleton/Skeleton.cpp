/*
 * Builds a posable set of bones and slots from shared skeleton data and turns the bones' local
 * values into world matrices. Posing code changes the local values first, then
 * UpdateWorldTransform must run before world positions are read, because the matrices are stored
 * and not computed on demand. Attachments are looked up by slot index and name, first in the
 * current skin and then in the default one.
 */
#include "platform/skeleton/Skeleton.h"

#include "platform/skeleton/SkeletonException.h"
#include "platform/skeleton/Skin.h"

#include <cmath>
#include <numbers>

namespace Zenvar::Skeletal
{

namespace
{
// Radians per degree: multiplying by it turns 180 into pi, and dividing by it turns radians back
// into degrees.
constexpr float DegRad = std::numbers::pi_v<float> / 180;
}

// Resets the local values and leaves the world matrix as it was until the next
// UpdateWorldTransform.
void Bone::SetToSetupPose()
{
    X = _data.X;
    Y = _data.Y;
    Rotation = _data.Rotation;
    ScaleX = _data.ScaleX;
    ScaleY = _data.ScaleY;
}

// Direction of the bone's x axis, which is the matrix column (A, C), in degrees from -180 to 180.
// With A = 0 and C = 1 the result is 90.
float Bone::WorldRotationX() const
{
    return std::atan2(C, A) / DegRad;
}

// The length of a column cannot be negative, so a mirrored bone reports the same scale as an
// unmirrored one.
float Bone::WorldScaleX() const
{
    return std::sqrt(A * A + C * C);
}

float Bone::WorldScaleY() const
{
    return std::sqrt(B * B + D * D);
}

void Bone::LocalToWorld(float localX, float localY, float& worldX, float& worldY) const
{
    worldX = localX * A + localY * B + WorldX;
    worldY = localX * C + localY * D + WorldY;
}

void Bone::WorldToLocal(float worldX, float worldY, float& localX, float& localY) const
{
    const float det = A * D - B * C;
    // A bone scaled to zero on an axis has no inverse; using 0 here yields local (0, 0) instead of
    // a division by zero.
    const float inv = det == 0 ? 0 : 1 / det;
    const float x = worldX - WorldX;
    const float y = worldY - WorldY;
    localX = (x * D - y * B) * inv;
    localY = (y * A - x * C) * inv;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : _data(std::move(data))
{
    if (!_data)
        throw ArgumentNullException("data");
    _bones.reserve(_data->Bones.size());
    for (const auto& boneData : _data->Bones)
    {
        // Relies on a parent standing before its children in the data, so that it is already built
        // here.
        Bone* parent = boneData->Parent >= 0 ? _bones[boneData->Parent].get() : nullptr;
        _bones.push_back(std::make_unique<Bone>(*boneData, parent));
    }
    _slots.reserve(_data->Slots.size());
    for (const auto& slotData : _data->Slots)
        _slots.push_back(std::make_unique<Slot>(*slotData, *_bones[slotData->Bone]));
    SetToSetupPose();
}

Bone* Skeleton::FindBone(std::string_view name) const
{
    for (const auto& bone : _bones)
        if (bone->Data().Name == name)
            return bone.get();
    return nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name) const
{
    for (const auto& slot : _slots)
        if (slot->Data().Name == name)
            return slot.get();
    return nullptr;
}

// One forward pass is enough because parents precede their children: a parent's matrix is finished
// before a child multiplies by it.
void Skeleton::UpdateWorldTransform()
{
    for (const auto& bone : _bones)
    {
        Bone& b = *bone;
        const float radians = b.Rotation * DegRad;
        const float cosine = std::cos(radians);
        const float sine = std::sin(radians);
        // Local matrix with la, lc as the x axis and lb, ld as the y axis. A rotation of 90 with
        // ScaleX 2 gives la = 0 and lc = 2, so local x points up at double length.
        const float la = cosine * b.ScaleX;
        const float lb = -sine * b.ScaleY;
        const float lc = sine * b.ScaleX;
        const float ld = cosine * b.ScaleY;
        const Bone* parent = b.Parent();
        if (parent == nullptr)
        {
            // The skeleton's own scale and position enter at the root alone; other bones inherit
            // them through the parent, and applying them again there would count them twice.
            b.A = la * ScaleX;
            b.B = lb * ScaleX;
            b.C = lc * ScaleY;
            b.D = ld * ScaleY;
            b.WorldX = b.X * ScaleX + X;
            b.WorldY = b.Y * ScaleY + Y;
            continue;
        }
        b.A = parent->A * la + parent->B * lc;
        b.B = parent->A * lb + parent->B * ld;
        b.C = parent->C * la + parent->D * lc;
        b.D = parent->C * lb + parent->D * ld;
        b.WorldX = parent->A * b.X + parent->B * b.Y + parent->WorldX;
        b.WorldY = parent->C * b.X + parent->D * b.Y + parent->WorldY;
    }
}

void Skeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose()
{
    for (auto& bone : _bones)
        bone->SetToSetupPose();
}

// Also rebuilds the draw order from the setup order, which undoes changes made by an animation. A
// slot without a setup attachment name ends up empty.
void Skeleton::SetSlotsToSetupPose()
{
    _drawOrder.clear();
    for (auto& slot : _slots)
    {
        _drawOrder.push_back(slot.get());
        slot->Color = slot->Data().Color;
        const auto& name = slot->Data().AttachmentName;
        slot->SetAttachment(name ? GetAttachment(slot->Data().Index, *name) : nullptr);
    }
}

void Skeleton::SetSkin(std::shared_ptr<Skeletal::Skin> skin)
{
    if (skin == _skin)
        return;
    if (skin)
    {
        if (_skin)
        {
            for (auto& slot : _slots)
            {
                const auto& current = slot->Attachment();
                if (!current)
                    continue;
                // A slot for which the new skin has no match keeps what it shows.
                if (auto replacement = skin->GetAttachment(slot->Data().Index, current->Name()))
                    slot->SetAttachment(replacement);
            }
        }
        else
        {
            for (auto& slot : _slots)
            {
                const auto& name = slot->Data().AttachmentName;
                if (!name)
                    continue;
                if (auto attachment = skin->GetAttachment(slot->Data().Index, *name))
                    slot->SetAttachment(attachment);
            }
        }
    }
    // A null skin arrives here with no slot touched, so the old attachments stay visible until
    // something else replaces them.
    _skin = std::move(skin);
}

void Skeleton::SetSkin(std::string_view name)
{
    auto skin = _data->FindSkin(name);
    if (!skin)
        throw SkeletonException("Skin not found: " + std::string(name));
    SetSkin(skin);
}

std::shared_ptr<Attachment> Skeleton::GetAttachment(int slotIndex, const std::string& name) const
{
    if (_skin)
        if (auto attachment = _skin->GetAttachment(slotIndex, name))
            return attachment;
    if (_data->DefaultSkin)
        return _data->DefaultSkin->GetAttachment(slotIndex, name);
    return nullptr;
}

// Throws before changing the slot when either name is unknown, so a failed call leaves the old
// attachment showing.
void Skeleton::SetAttachment(std::string_view slotName, const std::string& attachmentName)
{
    Slot* slot = FindSlot(slotName);
    if (slot == nullptr)
        throw SkeletonException("Slot not found: " + std::string(slotName));
    if (attachmentName.empty())
    {
        slot->SetAttachment(nullptr);
        return;
    }
    auto attachment = GetAttachment(slot->Data().Index, attachmentName);
    if (!attachment)
        throw SkeletonException("Attachment not found: " + attachmentName + ", for slot: " + std::string(slotName));
    slot->SetAttachment(std::move(attachment));
}

} // namespace Zenvar::Skeletal
