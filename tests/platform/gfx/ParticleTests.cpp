/*
 * Runs particle systems and checks their state, their particle counts and how they look to a
 * camera. Time moves in two ways: Simulate advances one system by a number of seconds, while the
 * harness steps engine frames. A stopped system can still be alive, because particles already
 * emitted last to the end of their lifetime, so the tests check playing, stopped and alive
 * separately.
 */
#include "GfxTestSupport.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/ParticleSystem.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Shader.h"
#include "support/EngineHarness.h"

using namespace Zenvar;
using namespace Zenvar::Engine;
using namespace Zenvar::Testing;

namespace
{

class GraphicsParticles : public GfxTest
{
protected:
    // Play on awake is off, so a test decides when emission starts. At 10 particles a second that
    // live 1 second, a looping system levels off at about 10.
    ParticleSystem& Make(const char* name, Transform* parent = nullptr)
    {
        auto& go = GameObject::Create(name);
        if (parent)
            go.GetTransform().SetParent(parent);
        auto& ps = go.AddComponent<ParticleSystem>();
        ps.Main().playOnAwake = false;
        ps.Main().startLifetime = 1;
        ps.Main().duration = 2;
        ps.Emission().rateOverTime = 10;
        return ps;
    }
    EngineHarness _harness;
};

} // namespace

TEST_F(GraphicsParticles, EmitsWhilePlayingAndDiesOutAfterStop)
{
    ParticleSystem& ps = Make("Sparkles");
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_FALSE(ps.IsAlive());
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    ps.Simulate(0.3f); // 10 per second
    EXPECT_EQ(ps.ParticleCount(), 3);
    _harness.Step(20, 10);
    EXPECT_GT(ps.ParticleCount(), 3) << "frames drive it too";
    ps.Stop();
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_TRUE(ps.IsAlive()) << "particles still alive after the stop";
    // 120 frames of 10 ms are 1.2 seconds, longer than the lifetime of 1, so even the last
    // particle is gone.
    _harness.Step(120, 10);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(GraphicsParticles, PauseFreezesParticles)
{
    ParticleSystem& ps = Make("Sparkles");
    ps.Emission().burstCount = 4;
    ps.Play();
    _harness.Step(2, 16);
    const int count = ps.ParticleCount();
    // At least 4, as the rate may add to the burst. It also guards the read of the first particle.
    ASSERT_GE(count, 4);
    const float age = ps.Particles()[0].age;
    ps.Pause();
    EXPECT_TRUE(ps.IsPaused());
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_FALSE(ps.IsStopped());
    // Two seconds are twice the lifetime, so particles that still aged would be gone.
    _harness.Step(200, 10);
    EXPECT_EQ(ps.ParticleCount(), count);
    EXPECT_FLOAT_EQ(ps.Particles()[0].age, age);
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
}

TEST_F(GraphicsParticles, PlayAndStopReachChildrenOnlyWhenAsked)
{
    ParticleSystem& root = Make("Root");
    ParticleSystem& child = Make("Child", &root.GetTransform());
    root.Play(false);
    EXPECT_TRUE(root.IsPlaying());
    EXPECT_FALSE(child.IsPlaying());
    root.Play(true);
    EXPECT_TRUE(child.IsPlaying());
    _harness.Step(20, 10);
    // The first argument leaves the child running; the second removes the particles at once
    // instead of letting them live out.
    root.Stop(false, true);
    EXPECT_EQ(root.ParticleCount(), 0);
    EXPECT_FALSE(root.IsAlive(false));
    EXPECT_TRUE(root.IsAlive(true)) << "the child still emits";
    root.Stop(true, true);
    EXPECT_FALSE(root.IsAlive(true));
}

TEST_F(GraphicsParticles, OneShotSystemStopsAfterItsDuration)
{
    ParticleSystem& ps = Make("Burst");
    ps.Main().loop = false;
    ps.Main().duration = 0.5f;
    ps.Emission().rateOverTime = 0;
    ps.Emission().burstCount = 5;
    ps.Play();
    // At 0.1 seconds the burst is out. At 0.6 the duration of 0.5 is over but the particles live
    // on; at 1.6 their lifetime of 1 has passed too.
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 5);
    ps.Simulate(0.5f);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
    ps.Simulate(1.0f);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(GraphicsParticles, CopiesPlayOnAwakeAndFaceTheCamera)
{
    ParticleSystem& ps = Make("Dot");
    ps.Main().startSpeed = 0;
    ps.Main().startSize = 2;
    ps.Main().startLifetime = 100;
    // Turned on before the copy is made, so the copy starts by itself. Speed 0 and the long
    // lifetime keep its one particle in place for the picture.
    ps.Main().playOnAwake = true;
    ps.Emission().rateOverTime = 0;
    ps.Emission().burstCount = 1;
    Material material(Shader::Find("Particle"));
    material.SetColor("_BaseColor", Color::Red());
    ps.SetSharedMaterial(&material);
    GameObject& copy = Instantiate(ps.GetGameObject());
    _harness.Step(2, 16);
    auto* copied = copy.GetComponent<ParticleSystem>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->IsPlaying()) << "plays on awake";
    copy.GetTransform().SetPosition({0, 0, 0});

    RenderTexture target(16, 16, 24);
    auto& cameraObject = GameObject::Create("Camera");
    cameraObject.GetTransform().SetPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(4);
    camera.SetClearFlags(CameraClearFlags::SolidColor);
    camera.SetBackgroundColor(Color::Black());
    camera.SetTargetTexture(&target);
    camera.Render();
    Imaging::Image image = target.ReadPixels();
    // A 2-unit quad at the origin: pixels 6..9 in both directions.
    EXPECT_EQ(PixelAt(image, 7, 8), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(image, 4, 8), (Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(copied->IsVisible());
}
