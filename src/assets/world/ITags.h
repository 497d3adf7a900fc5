#pragma once

#include "assets/Bundle.h"
#include "assets/world/Tag.h"
#include "core/AsyncContext.h"
#include "platform/tasks/Task.h"

#include <memory>
#include <string>
#include <vector>

namespace Zenvar::VirtualWorld
{

// The registry of tags: 64 numbered slots and a table by name.
class ITags
{
public:
    virtual ~ITags() = default;

    // Rebuilds the registry from the tag assets of the open bundles.
    virtual Task<> MakeCurrentAsync(AsyncContext ctx, std::shared_ptr<Assets::Bundle> bundle) = 0;
    // The tag with that number, or none; an index outside 0 to 63 is an index error.
    virtual std::shared_ptr<Tag> GetTag(int32_t tagIndex) const = 0;
    virtual std::shared_ptr<Tag> GetTag(const std::string& tagName) const = 0;
    // The filled slots, in bit order.
    virtual std::vector<std::shared_ptr<Tag>> GetTags() const = 0;
    // Not provided.
    virtual std::shared_ptr<Tag> CreateTag() = 0;
};

} // namespace Zenvar::VirtualWorld
