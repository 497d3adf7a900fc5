#pragma once

#include "platform/engine/Quaternion.h"

#include <cstdint>

namespace Kiv::Tweening::Interpolation
{

// The interpolation rules of the integer kinds. Results that extrapolation takes
// outside the type's range are clamped to it (never wrapped).
int32_t Int(int32_t from, int32_t to, float t, bool roundUp);
int64_t Long(int64_t from, int64_t to, float t, bool roundUp);
uint32_t UInt(uint32_t from, uint32_t to, float t, bool roundUp);
uint64_t ULong(uint64_t from, uint64_t to, float t, bool roundUp);

// Spherical interpolation along the shorter arc; t is not clamped.
Zenvar::Engine::Quaternion SlerpUnclamped(const Zenvar::Engine::Quaternion& from,
                                          const Zenvar::Engine::Quaternion& to, float t);

} // namespace Kiv::Tweening::Interpolation
