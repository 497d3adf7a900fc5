/*
 * Unwraps byte and tag vectors from generated tables.
 */
#include "protocol/NestedBuffers.h"

namespace Zenvar::Protocol
{

std::span<const uint8_t> GetContentByteBuffer(const fbs::misc::UBytes& bytes)
{
    const auto* content = bytes.Content();
    // Only an absent Content throws here; an empty one yields an empty span, which ReadInPlace
    // then rejects.
    if (!content)
        throw InvalidMessageException("UBytes without Content holds no nested buffer");
    return {content->data(), content->size()};
}

std::optional<std::vector<fbs::item::ColorTag>> GetColorTagsArray(const fbs::item::ShopAttributes& attributes)
{
    const auto* tags = attributes.ColorTags();
    if (!tags)
        return std::nullopt;
    std::vector<fbs::item::ColorTag> result;
    result.reserve(tags->size());
    // Elements are converted one by one, with no check that a value is a named tag.
    for (const auto tag : *tags)
        result.push_back(static_cast<fbs::item::ColorTag>(tag));
    return result;
}

} // namespace Zenvar::Protocol
