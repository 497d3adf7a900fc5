#pragma once

#include "platform/engine/Vector2.h"

#include <optional>
#include <string>

namespace Zenvar::UIElements
{

// A link of rich text under a point: the tag's value and the linked text.
struct LinkHit
{
    std::string id;
    std::string text;
    bool operator==(const LinkHit&) const = default;
};

// An element that shows links (rich text with link tags) and can tell which one lies
// under a point in its own space. The panel raises the link events from it.
class ILinkTarget
{
public:
    virtual ~ILinkTarget() = default;
    virtual std::optional<LinkHit> LinkAt(Engine::Vector2 localPoint) const = 0;
};

} // namespace Zenvar::UIElements
