/*
 * Builds the message texts for failed loads, unknown assets and unavailable assets. The load
 * errors all delegate to one constructor that takes the finished text and an inner exception,
 * while the other two classes pass their text straight to Exception. Types are named either from a
 * C++ class or from an AssetType value, through the two helpers.
 */
#include "assets/AssetLoadException.h"
#include "assets/AssetNotAvailableException.h"
#include "assets/AssetNotFoundException.h"
#include "assets/IBundleEntry.h"
#include "core/ClassInfo.h"

namespace Zenvar::Assets
{

namespace
{
std::string ClassName(const std::type_info& type)
{
    return ClassInfo::ShortName(type);
}
std::string TypeName(AssetType type)
{
    return AssetTypeExtensions::ToString(type);
}
} // namespace

// The entry is only read while the text is built and no reference to it is stored here. An entry
// from an archive opened without filenames has an empty name, so the text then shows ''.
AssetLoadException::AssetLoadException(const IBundleEntry& entry)
    : AssetLoadException("failed to load asset '" + entry.Name() + "' of type '" +
                             TypeName(entry.AssetType()) + "'",
                         nullptr)
{
}

// Same text with the cause after a colon: the name "door" and the message "bad size" give "failed
// to load asset 'door' of type '...': bad size".
AssetLoadException::AssetLoadException(const IBundleEntry& entry, const std::string& message)
    : AssetLoadException("failed to load asset '" + entry.Name() + "' of type '" +
                             TypeName(entry.AssetType()) + "': " + message,
                         nullptr)
{
}

AssetLoadException::AssetLoadException(const std::type_info& assetClass)
    : AssetLoadException("failed to load asset of type '" + ClassName(assetClass) + "'", nullptr)
{
}

AssetLoadException::AssetLoadException(AssetType type)
    : AssetLoadException("failed to load asset of type '" + TypeName(type) + "'", nullptr)
{
}

AssetLoadException::AssetLoadException(const std::type_info& assetClass, const std::string& name)
    : AssetLoadException("failed to load asset '" + name + "' of type '" + ClassName(assetClass) + "'",
                         nullptr)
{
}

// The one overload here that passes on an inner exception; the others give a null one, so a caller
// that has caught a cause should use this to keep it.
AssetLoadException::AssetLoadException(AssetType type, const std::string& name, std::exception_ptr inner)
    : AssetLoadException("failed to load asset '" + name + "' of type '" + TypeName(type) + "'", inner)
{
}

AssetNotFoundException::AssetNotFoundException(const std::string& id)
    : Exception("Asset not found: id='" + id + "'")
{
}

AssetNotFoundException::AssetNotFoundException(const std::type_info& assetClass, const std::string& id)
    : Exception("Asset not found: type='" + ClassName(assetClass) + "' id='" + id + "'")
{
}

AssetNotFoundException::AssetNotFoundException(AssetType type, const std::string& id)
    : Exception("Asset not found: type='" + TypeName(type) + "' id='" + id + "'")
{
}

AssetNotAvailableException::AssetNotAvailableException(const ObjectId& id)
    : Exception("Asset not available: id='" + id.ToString() + "'")
{
}

// Chosen for any string argument, so an id given as text would be reported as a URL; pass an
// ObjectId to have it reported as an id.
AssetNotAvailableException::AssetNotAvailableException(const std::string& url)
    : Exception("Asset not available: url='" + url + "'")
{
}

} // namespace Zenvar::Assets
