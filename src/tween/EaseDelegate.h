#pragma once

#include "platform/base/Delegate.h"
#include "platform/engine/Vector4.h"

namespace Kiv::Tweening
{

// An easing curve: normalized time and four parameters in, eased time out.
using EaseDelegate = Zenvar::Delegate<float(float, Zenvar::Engine::Vector4)>;

} // namespace Kiv::Tweening
