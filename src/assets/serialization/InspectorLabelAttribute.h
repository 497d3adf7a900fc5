#pragma once

#include "assets/serialization/Attribute.h"

#include <string>

namespace Zenvar::Serialization
{

// The label an inspector shows for a property in place of its name.
class InspectorLabelAttribute final : public Attribute
{
public:
    explicit InspectorLabelAttribute(std::string label, bool isProperty = false)
        : _label(std::move(label)), _isProperty(isProperty)
    {
    }

    const std::string& Label() const { return _label; }
    // The label names a member of the inspected object instead of being literal.
    bool IsProperty() const { return _isProperty; }

private:
    std::string _label;
    bool _isProperty;
};

} // namespace Zenvar::Serialization
