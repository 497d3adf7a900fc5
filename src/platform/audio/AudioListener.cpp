/*
 * Pulls the object's transform position and pushes it to the audio device on each call.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioDevice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Zenvar::Audio
{

void AudioListener::UpdateListener()
{
    const Engine::Vector3 position = GetGameObject().GetTransform().Position();
    // Only position is passed, so turning the object in place changes nothing here.
    _device.SetListenerPosition(position.x, position.y, position.z);
}

} // namespace Zenvar::Audio
