#pragma once

#include "core/ObjectId.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zenvar::Assets
{

class IBundleEntry;

// A set of entries found by id. Archive bundles and world bundles implement it.
class Bundle
{
public:
    virtual ~Bundle() = default;

    std::string Url() const;
    void SetUrl(std::string url);
    std::shared_ptr<Bundle> Parent() const;
    void SetParent(std::shared_ptr<Bundle> parent);

    // The entry with that id, or none.
    virtual std::shared_ptr<IBundleEntry> TryGetEntry(const ObjectId& id) const = 0;
    // Every entry, in the bundle's own order.
    virtual std::vector<std::shared_ptr<IBundleEntry>> Entries() const = 0;
    virtual void Dispose() {}

private:
    mutable std::mutex _lock;
    std::string _url;
    std::shared_ptr<Bundle> _parent;
};

} // namespace Zenvar::Assets
