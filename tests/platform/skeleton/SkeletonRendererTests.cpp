#include "SkeletonFixture.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Shader.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonDataHolder.h"
#include "platform/skeleton/SkeletonRenderer.h"
#include "platform/skeleton/SkeletonView.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Skeletal;

namespace
{

// The fixture's regions on two pages: body and cloth on the first, the heads on the second.
const char* const TwoPageAtlas = R"(
one.png
size: 64, 32
body
  xy: 32, 0
  size: 32, 32
cloth
  xy: 0, 16
  size: 16, 16

two.png
size: 64, 32
head
  xy: 0, 0
  size: 16, 16
  orig: 20, 20
  offset: 2, 2
head-blue
  rotate: true
  xy: 16, 0
  size: 8, 16
)";

struct TextureSetter : ITextureLoader
{
    explicit TextureSetter(std::vector<Engine::Material*> materials) : Materials(std::move(materials)) {}
    std::vector<Engine::Material*> Materials;
    size_t Next = 0;
    void Load(AtlasPage& page, const std::string&) override { page.RendererObject = Materials[Next++]; }
    void Unload(void*) override {}
};

class SkeletonRendering : public ::testing::Test
{
protected:
    // The materials and the loader outlive the scene objects of every test (the atlas
    // hands its pages back to the loader when the last view goes).
    static void SetUpTestSuite()
    {
        s_device = Engine::GraphicsDevice::CreateHeadless(64, 64);
        s_first = std::make_unique<Engine::Material>(Engine::Shader::Find("Unlit"));
        s_second = std::make_unique<Engine::Material>(Engine::Shader::Find("Unlit"));
        s_loader = std::make_unique<TextureSetter>(std::vector<Engine::Material*>{s_first.get(), s_second.get()});
    }
    static void TearDownTestSuite()
    {
        s_loader.reset();
        s_first.reset();
        s_second.reset();
        s_device.reset();
    }

    static inline std::unique_ptr<Engine::GraphicsDevice> s_device;
    static inline std::unique_ptr<Engine::Material> s_first;
    static inline std::unique_ptr<Engine::Material> s_second;
    static inline std::unique_ptr<TextureSetter> s_loader;
    Zenvar::Testing::EngineHarness _harness;
    Engine::Material& _first = *s_first;
    Engine::Material& _second = *s_second;
    std::shared_ptr<Atlas> _atlas{Atlas::Parse(TwoPageAtlas, "", (s_loader->Next = 0, s_loader.get()))};
    std::shared_ptr<SkeletonView> _view{
        std::make_shared<SkeletonView>(SkeletonDataHolder::FromJson(Skeletal::Testing::FixtureSkeleton, _atlas))};

    SkeletonRenderer& MakeRenderer()
    {
        auto& go = Engine::GameObject::Create("Skeleton");
        auto& renderer = go.AddComponent<SkeletonRenderer>();
        renderer.SetSkeletonView(_view);
        return renderer;
    }
};

TEST_F(SkeletonRendering, SlotsBecomeVerticesInDrawOrderBatchedByPage)
{
    SkeletonRenderer& renderer = MakeRenderer();
    Engine::Mesh& mesh = *renderer.RenderMesh();
    // body (page one) then head (page two); cloth shows nothing in the setup pose.
    ASSERT_EQ(mesh.VertexCount(), 8);
    ASSERT_EQ(mesh.SubMeshCount(), 2);
    EXPECT_EQ(renderer.SharedMaterials(), (std::vector<Engine::Material*>{&_first, &_second}));
    EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(mesh.GetTriangles(1), (std::vector<int>{4, 5, 6, 6, 7, 4}));
    // The body's 32x32 quad is centred on the root bone at (10, 0).
    EXPECT_FLOAT_EQ(mesh.Vertices()[0].x, -6);
    EXPECT_FLOAT_EQ(mesh.Vertices()[0].y, -16);
    EXPECT_FLOAT_EQ(mesh.Vertices()[2].x, 26);
    // The head slot is tinted red; the body keeps white.
    EXPECT_EQ(mesh.Colors32()[4].r, 255);
    EXPECT_EQ(mesh.Colors32()[4].g, 0);
    EXPECT_EQ(mesh.Colors32()[0].g, 255);
    // The body region's u runs 0.5..1 of its page.
    EXPECT_FLOAT_EQ(mesh.UVs(0)[0].x, 0.5f);

    // Showing the cloth mesh (page one) after the head makes a third run; moving the
    // body to the back merges it with the cloth.
    _view->Skeleton().SetAttachment("cloth", "cloth");
    renderer.UpdateMesh();
    EXPECT_EQ(renderer.RenderMesh()->SubMeshCount(), 3);
    EXPECT_EQ(renderer.SharedMaterials(), (std::vector<Engine::Material*>{&_first, &_second, &_first}));
    _view->Skeleton().Data().FindAnimation("shuffle")->Apply(_view->Skeleton(), -1, 0, false, nullptr, 1);
    renderer.UpdateMesh();
    EXPECT_EQ(renderer.SharedMaterials(), (std::vector<Engine::Material*>{&_second, &_first}));
    EXPECT_EQ(renderer.RenderMesh()->VertexCount(), 12);
}

TEST_F(SkeletonRendering, AdvancesTheAnimationEachFrame)
{
    SkeletonRenderer& renderer = MakeRenderer();
    auto entry = _view->AnimationState().SetAnimation(0, "wave", false);
    _harness.Step(5, 100);
    const float played = entry->TrackTime();
    ASSERT_GT(played, 0.3f);
    ASSERT_LT(played, 1.0f);
    // The root moves 10 per second of the animation, and the body's left edge with it.
    EXPECT_NEAR(renderer.RenderMesh()->Vertices()[0].x, -6 + 10 * played, 1e-3f);
    renderer.SetAdvancesAnimation(false);
    _harness.Step(2, 100);
    EXPECT_FLOAT_EQ(entry->TrackTime(), played);
}

TEST_F(SkeletonRendering, DrawsRealPixelsThroughACamera)
{
    Engine::RenderTexture target(16, 16, 24);
    auto& cameraObject = Engine::GameObject::Create("Camera");
    cameraObject.GetTransform().SetPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(4);
    camera.SetClearFlags(Engine::CameraClearFlags::SolidColor);
    camera.SetBackgroundColor(Engine::Color::Black());
    camera.SetTargetTexture(&target);
    camera.SetNearClipPlane(0.1f);
    camera.SetFarClipPlane(100);

    Engine::Material sprite(Engine::Shader::Find("Sprite"));
    _first = sprite;
    Skeleton& skeleton = _view->Skeleton();
    skeleton.SetAttachment("head", "");
    // At 1/8 scale the 32-unit body spans x -0.75..3.25 and y -2..2, 2 pixels a unit.
    skeleton.ScaleX = skeleton.ScaleY = 0.125f;
    skeleton.Color = {0, 1, 0, 1};
    skeleton.UpdateWorldTransform();
    MakeRenderer();
    camera.Render();
    Imaging::Image image = target.ReadPixels();
    auto pixel = [&](int x, int fromBottom)
    {
        const uint8_t* p = image.Pixel(x, 15 - fromBottom);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(10, 8), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(7, 5), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(3, 8), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(10, 13), (std::array<int, 4>{0, 0, 0, 255}));
}

} // namespace
