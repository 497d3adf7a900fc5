#pragma once

#include "platform/engine/Component.h"

namespace Kiv::Tweening::Internals
{

// The component of the hidden tweening object, which is kept across scene loads and
// never saved: it advances the playing tweens in the per-frame update, the fixed-step
// update and the late update.
class Updater final : public Zenvar::Engine::Component
{
public:
    // The name of its object.
    static constexpr const char* Name = "TweenUpdater";

    Updater() = default;
    Updater(const Updater&) = default;

    // What the application's quit does: every tween is freed without callbacks and the
    // updater object goes away.
    static void ApplicationQuit();

protected:
    // None of them touches the component after the tweens ran: a callback may have
    // destroyed it.
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
};

} // namespace Kiv::Tweening::Internals
