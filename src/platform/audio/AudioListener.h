#pragma once

#include "platform/engine/Component.h"

namespace Zenvar::Audio
{

class AudioDevice;

// Put on the active camera's object: each frame, after the objects have moved, it
// hands its world position to the device as the point positional sources are heard from.
class AudioListener : public Engine::Component
{
public:
    explicit AudioListener(AudioDevice& device) : _device(device) {}

    // Hands the position over now (also done every frame).
    void UpdateListener();

protected:
    void OnEnable() override { UpdateListener(); }
    void LateUpdate() override { UpdateListener(); }

private:
    AudioDevice& _device;
};

} // namespace Zenvar::Audio
