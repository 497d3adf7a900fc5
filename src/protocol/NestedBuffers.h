#pragma once

#include "protocol/generated/fbs.item.core_generated.h"
#include "protocol/generated/fbs.misc_generated.h"
#include "protocol/VerifiedBuffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Zenvar::Protocol
{

// The nested buffer held in a UBytes' Content, viewed where it lies in the
// outer buffer (nothing is copied). The view ends with the vector: a nested
// buffer that is whole lies inside it, and reads never leave it. Throws
// InvalidMessageException when Content is absent.
std::span<const uint8_t> GetContentByteBuffer(const fbs::misc::UBytes& bytes);

// Reads a descriptor file: a UBytesArray whose every element holds one
// separately finished buffer rooted at T. Each element is verified and read in
// place; the returned tables stay valid as long as the file's bytes. An absent
// or empty Content gives no descriptors. Throws InvalidMessageException for a
// damaged file or element.
template <class T> std::vector<const T*> ReadDescriptorFile(std::span<const uint8_t> file)
{
    const auto& array = ReadInPlace<fbs::misc::UBytesArray>(file);
    std::vector<const T*> descriptors;
    if (!array.Content())
        return descriptors;
    descriptors.reserve(array.Content()->size());
    for (const auto* element : *array.Content())
        descriptors.push_back(&ReadInPlace<T>(GetContentByteBuffer(*element)));
    return descriptors;
}

// A copy of the colour tags of a catalogue entry, in order; none when the
// field is absent, an empty list when the vector is empty.
std::optional<std::vector<fbs::item::ColorTag>>
GetColorTagsArray(const fbs::item::ShopAttributes& attributes);

} // namespace Zenvar::Protocol
