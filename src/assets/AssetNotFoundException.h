#pragma once

#include "assets/AssetType.h"
#include "platform/base/Exceptions.h"

#include <string>
#include <typeinfo>

namespace Zenvar::Assets
{

// An id or URL that no registry entry, open bundle or bundle loader knows.
class AssetNotFoundException : public Exception
{
public:
    explicit AssetNotFoundException(const std::string& id);
    AssetNotFoundException(const std::type_info& assetClass, const std::string& id);
    AssetNotFoundException(AssetType type, const std::string& id);
};

} // namespace Zenvar::Assets
