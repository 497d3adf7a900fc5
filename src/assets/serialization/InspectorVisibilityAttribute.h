#pragma once

#include "assets/serialization/Attribute.h"
#include "assets/serialization/InspectorVisibility.h"

#include <optional>
#include <string>

namespace Zenvar::Serialization
{

// When an inspector shows a property: a fixed visibility, or one decided by a member
// of the inspected object.
class InspectorVisibilityAttribute final : public Attribute
{
public:
    explicit InspectorVisibilityAttribute(InspectorVisibility visibility) : _visibility(visibility) {}
    explicit InspectorVisibilityAttribute(std::string property)
        : _visibility(InspectorVisibility::Property), _property(std::move(property))
    {
    }
    explicit InspectorVisibilityAttribute(const char* property)
        : InspectorVisibilityAttribute(std::string(property))
    {
    }

    InspectorVisibility Visibility() const { return _visibility; }
    const std::optional<std::string>& Property() const { return _property; }

private:
    InspectorVisibility _visibility;
    std::optional<std::string> _property;
};

} // namespace Zenvar::Serialization
