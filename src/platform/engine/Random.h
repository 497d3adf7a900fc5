#pragma once

#include "platform/engine/Vector2.h"

#include <cstdint>
#include <memory>

namespace Zenvar::Engine
{

// Where random numbers come from; tests put in a source of their own.
class IRandomSource
{
public:
    virtual ~IRandomSource() = default;
    // A uniformly distributed 32-bit value.
    virtual uint32_t NextUInt() = 0;
};

// The engine's one source of random numbers and the ranges drawn from it. Main thread.
class Random
{
public:
    // Restarts the built-in source from a seed.
    static void InitState(int32_t seed);
    // Replaces the source; null puts the built-in one back.
    static void SetSource(std::shared_ptr<IRandomSource> source);

    // 0..1, both ends included.
    static float Value();
    // min..max, both ends included (swapped when given the other way round).
    static float Range(float min, float max);
    // min up to but not including max; min when max is not above it.
    static int32_t Range(int32_t min, int32_t max);
    // A point inside the unit circle, uniformly.
    static Vector2 InsideUnitCircle();
};

} // namespace Zenvar::Engine
