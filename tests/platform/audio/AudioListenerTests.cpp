/*
 * Checks that an AudioListener component carries the device's listening point along with its game
 * object, by rendering one frame after a move and reading how far a constant looping source has
 * faded.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Audio;

namespace
{

TEST(AudioListening, TheListenerFollowsItsObjectEachFrame)
{
    Testing::EngineHarness harness;
    auto device = AudioDevice::CreateSilent(8000);
    AudioSource source(*device);
    source.SetClip(std::make_shared<AudioClip>("one", 1, 8000, std::vector<float>(100, 1.0f)));
    source.SetLoop(true);
    source.SetSpatialBlend(1);
    source.SetDistances(0, 10);
    source.SetPosition(0, 0, 0);
    source.Play();

    auto& camera = Engine::GameObject::Create("Camera");
    camera.GetTransform().SetPosition({0, 0, -2});
    camera.AddComponent<AudioListener>(*device);
    // No Step has run yet, so adding the component must already place the listener. The gain is 1
    // - 2 / 10 = 0.8.
    EXPECT_NEAR(device->Render(1)[0], 0.8f, 1e-5f); // heard from 2 of 10 units away

    // The distance is sqrt(6 * 6 + 8 * 8) = 10, the far end of the fade.
    camera.GetTransform().SetPosition({0, 6, -8}); // 10 away: silent after the next frame
    harness.Step();
    EXPECT_NEAR(device->Render(1)[0], 0, 1e-5f);
    camera.GetTransform().SetPosition({0, 0, -5});
    harness.Step();
    EXPECT_NEAR(device->Render(1)[0], 0.5f, 1e-5f);
}

} // namespace
