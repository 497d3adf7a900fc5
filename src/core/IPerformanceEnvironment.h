#pragma once

#include "core/ImageQuality.h"

#include <cstdint>

namespace Zenvar
{

// What the performance manager reads and sets in layers above the core kit: the
// player's settings, the memory the platform reports, the asset cache, the avatars'
// render quality and the render pipeline's scale. The application hands one over;
// without it the manager uses the engine's own facts and changes nothing outside.
class IPerformanceEnvironment
{
public:
    virtual ~IPerformanceEnvironment() = default;
    virtual bool BatterySaverSetting() const = 0;
    // 0 low, 1 medium, 2 high, as the settings store the render scale.
    virtual int32_t RenderScaleSetting() const = 0;
    virtual uint64_t AvailableMemory() const = 0;
    virtual void SetAssetCacheSize(int32_t bytes) = 0;
    virtual void SetMaxCachedAssetSize(int32_t bytes) = 0;
    virtual void SetAvatarWorldRenderQuality(ImageQuality quality) = 0;
    // The pipeline's render scale; an environment without such a pipeline ignores it.
    virtual void SetRenderScale(float scale) = 0;
};

} // namespace Zenvar
