#pragma once

#include "assets/AssetType.h"
#include "platform/base/Exceptions.h"

#include <exception>
#include <string>
#include <typeinfo>

namespace Zenvar::Assets
{

class IBundleEntry;

// A load that could not make its asset. Classes are written by their class name,
// types by their enumerator name.
class AssetLoadException : public Exception
{
public:
    explicit AssetLoadException(const IBundleEntry& entry);
    AssetLoadException(const IBundleEntry& entry, const std::string& message);
    explicit AssetLoadException(const std::type_info& assetClass);
    explicit AssetLoadException(AssetType type);
    AssetLoadException(const std::type_info& assetClass, const std::string& name);
    AssetLoadException(AssetType type, const std::string& name, std::exception_ptr inner = nullptr);

    // The failure that caused this one, if any.
    std::exception_ptr InnerException() const { return _inner; }

private:
    AssetLoadException(std::string message, std::exception_ptr inner)
        : Exception(std::move(message)), _inner(inner)
    {
    }
    std::exception_ptr _inner;
};

} // namespace Zenvar::Assets
