#pragma once

#include "assets/serialization/ISerializable.h"

#include <memory>

namespace Zenvar::Serialization
{

// A stand-in for the object to serialize: a serialized object bound to a proxy reads
// and writes the object the proxy names.
class ITargetProxy : public ISerializable
{
public:
    virtual std::shared_ptr<ISerializable> Target() const = 0;
};

} // namespace Zenvar::Serialization
