#pragma once

#include "assets/AssetType.h"
#include "core/AsyncContext.h"
#include "core/ObjectId.h"
#include "core/Stream.h"
#include "platform/tasks/Task.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zenvar::Assets
{

class Bundle;

// One entry of a bundle: a file with its own asset id, type and version, or a
// bundle of its own.
class IBundleEntry
{
public:
    virtual ~IBundleEntry() = default;

    // The bundle that holds the entry's contents; none for an entry that stands
    // for a bundle not yet opened.
    virtual std::shared_ptr<Assets::Bundle> Bundle() const = 0;
    virtual std::string Name() const = 0;
    virtual ObjectId Id() const = 0;
    virtual Assets::AssetType AssetType() const = 0;
    virtual uint32_t AssetVersion() const = 0;
    // A readable stream of the entry's bytes; the caller closes it.
    virtual std::unique_ptr<Stream> OpenRead() const = 0;
    virtual uint32_t Size() const = 0;
    // Opens the bundle the entry stands for, or returns the one it holds.
    virtual Task<std::shared_ptr<Assets::Bundle>> LoadBundleAsync(AsyncContext ctx) = 0;
};

} // namespace Zenvar::Assets
