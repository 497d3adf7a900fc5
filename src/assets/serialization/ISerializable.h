#pragma once

namespace Zenvar::Serialization
{

// What a serialized object can be bound to: an instance of a class registered with
// the type cache, or a proxy that names one (ITargetProxy). Objects are held by
// std::shared_ptr; their class is found from their run-time type.
class ISerializable
{
public:
    virtual ~ISerializable() = default;
};

} // namespace Zenvar::Serialization
