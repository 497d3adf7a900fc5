#pragma once

#include "assets/serialization/Attribute.h"

#include <string>

namespace Zenvar::Serialization
{

// The header an inspector shows above a property ("Transform", with class "Icon-Transform").
class InspectorHeaderAttribute final : public Attribute
{
public:
    explicit InspectorHeaderAttribute(std::string header, std::string classname = {}, bool isProperty = false)
        : _header(std::move(header)), _classname(std::move(classname)), _isProperty(isProperty)
    {
    }

    const std::string& Header() const { return _header; }
    const std::string& Classname() const { return _classname; }
    // The texts name members of the inspected object instead of being literal.
    bool IsProperty() const { return _isProperty; }

private:
    std::string _header;
    std::string _classname;
    bool _isProperty;
};

} // namespace Zenvar::Serialization
