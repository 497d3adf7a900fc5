/*
 * Stores attachments in a map sorted by slot and then name, which makes lookups direct and keeps a
 * slot's entries next to each other. Merging another skin overwrites attachments under equal keys,
 * while bones and constraints are added once each, compared by pointer.
 */
#include "platform/skeleton/Skin.h"

#include <algorithm>

namespace Zenvar::Skeletal
{

void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment)
{
    _attachments[{slotIndex, name}] = std::move(attachment);
}

std::shared_ptr<Attachment> Skin::GetAttachment(int slotIndex, const std::string& name) const
{
    auto it = _attachments.find({slotIndex, name});
    // Null means either that there is no such entry or that a null attachment was stored under the
    // key.
    return it == _attachments.end() ? nullptr : it->second;
}

void Skin::RemoveAttachment(int slotIndex, const std::string& name)
{
    _attachments.erase({slotIndex, name});
}

std::vector<Skin::Entry> Skin::GetAttachments() const
{
    std::vector<Entry> entries;
    entries.reserve(_attachments.size());
    for (const auto& [key, attachment] : _attachments)
        entries.push_back({key.first, key.second, attachment});
    return entries;
}

std::vector<Skin::Entry> Skin::GetAttachments(int slotIndex) const
{
    std::vector<Entry> entries;
    // The empty name sorts before all others, so the search lands on the slot's first entry, and
    // the loop stops at the next slot. With keys (1, b), (2, a), (2, c), (3, a), slot 2 yields a
    // and c.
    for (auto it = _attachments.lower_bound({slotIndex, std::string()});
         it != _attachments.end() && it->first.first == slotIndex; ++it)
        entries.push_back({it->first.first, it->first.second, it->second});
    return entries;
}

void Skin::AddBonesAndConstraints(const Skin& other)
{
    // The linear search keeps the existing order and appends only new pointers. The skin does not
    // own them, so the data they point to must outlive it.
    for (const BoneData* bone : other._bones)
        if (std::find(_bones.begin(), _bones.end(), bone) == _bones.end())
            _bones.push_back(bone);
    for (const ConstraintData* constraint : other._constraints)
        if (std::find(_constraints.begin(), _constraints.end(), constraint) == _constraints.end())
            _constraints.push_back(constraint);
}

void Skin::AddSkin(const Skin& other)
{
    AddBonesAndConstraints(other);
    // Both skins now point to the same attachment objects, so a change made through one shows in
    // the other.
    for (const auto& [key, attachment] : other._attachments)
        _attachments[key] = attachment;
}

void Skin::CopySkin(const Skin& other)
{
    AddBonesAndConstraints(other);
    // A null entry stays null, and still replaces whatever this skin held under that key.
    for (const auto& [key, attachment] : other._attachments)
        _attachments[key] = attachment ? attachment->Copy() : nullptr;
}

} // namespace Zenvar::Skeletal
