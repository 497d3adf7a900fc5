#pragma once

#include "platform/base/Exceptions.h"

namespace Zenvar::Skeletal
{

// A skeleton, atlas or animation description that cannot be read: bad syntax, a
// reference to a missing bone or slot, or a size outside what the data can hold.
class SkeletonException : public Exception
{
public:
    explicit SkeletonException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar::Skeletal
