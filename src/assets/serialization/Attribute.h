#pragma once

namespace Zenvar::Serialization
{

// The base of the attributes written with an accessor's declaration.
class Attribute
{
public:
    virtual ~Attribute() = default;
};

} // namespace Zenvar::Serialization
