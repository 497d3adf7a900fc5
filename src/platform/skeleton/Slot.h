/*
 * A slot's live state: the colour starts as a copy of the setup colour, while the attachment
 * starts empty until SetAttachment is called.
 */
#pragma once

#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/Color.h"
#include "platform/skeleton/SlotData.h"

#include <memory>

namespace Zenvar::Skeletal
{

class Bone;

// A posed slot: its colour and the attachment it shows now.
class Slot
{
public:
    Slot(const SlotData& data, Bone& bone) : _data(data), _bone(bone), Color(data.Color) {}

    const SlotData& Data() const { return _data; }
    Skeletal::Bone& Bone() const { return _bone; }

    const std::shared_ptr<Skeletal::Attachment>& Attachment() const { return _attachment; }
    void SetAttachment(std::shared_ptr<Skeletal::Attachment> attachment) { _attachment = std::move(attachment); }

private:
    // Held by reference, so the setup data and the bone must outlive the slot.
    const SlotData& _data;
    Skeletal::Bone& _bone;
    std::shared_ptr<Skeletal::Attachment> _attachment;

public:
    Skeletal::Color Color;
};

} // namespace Zenvar::Skeletal
