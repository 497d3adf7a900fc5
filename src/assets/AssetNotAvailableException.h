#pragma once

#include "core/ObjectId.h"
#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar::Assets
{

// Raised by a loader whose asset cannot be had yet but may be later; the asset
// manager retries such loads.
class AssetNotAvailableException : public Exception
{
public:
    explicit AssetNotAvailableException(const ObjectId& id);
    explicit AssetNotAvailableException(const std::string& url);
};

} // namespace Zenvar::Assets
