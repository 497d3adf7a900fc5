/*
 * Runs the TweenExtensions helpers against scene objects, materials, a camera, an audio source and
 * a plain Box, and checks the values they write. Each test sets up a target, starts tweens with
 * Play, advances time with Frame and compares the properties with values worked out by hand. One
 * Frame step is a quarter of the one-second duration, so Frame(2) is the midpoint. The tween
 * context is shared, so the failure tests compare its count of created tweens before and after the
 * call.
 */
#include "TweenTestSupport.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Exceptions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MaterialPropertyBlock.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/SpriteRenderer.h"
#include "tween/Internals/TweenContext.h"
#include "tween/ShaderPropertyIds.h"
#include "tween/TweenExtensions.h"

#include <cmath>

namespace TweenTests
{
namespace
{

using namespace Zenvar::Engine;
using Kiv::Tweening::Tween;
using Kiv::Tweening::TweenExtensions;
using Kiv::Tweening::Internals::TweenContext;

class CreationHelperTest : public TweenFixture
{
protected:
    // Runs every tween to its end (each lasts one second).
    void Finish() { Frame(4); }
};

TEST_F(CreationHelperTest, TransformHelpersAnimateTheirProperties)
{
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b");
    Transform& ta = a.GetTransform();
    Transform& tb = b.GetTransform();
    // Moves b away from the origin, so a helper that aimed at the point (1, 0, 1) would turn a and
    // b differently in the look test below.
    tb.SetPosition({5, -2, 9});

    TweenExtensions::TweenLocalRotation(ta, Vector3{0, 90, 0}).Play();
    TweenExtensions::TweenLocalScale(tb, 0.5f, 2.0f).Play();
    TweenExtensions::TweenLocalPosition(ta, {3, 4, 5}, Kiv::Tweening::Vector3Options::IgnoreZ).Play();
    Frame(2);
    // Halfway from 0.5 to 2 is 0.5 + 1.5 * 0.5 = 1.25. The position reaches 3 * 0.5 = 1.5 in x,
    // while IgnoreZ holds z at 0 instead of letting it reach 2.5.
    EXPECT_FLOAT_EQ(tb.LocalScale().x, 1.25f);
    EXPECT_FLOAT_EQ(tb.LocalScale().z, 1.25f);
    EXPECT_FLOAT_EQ(ta.LocalPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(ta.LocalPosition().z, 0);
    // Half way: 45 degrees about the vertical axis.
    EXPECT_NEAR(ta.LocalRotation().y, std::sin(M_PI / 8), 1e-5);
    // A quaternion stores the sine and cosine of half the angle, so 45 degrees appears as pi / 8
    // here and the full 90 degrees as pi / 4 below.
    EXPECT_NEAR(ta.LocalRotation().w, std::cos(M_PI / 8), 1e-5);
    Frame(2);
    EXPECT_NEAR(ta.LocalRotation().y, std::sin(M_PI / 4), 1e-5);
    EXPECT_NEAR(ta.LocalRotation().w, std::cos(M_PI / 4), 1e-5);
    EXPECT_FLOAT_EQ(tb.LocalScale().y, 2);

    // A look direction, not a point: both end at the same rotation wherever they are.
    TweenExtensions::TweenLookAt(ta, {1, 0, 1}).Play();
    TweenExtensions::TweenLookAt(tb, {1, 0, 1}).Play();
    TweenExtensions::TweenPosition(tb, {0, 1, 0}).Play();
    Finish();
    EXPECT_TRUE(ta.Rotation() == tb.Rotation());
    EXPECT_TRUE(ta.Rotation() == Quaternion::LookRotation({1, 0, 1}));
    EXPECT_TRUE(tb.Position() == Vector3(0, 1, 0));
    a.Destroy();
    b.Destroy();
}

class MaterialHelperTest : public CreationHelperTest
{
public:
    // Shaders live on a device: a headless one for the suite.
    static void SetUpTestSuite()
    {
        s_device = GraphicsDevice::CreateHeadless(4, 4);
        s_shader =
            Shader::FromSource("TweenHelperTest", "#vertex\nvoid main() {}\n#fragment\nvoid main() {}\n");
    }
    static void TearDownTestSuite() { s_device.reset(); }

protected:
    // Runs for each test after SetUpTestSuite, so the shader pointer is already set when the
    // material is built from it.
    MaterialHelperTest() : _material(s_shader) {}
    static std::unique_ptr<GraphicsDevice> s_device;
    static Shader* s_shader;
    Material _material;
};

std::unique_ptr<GraphicsDevice> MaterialHelperTest::s_device;
Shader* MaterialHelperTest::s_shader = nullptr;

TEST_F(MaterialHelperTest, AlphaKeepsTheColourChannels)
{
    _material.SetColor(Color{1, 0, 0, 1});
    TweenExtensions::TweenAlpha(_material, 0.5f).Play();
    GameObject& object = GameObject::Create("sprite");
    auto& sprite = object.AddComponent<SpriteRenderer>();
    // Three different channel values make it show if the helper overwrote or mixed up red, green
    // and blue while fading alpha.
    sprite.SetColor(Color{0.2f, 0.4f, 0.6f, 1});
    TweenExtensions::TweenAlpha(sprite, 0.0f).Play();
    Finish();
    EXPECT_TRUE(_material.GetColor() == Color(1, 0, 0, 0.5f));
    EXPECT_TRUE(sprite.GetColor() == Color(0.2f, 0.4f, 0.6f, 0));
    object.Destroy();
}

TEST_F(MaterialHelperTest, CameraFieldOfView)
{
    GameObject& object = GameObject::Create("camera");
    auto& camera = object.AddComponent<Camera>();
    camera.SetFieldOfView(60);
    TweenExtensions::TweenFieldOfView(camera, 30).EaseInQuadratic().Play();
    Frame(2);
    // At t = 0.5 the quadratic ease gives 0.25, so the angle has moved a quarter of the way from
    // 60 to 30, which is 52.5.
    EXPECT_FLOAT_EQ(camera.FieldOfView(), 60 - 30 * 0.25f);
    object.Destroy();
}

TEST_F(MaterialHelperTest, ShaderPropertiesByNameAndNumber)
{
    _material.SetFloat("_Glow", 1);
    _material.SetVector("_Offset", {0, 0, 0, 0});
    MaterialPropertyBlock block;
    block.SetColor("_Tint", Color{0, 0, 0, 1});

    TweenExtensions::TweenFloat(_material, "_Glow", 3.0f).Play();
    int offsetId = Kiv::Tweening::ShaderPropertyIds::PropertyToId("_Offset");
    TweenExtensions::TweenVector(_material, offsetId, {4, 4, 4, 4}, Kiv::Tweening::Vector4Options::IgnoreW)
        .Play();
    TweenExtensions::TweenColor(block, "_Tint", Color{1, 1, 1, 0}, Kiv::Tweening::ColorOptions::IgnoreA)
        .Play();
    Frame(2);
    // Halfway, _Glow is 1 + 2 * 0.5 = 2 and _Offset is 2 in x, y and z. The ignored components
    // keep what the target held: w stays 0 and the tint's alpha stays 1, although their end values
    // were 4 and 0.
    EXPECT_FLOAT_EQ(_material.GetFloat("_Glow"), 2);
    EXPECT_TRUE(_material.GetVector("_Offset") == Vector4(2, 2, 2, 0));
    EXPECT_TRUE(*block.GetVector("_Tint") == Vector4(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(MaterialHelperTest, AMissingPropertyFailsBeforeATweenIsMadeAndIsNotCached)
{
    size_t created = TweenContext::GetStateCount(TweenContext::State::Created);
    // The second attempt must reach the same exception as the first, which it would not if the
    // failed lookup had left an entry behind.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            TweenExtensions::TweenFloat(_material, "_Missing", 1.0f);
            ADD_FAILURE();
        }
        catch (const Zenvar::InvalidOperationException& e)
        {
            EXPECT_STREQ(e.what(), "Specified material proerty does not exist");
        }
    }
    MaterialPropertyBlock block;
    EXPECT_THROW(TweenExtensions::TweenColor(block, "_Missing", Color{}), Zenvar::InvalidOperationException);
    EXPECT_EQ(TweenContext::GetStateCount(TweenContext::State::Created), created);

    // Adding the property makes the same call succeed, so the earlier failures were not remembered
    // for this name.
    _material.SetFloat("_Missing", 0);
    TweenExtensions::TweenFloat(_material, "_Missing", 1.0f).Play();
    Finish();
    EXPECT_FLOAT_EQ(_material.GetFloat("_Missing"), 1);
}

TEST_F(CreationHelperTest, AudioSourceVolume)
{
    auto device = Zenvar::Audio::AudioDevice::CreateSilent();
    Zenvar::Audio::AudioSource source(*device);
    source.SetVolume(1);
    TweenExtensions::TweenVolume(source, 0).Play();
    Frame();
    EXPECT_FLOAT_EQ(source.Volume(), 0.75f);
    // The tween still has three quarters of a second to run and the source is a local, so it is
    // stopped before the source is destroyed.
    Tween::StopAll(false);
}

TEST_F(CreationHelperTest, ByNameHelpersAndShortcuts)
{
    Box box{2};
    size_t created = TweenContext::GetStateCount(TweenContext::State::Created);
    EXPECT_THROW(TweenExtensions::TweenFloat(box, "missing", 1.0f), Zenvar::InvalidOperationException);
    EXPECT_EQ(TweenContext::GetStateCount(TweenContext::State::Created), created) << "no tween was made";

    TweenExtensions::TweenFloat(box, "value", 6.0f).Play();
    TweenExtensions::TweenInt(box, "count", 10, Kiv::Tweening::IntOptions::RoundUp).Play();
    Frame();
    // A quarter of the way from 2 to 6 is 2 + 4 * 0.25 = 3.
    EXPECT_FLOAT_EQ(box.value, 3);
    EXPECT_EQ(box.count, 3); // 2.5 rounded up

    Tween wait = TweenExtensions::TweenWait(box, 1).Id(4).Play();
    Tween group = TweenExtensions::TweenGroup(box).Element(Tween::Wait(box, 1)).Id(4).Play();
    // The plain wait and the group both carry id 4, so one call ends both. The value and count
    // tweens were started without that id and keep running.
    TweenExtensions::TweenStop(box, 4, false);
    EXPECT_FALSE(wait.isValid());
    EXPECT_FALSE(group.isValid());
    EXPECT_TRUE(Tween::IsAnyTweenAnimating()) << "the tweens of another id go on";
}

} // namespace
} // namespace TweenTests
