#pragma once

#include <cstdint>

namespace Zenvar::Assets
{

enum class CachedAssetState : int32_t
{
    // Nothing loaded.
    None = 0,
    // One caller is loading it.
    Loading = 1,
    // Loaded, with or without references.
    Loaded = 2,
    // Loaded, unreferenced, in the cache list.
    Cached = 3,
    // Never entered; an entry in it cannot be loaded.
    Leaked = 4,
};

} // namespace Zenvar::Assets
