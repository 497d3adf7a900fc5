#pragma once

#include "core/PerformanceLevel.h"
#include "tween/Tween.h"

namespace Zenvar
{

// Declares the performance level an animation needs: the tween's priority, which the
// performance manager hears each frame while the tween runs. Before Play only, as any
// modifier.
class PerformanceExtensions
{
public:
    static Kiv::Tweening::Tween Requirement(Kiv::Tweening::Tween tween, PerformanceLevel level)
    {
        return tween.Priority(static_cast<int>(level));
    }
};

} // namespace Zenvar
