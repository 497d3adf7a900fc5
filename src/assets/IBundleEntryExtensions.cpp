/*
 * Reads a bundle entry as a whole, as bytes, text or JSON, through a stream that the entry opens
 * and the method closes. JSON goes through the text method, and the asset type is checked for
 * bytes alone.
 */
#include "assets/IBundleEntryExtensions.h"

#include "core/StreamExtensions.h"
#include "platform/base/Exceptions.h"

namespace Zenvar::Assets
{

namespace
{
// Closes the stream however the read ends.
struct StreamCloser
{
    Stream& stream;
    ~StreamCloser() { stream.Dispose(); }
};
} // namespace

std::vector<uint8_t> IBundleEntryExtensions::LoadBytes(const IBundleEntry& entry, AssetType assetType)
{
    // Checked before the stream is opened, so a mismatch leaves nothing to close.
    if (assetType != AssetType::Unknown && entry.AssetType() != assetType)
        throw ArgumentException("Expected " + AssetTypeExtensions::ToString(assetType) + " for asset " +
                                entry.Name() + " but found " +
                                AssetTypeExtensions::ToString(entry.AssetType()));
    auto stream = entry.OpenRead();
    // Declared after the stream, so it is destroyed first and disposes a stream that still exists.
    StreamCloser closer{*stream};
    return StreamExtensions::ReadAllBytes(*stream, -1);
}

std::string IBundleEntryExtensions::LoadText(const IBundleEntry& entry)
{
    auto stream = entry.OpenRead();
    StreamCloser closer{*stream};
    return StreamExtensions::ReadAllText(*stream, -1);
}

nlohmann::json IBundleEntryExtensions::ParseJson(const IBundleEntry& entry)
{
    return nlohmann::json::parse(LoadText(entry));
}

} // namespace Zenvar::Assets
