#pragma once

#include "platform/base/Delegate.h"

namespace Kiv::Tweening::Internals
{

// Advances the playing tweens from the engine loop: its callbacks sit in the loop's
// per-frame update, fixed-step update and late update phases while it exists. It
// belongs to no scene, so scene changes leave it in place.
class Updater
{
public:
    // The name its steps carry in the engine loop.
    static constexpr const char* Name = "TweenUpdater";

    Updater();
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // What the application's quit does: every tween is freed without callbacks and
    // the updater goes away.
    static void ApplicationQuit();

private:
    // Static, so that a frame already under way may still call them after the updater
    // was destroyed by a callback.
    static void OnUpdate();
    static void OnFixedUpdate();
    static void OnLateUpdate();

    Zenvar::Delegate<void()> _update;
    Zenvar::Delegate<void()> _fixedUpdate;
    Zenvar::Delegate<void()> _lateUpdate;
};

} // namespace Kiv::Tweening::Internals
