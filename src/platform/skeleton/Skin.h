#pragma once

#include "platform/skeleton/Attachment.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zenvar::Skeletal
{

struct BoneData;
struct ConstraintData;

// Attachments by (slot index, attachment name), plus the bones and constraints a
// skin brings. Entries are kept and enumerated in (slot, name) order.
class Skin
{
public:
    struct Entry
    {
        int SlotIndex = 0;
        std::string Name;
        std::shared_ptr<Skeletal::Attachment> Attachment;
    };

    explicit Skin(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }

    // Replaces an entry of the same slot and name.
    void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment);
    std::shared_ptr<Attachment> GetAttachment(int slotIndex, const std::string& name) const;
    void RemoveAttachment(int slotIndex, const std::string& name);

    std::vector<Entry> GetAttachments() const;
    std::vector<Entry> GetAttachments(int slotIndex) const;
    size_t AttachmentCount() const { return _attachments.size(); }

    // Adds the other skin's attachments (shared), bones and constraints not held yet.
    void AddSkin(const Skin& other);
    // The same, but every attachment is copied, so it can be changed on its own.
    void CopySkin(const Skin& other);

    std::vector<const BoneData*>& Bones() { return _bones; }
    const std::vector<const BoneData*>& Bones() const { return _bones; }
    std::vector<const ConstraintData*>& Constraints() { return _constraints; }
    const std::vector<const ConstraintData*>& Constraints() const { return _constraints; }

private:
    void AddBonesAndConstraints(const Skin& other);

    std::string _name;
    std::map<std::pair<int, std::string>, std::shared_ptr<Attachment>> _attachments;
    std::vector<const BoneData*> _bones;
    std::vector<const ConstraintData*> _constraints;
};

} // namespace Zenvar::Skeletal
