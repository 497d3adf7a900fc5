#pragma once

#include "platform/engine/Routine.h"
#include "tween/Tween.h"

namespace Kiv::Tweening
{

// Holds a routine until its tween has ended (completed, stopped, or freed because
// its target went away).
class WaitForTween : public Zenvar::Engine::CustomYieldInstruction
{
public:
    explicit WaitForTween(Tween tween) : _tween(tween) {}
    bool KeepWaiting() const override { return _tween.isValid(); }

private:
    Tween _tween;
};

} // namespace Kiv::Tweening
