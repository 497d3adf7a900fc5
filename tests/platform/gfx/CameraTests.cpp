/*
 * Renders small scenes through cameras into offscreen textures and checks the pixels read back,
 * together with visibility flags, coordinate conversions and the pipeline's hooks. The fixture
 * builds cameras and squares; a test then renders one camera, or a whole pipeline frame, and
 * compares a few pixels with fixed colours. On a 16 by 16 target the cameras show 8 world units,
 * two pixels a unit, with the origin between pixels 7 and 8. Image rows count from the top, so row
 * 6 is row 9 from the bottom, at world height 0.75.
 */
#include "GfxTestSupport.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshFilter.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/RenderPipeline.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/ScriptableRenderer.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/SkinnedMeshRenderer.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/SpriteRenderer.h"
#include "platform/gfx/Texture2D.h"
#include "support/EngineHarness.h"

using namespace Zenvar;
using namespace Zenvar::Engine;
using namespace Zenvar::Testing;

namespace
{

// Builds the scenes and owns their meshes. Materials and target textures stay with the test, since
// only their addresses go to renderers and cameras.
class GraphicsCameras : public GfxTest
{
protected:
    void TearDown() override
    {
        // Renderers and features that a test added live on in the pipeline after the test body, so
        // they are dropped here and cannot affect the next test.
        RenderPipeline::Reset();
        GfxTest::TearDown();
    }

    // An orthographic camera at z=-10 looking along +z, 8 units tall, into `target`.
    Camera& OrthoCamera(RenderTexture& target, int mask = ~0, float depth = 0)
    {
        auto& go = GameObject::Create("Camera");
        go.GetTransform().SetPosition({0, 0, -10});
        auto& camera = go.AddComponent<Camera>();
        camera.SetOrthographic(true);
        // Half the height of the view: 4 gives y from -4 to 4, and x the same on a square target.
        camera.SetOrthographicSize(4);
        camera.SetClearFlags(CameraClearFlags::SolidColor);
        camera.SetBackgroundColor(Color::Black());
        camera.SetTargetTexture(&target);
        camera.SetCullingMask(mask);
        camera.SetDepth(depth);
        camera.SetNearClipPlane(0.1f);
        camera.SetFarClipPlane(100);
        return camera;
    }

    // A square of `size` units with its lower-left corner at (x, y, z), drawn with `material`.
    MeshRenderer& Square(float x, float y, float z, float size, Material& material, int layer = 0)
    {
        // The filter gets a bare pointer, so the fixture owns the mesh. When the vector grows it
        // moves the unique_ptrs and not the meshes, which keeps the pointers of earlier squares
        // valid.
        _meshes.push_back(Quad(0, 0, size, size));
        auto& go = GameObject::Create("Square");
        go.GetTransform().SetPosition({x, y, z});
        go.SetLayer(layer);
        go.AddComponent<MeshFilter>().SetSharedMesh(_meshes.back().get());
        auto& renderer = go.AddComponent<MeshRenderer>();
        renderer.SetSharedMaterial(&material);
        return renderer;
    }

    // The caller must keep the returned material in a local that outlasts the rendering, because
    // Square passes on its address.
    Material Colored(const char* shader, const Color& color)
    {
        Material m(Shader::Find(shader));
        m.SetColor(color);
        return m;
    }

    EngineHarness _harness;
    std::vector<std::unique_ptr<Mesh>> _meshes;
};

} // namespace

// 8 world units over 16 pixels: the 2x2 square at the origin covers pixels 8..11.
TEST_F(GraphicsCameras, OrthographicCameraPutsTheQuadOnItsPixels)
{
    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    Material red = Colored("Unlit", Color::Red());
    Square(0, 0, 0, 2, red);
    camera.Render();
    Imaging::Image image = target.ReadPixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // World y goes up while image rows go down: row 6 becomes 9, within 8..11. Checking
            // all 256 pixels also catches a shifted or flipped quad that one sample could miss.
            int fromBottom = 15 - y;
            bool inside = x >= 8 && x < 12 && fromBottom >= 8 && fromBottom < 12;
            ASSERT_EQ(PixelAt(image, x, y), inside ? Red : Black) << x << "," << y;
        }
}

TEST_F(GraphicsCameras, CullingMaskLeavesOutOtherLayers)
{
    RenderTexture target(16, 16, 24);
    Material red = Colored("Unlit", Color::Red());
    MeshRenderer& renderer = Square(0, 0, 0, 2, red, 3);
    // The square is on layer 3, so bit 3 (value 8) decides: all bits or 8 alone draw it, all but 8
    // or an empty mask do not.
    struct Case
    {
        int mask;
        bool drawn;
    } cases[] = {{~0, true}, {1 << 3, true}, {~(1 << 3), false}, {0, false}};
    Camera& camera = OrthoCamera(target);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        camera.SetCullingMask(c.mask);
        // Cleared by hand, so that a true flag can only come from this render and not from the
        // case before.
        renderer.SetVisible(false);
        camera.Render();
        EXPECT_EQ(PixelAt(target.ReadPixels(), 9, 6), c.drawn ? Red : Black);
        EXPECT_EQ(renderer.IsVisible(), c.drawn);
    }
}

TEST_F(GraphicsCameras, RenderersOutsideTheViewAreNotVisible)
{
    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    Material red = Colored("Unlit", Color::Red());
    // The view covers x from -4 to 4 and starts at z=-9.9. The second square begins at x=20, past
    // the right edge, and the third lies ten units behind the camera.
    MeshRenderer& inside = Square(0, 0, 0, 2, red);
    MeshRenderer& beside = Square(20, 0, 0, 2, red);
    MeshRenderer& behind = Square(0, 0, -20, 2, red);
    camera.Render();
    EXPECT_TRUE(inside.IsVisible());
    EXPECT_FALSE(beside.IsVisible());
    EXPECT_FALSE(behind.IsVisible());
}

// Enabled cameras render in depth order: the deeper one draws last, over the other.
TEST_F(GraphicsCameras, CameraDepthOrdersTheirRendering)
{
    RenderTexture target(16, 16, 24);
    Material red = Colored("Unlit", Color::Red());
    Material green = Colored("Unlit", Color(0, 1, 0, 1));
    Square(0, 0, 0, 2, red, 1);
    Square(1, 1, 0, 2, green, 2);
    // Each camera sees one square's layer, so the camera drawn last decides the overlap. Red
    // covers pixels 8..11 and green 10..13 in both directions; they share 10 and 11.
    Camera& first = OrthoCamera(target, 1 << 1, 0);
    Camera& second = OrthoCamera(target, 1 << 2, 1);
    second.SetClearFlags(CameraClearFlags::Depth);
    for (bool greenLast : {true, false})
    {
        SCOPED_TRACE(greenLast);
        // The second camera stays at depth 1, so 0 or 2 puts the first before or after it. The
        // earlier camera clears the colour; the later one clears depth alone, which keeps the
        // earlier image and stops the equal z of the squares from deciding the overlap.
        first.SetDepth(greenLast ? 0 : 2);
        first.SetClearFlags(greenLast ? CameraClearFlags::SolidColor : CameraClearFlags::Depth);
        second.SetClearFlags(greenLast ? CameraClearFlags::Depth : CameraClearFlags::SolidColor);
        RenderPipeline::RenderFrame();
        Imaging::Image image = target.ReadPixels();
        EXPECT_EQ(PixelAt(image, 10, 15 - 10), greenLast ? Green : Red) << "the overlap";
        EXPECT_EQ(PixelAt(image, 8, 15 - 8), Red);
        EXPECT_EQ(PixelAt(image, 12, 15 - 12), Green);
    }
}

// Half-transparent red in front of half-transparent blue: drawn far to near the red
// ends on top whatever the order the renderers were made in.
TEST_F(GraphicsCameras, TransparentsAreDrawnBackToFront)
{
    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    Material red = Colored("Transparent", Color(1, 0, 0, 0.5f));
    Material blue = Colored("Transparent", Color(0, 0, 1, 0.5f));
    // Red is made first, so drawing in creation order would put blue on top. Far to near, blue
    // over black gives 0.5 blue, and red over that gives 0.5 red and 0.25 blue: 128 and 64 of 255,
    // give or take one for rounding.
    Square(0, 0, 1, 2, red);
    Square(0, 0, 5, 2, blue);
    camera.Render();
    Rgba p = PixelAt(target.ReadPixels(), 9, 6);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[2], 64, 1);
}

TEST_F(GraphicsCameras, OpaquesKeepTheNearerWithDepth)
{
    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    Material red = Colored("Unlit", Color::Red());
    Material blue = Colored("Unlit", Color(0, 0, 1, 1));
    Square(0, 0, 1, 2, red);
    Square(0, 0, 0.5f, 2, blue);
    camera.Render();
    EXPECT_EQ(PixelAt(target.ReadPixels(), 9, 6), Blue);
}

TEST_F(GraphicsCameras, SpriteSortingOrderWinsOverDistance)
{
    Texture2D white(4, 4);
    std::vector<Color32> pixels(16, Color32(255, 255, 255, 255));
    white.SetPixels32(pixels);
    white.Apply();
    // 4 texels at 2 per unit make a flat sprite 2 units wide and high.
    auto sprite = Sprite::Create(&white, Rect(0, 0, 4, 4), Vector2(0, 0), 2.0f);
    EXPECT_EQ(sprite->GetBounds().Size(), Vector3(2, 2, 0));

    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    auto make = [&](float z, const Color& color, int order) -> SpriteRenderer&
    {
        auto& go = GameObject::Create("Sprite");
        go.GetTransform().SetPosition({0, 0, z});
        auto& r = go.AddComponent<SpriteRenderer>();
        r.SetSprite(sprite.get());
        r.SetColor(color);
        r.SetSortingOrder(order);
        return r;
    };
    // Red is nearer, green has the higher order. Each later step changes one value and flips the
    // result: order -1 puts green below red's 0, then layer -1 puts red at the bottom although its
    // order is still the higher.
    SpriteRenderer& nearRed = make(1, Color::Red(), 0);
    SpriteRenderer& farGreen = make(5, Color(0, 1, 0, 1), 1);
    camera.Render();
    EXPECT_EQ(PixelAt(target.ReadPixels(), 9, 6), Green) << "higher order on top though farther";
    farGreen.SetSortingOrder(-1);
    camera.Render();
    EXPECT_EQ(PixelAt(target.ReadPixels(), 9, 6), Red);
    nearRed.SetSortingLayerValue(-1);
    camera.Render();
    EXPECT_EQ(PixelAt(target.ReadPixels(), 9, 6), Green) << "the sorting layer before the order";
}

TEST_F(GraphicsCameras, ViewportRectLimitsClearAndDrawing)
{
    RenderTexture target(16, 16, 24);
    // The camera neither clears with blue nor draws it, so blue that remains in the left half
    // shows that both the clear and the oversized square stayed out of it.
    Graphics::SetRenderTarget(&target);
    Graphics::Clear(true, true, Color(0, 0, 1, 1));
    Graphics::SetRenderTarget(nullptr);
    Camera& camera = OrthoCamera(target);
    camera.SetRect(Rect(0.5f, 0, 0.5f, 1));
    Material red = Colored("Unlit", Color::Red());
    Square(-100, -100, 0, 200, red);
    camera.Render();
    Imaging::Image image = target.ReadPixels();
    EXPECT_EQ(PixelAt(image, 3, 8), Blue);
    EXPECT_EQ(PixelAt(image, 12, 8), Red);
    EXPECT_EQ(camera.PixelRect(), Rect(8, 0, 8, 16));
}

TEST_F(GraphicsCameras, TargetIsSwitchedAndRestored)
{
    RenderTexture target(8, 8, 24), other(4, 4);
    Camera& camera = OrthoCamera(target);
    // A texture other than the camera's is active beforehand; Render has to switch to its own
    // target and then put this one back.
    Graphics::SetRenderTarget(&other);
    camera.Render();
    EXPECT_EQ(RenderTexture::Active(), &other);
}

TEST_F(GraphicsCameras, SkyMaterialFillsTheBackground)
{
    RenderTexture target(8, 8, 24);
    Camera& camera = OrthoCamera(target);
    Material sky(Shader::Find("Unlit"));
    sky.SetColor(Color(0, 1, 0, 1));
    // The scene has no objects and the solid background was black, so green can only come from the
    // sky material.
    camera.SetClearFlags(CameraClearFlags::Skybox);
    camera.SetSkyboxMaterial(&sky);
    camera.Render();
    EXPECT_EQ(PixelAt(target.ReadPixels(), 1, 1), Green);
}

TEST_F(GraphicsCameras, ScreenAndWorldPointsRoundTrip)
{
    RenderTexture target(200, 100);
    Camera& camera = OrthoCamera(target);
    struct Case
    {
        const char* name;
        bool orthographic;
    } cases[] = {{"orthographic", true}, {"perspective", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera.SetOrthographic(c.orthographic);
        // A point on the view axis lands in the middle of the 200 by 100 pixels in both
        // projections. Its z is the distance from the camera along the view, 5 + 10 = 15, and not
        // a depth from 0 to 1.
        Vector3 centre = camera.WorldToScreenPoint({0, 0, 5});
        EXPECT_NEAR(centre.x, 100, 1e-3);
        EXPECT_NEAR(centre.y, 50, 1e-3);
        EXPECT_NEAR(centre.z, 15, 1e-3);
        // Off the axis, so that the perspective division matters. The z of `p` carries the
        // distance of 13 that the way back needs.
        Vector3 p = camera.WorldToScreenPoint({1, 2, 3});
        Vector3 back = camera.ScreenToWorldPoint(p);
        EXPECT_NEAR(back.x, 1, 1e-3);
        EXPECT_NEAR(back.y, 2, 1e-3);
        EXPECT_NEAR(back.z, 3, 1e-3);
        // The ray through the centre runs straight along +z in both projections. It starts on the
        // near plane, at -10 + 0.1 = -9.9, and not at the camera.
        Ray ray = camera.ScreenPointToRay({100, 50, 0});
        EXPECT_NEAR(ray.direction.z, 1, 1e-4);
        EXPECT_NEAR(ray.origin.z, -10 + camera.NearClipPlane(), 1e-3);
    }
    // The loop ends in perspective, but the next check needs the even scale of 12.5 pixels a unit:
    // 4 units are 50 pixels, added to the centre at 100.
    camera.SetOrthographic(true);
    // 8 units over 100 pixels: the world's (4, 0) is the screen's right third.
    EXPECT_NEAR(camera.WorldToScreenPoint({4, 0, 0}).x, 150, 1e-3);
}

// A feature after the transparents inverts the camera image through a temporary target.
namespace
{

// Filters the camera's image in two blits, out to a temporary and back through `material`, and
// counts its runs for the test.
class InvertPass : public ScriptableRenderPass
{
public:
    Material* material = nullptr;
    int executed = 0;
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override
    {
        ++executed;
        CommandBuffer cmd;
        // Sampling a texture while drawing into it has no defined result in OpenGL, so the image
        // is first copied to a temporary of the same size. The name ties the commands together:
        // get it before the blits, release it after them.
        cmd.GetTemporaryRT("_copy", data.cameraTargetDescriptor.width, data.cameraTargetDescriptor.height);
        cmd.Blit(RenderTargetIdentifier::CameraTarget(), "_copy");
        cmd.Blit("_copy", RenderTargetIdentifier::CameraTarget(), material);
        cmd.ReleaseTemporaryRT("_copy");
        context.ExecuteCommandBuffer(cmd);
        context.Submit();
    }
};

// Owns an InvertPass and queues it whenever the renderer asks for passes; the public counters show
// tests when the pipeline called it.
class InvertFeature : public ScriptableRendererFeature
{
public:
    explicit InvertFeature(Material* material) : _material(material) {}
    // Must run before AddRenderPasses, which hands on `pass` as it is and would otherwise queue a
    // null pointer.
    void Create() override
    {
        ++created;
        pass = std::make_unique<InvertPass>();
        pass->renderPassEvent = RenderPassEvent::AfterRenderingTransparents;
        pass->material = _material;
    }
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) override
    {
        ++added;
        lastTarget = renderer.CameraColorTarget();
        (void)data;
        renderer.EnqueuePass(pass.get());
    }
    void Dispose() override
    {
        if (disposedOut)
            ++*disposedOut;
    }
    // The counter lives outside the feature, so it can be read after the pipeline has disposed of
    // the feature; null means that nobody counts.
    int* disposedOut = nullptr;
    std::unique_ptr<InvertPass> pass;
    int created = 0, added = 0;
    RenderTexture* lastTarget = nullptr;

private:
    Material* _material;
};

} // namespace

TEST_F(GraphicsCameras, RenderFeaturePassRunsAfterTransparentsForGameCameras)
{
    // Looked up by name first, so a shader already known under this name is used again. It writes
    // alpha 1, which the expected values below rely on.
    Shader* invert = Shader::Find("Test/InvertCamera");
    if (!invert)
        invert = Shader::FromSource("Test/InvertCamera", PassThroughVertex + R"(#fragment
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() { fragColor = vec4(1.0 - texture(_MainTex, v_uv).rgb, 1.0); }
)");
    Material invertMaterial(invert);
    auto renderer = std::make_unique<ScriptableRenderer>();
    auto& feature = renderer->AddFeature<InvertFeature>(&invertMaterial);
    // This hands over ownership but leaves the renderer object in place, so `feature` can be read
    // until the pipeline is reset.
    RenderPipeline::AddRenderer(std::move(renderer));

    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    // Alpha 1 makes it look opaque, but the transparent shader puts it in the later stage, so its
    // inversion shows that the pass ran after that stage.
    Material red = Colored("Transparent", Color(1, 0, 0, 1));
    Square(0, 0, 0, 2, red);
    camera.Render();
    Imaging::Image image = target.ReadPixels();
    EXPECT_EQ(PixelAt(image, 9, 6), (Rgba{0, 255, 255, 255})) << "the transparent red, inverted";
    EXPECT_EQ(PixelAt(image, 1, 1), (Rgba{255, 255, 255, 255})) << "the black background, inverted";
    EXPECT_EQ(feature.lastTarget, &target);

    camera.SetCameraType(CameraType::Preview);
    camera.Render();
    EXPECT_EQ(PixelAt(target.ReadPixels(), 9, 6), Red) << "no features for other cameras";
    EXPECT_EQ(feature.created, 1);
    EXPECT_EQ(feature.added, 1);
    EXPECT_EQ(feature.pass->executed, 1);
    int disposed = 0;
    feature.disposedOut = &disposed;
    // Done here, while `disposed` is still in scope. TearDown resets again, so Reset must accept a
    // second call.
    RenderPipeline::Reset();
    EXPECT_EQ(disposed, 1) << "the created feature is disposed with the pipeline";
}

TEST_F(GraphicsCameras, RendererIndexPicksTheConfiguration)
{
    Material invertMaterial(Shader::Find("Blit"));
    auto plain = std::make_unique<ScriptableRenderer>();
    auto withFeature = std::make_unique<ScriptableRenderer>();
    auto& feature = withFeature->AddFeature<InvertFeature>(&invertMaterial);
    RenderPipeline::AddRenderer(std::move(plain));
    // A camera that was given no index must leave this second renderer alone; once it has the
    // index, its next render asks the feature for passes.
    int index = RenderPipeline::AddRenderer(std::move(withFeature));

    RenderTexture target(8, 8, 24);
    Camera& camera = OrthoCamera(target);
    camera.Render();
    EXPECT_EQ(feature.added, 0);
    camera.SetRendererIndex(index);
    camera.Render();
    EXPECT_EQ(feature.added, 1);
}

TEST_F(GraphicsCameras, InstalledPipelineRendersEachFrameAfterTheBeginHook)
{
    RenderTexture target(8, 8, 24);
    Camera& camera = OrthoCamera(target);
    Material red = Colored("Unlit", Color::Red());
    // Fills the whole view. The hook recolours it through GetMaterial, which gives the renderer a
    // material of its own, so `red` must keep its colour.
    MeshRenderer& square = Square(-100, -100, 0, 200, red);
    std::vector<Camera*> seen;
    // The lambda holds locals by reference, so the hook has to be removed before the test returns,
    // through the same object that was added.
    RenderPipeline::BeginFrameHook hook(
        [&](const std::vector<Camera*>& cameras)
        {
            seen = cameras;
            // The hook runs before the cameras: what it changes shows in this frame.
            square.GetMaterial()->SetColor(Color(0, 1, 0, 1));
        });
    RenderPipeline::AddBeginFrameHook(hook);
    RenderPipeline::Install();
    _harness.Step();
    RenderPipeline::Uninstall();
    RenderPipeline::RemoveBeginFrameHook(hook);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], &camera);
    EXPECT_EQ(PixelAt(target.ReadPixels(), 4, 4), Green);
    EXPECT_EQ(red.GetColor(), Color::Red()) << "the shared material is untouched";
}

// Two bones: the upper half of the strip follows the second bone when it moves.
TEST_F(GraphicsCameras, SkinnedMeshFollowsItsBones)
{
    Mesh mesh;
    // Three rows of two vertices, at heights 0, 1 and 2. Only the top row follows bone 1, so
    // moving that bone stretches the upper quad and does not shift it.
    Vector3 v[] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 2, 0}, {2, 2, 0}};
    mesh.SetVertices(v);
    int tri[] = {0, 1, 2, 0, 2, 3, 3, 2, 5, 3, 5, 4};
    mesh.SetTriangles(tri);
    // Four bone indexes, then their four weights: each vertex gives its full weight to one bone.
    BoneWeight lower{0, 0, 0, 0, 1, 0, 0, 0}, upper{1, 0, 0, 0, 1, 0, 0, 0};
    BoneWeight weights[] = {lower, lower, lower, lower, upper, upper};
    mesh.SetBoneWeights(weights);
    // A bind pose takes a vertex from the mesh into the space of its resting bone. The chest rests
    // at y=1, hence -1: a top vertex at 2 becomes 1, and the chest's height brings it back to 2.
    Matrix4x4 bindposes[] = {Matrix4x4::Identity(), Matrix4x4::Translate({0, -1, 0})};
    mesh.SetBindposes(bindposes);

    auto& root = GameObject::Create("Body");
    auto& hips = GameObject::Create("Hips");
    hips.GetTransform().SetParent(&root.GetTransform());
    auto& chest = GameObject::Create("Chest");
    chest.GetTransform().SetParent(&hips.GetTransform());
    chest.GetTransform().SetLocalPosition({0, 1, 0});
    auto& skinned = root.AddComponent<SkinnedMeshRenderer>();
    skinned.SetSharedMesh(&mesh);
    // Bones are numbered in the order of the paths, so Hips is 0 and Hips/Chest 1, as the weights
    // expect. The path that matches no object is reported back, and no vertex uses it.
    EXPECT_EQ(skinned.SetBonesByPath(root.GetTransform(), {"Hips", "Hips/Chest", "Hips/Tail"}),
              std::vector<std::string>{"Hips/Tail"});
    Material red = Colored("Unlit", Color::Red());
    skinned.SetSharedMaterial(&red);

    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    camera.Render();
    // Pixel row r (from the bottom) shows world height (r + 0.5) / 2 - 4.
    EXPECT_EQ(PixelAt(target.ReadPixels(), 9, 15 - 11), Red);
    EXPECT_EQ(PixelAt(target.ReadPixels(), 9, 15 - 13), Black) << "the top edge at y=2 before";
    // The top row moves to 1 + 2 = 3. Row 13 shows height 2.75 and turns red, while row 14 shows
    // 3.25 and stays black.
    chest.GetTransform().SetLocalPosition({0, 2, 0});
    camera.Render();
    Imaging::Image image = target.ReadPixels();
    EXPECT_EQ(PixelAt(image, 9, 15 - 13), Red) << "stretched up to y=3";
    EXPECT_EQ(PixelAt(image, 9, 15 - 14), Black);
    EXPECT_EQ(PixelAt(image, 9, 15 - 9), Red) << "the lower bone's half stays";
    EXPECT_NEAR(skinned.GetBounds().Max().y, 3, 1e-4);

    // A copy of the body bends with its own bones.
    GameObject& copy = Instantiate(root);
    auto* copied = copy.GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(copied, nullptr);
    Transform* copiedChest = copy.GetTransform().Find("Hips/Chest");
    ASSERT_NE(copiedChest, nullptr);
    // The copy must point at its own children, not at the original's. With its chest at 5 the top
    // reaches 1 + 5 = 6.
    EXPECT_EQ(copied->Bones()[1], copiedChest);
    copiedChest->SetLocalPosition({0, 5, 0});
    EXPECT_NEAR(copied->GetBounds().Max().y, 6, 1e-4);
    EXPECT_NEAR(skinned.GetBounds().Max().y, 3, 1e-4) << "the original keeps its pose";
}

namespace
{

// A renderer whose mesh is made anew for each frame, as a skeleton's is.
class FrameMeshRenderer : public Renderer
{
public:
    float height = 1;
    int built = 0;
    // Refills the one member mesh at each call, so a new `height` shows in the next draw. The
    // renderer keeps ownership, and the next call overwrites what the pointer shows.
    Mesh* RenderMesh() override
    {
        Vector3 v[] = {{0, 0, 0}, {2, 0, 0}, {2, height, 0}, {0, height, 0}};
        int tri[] = {0, 1, 2, 0, 2, 3};
        _mesh.SetVertices(v);
        _mesh.SetTriangles(tri);
        ++built;
        return &_mesh;
    }

private:
    Mesh _mesh;
};

} // namespace

TEST_F(GraphicsCameras, DerivedRendererDrawsItsOwnMeshAndCommandListsDrawIt)
{
    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    auto& go = GameObject::Create("Skeleton");
    auto& custom = go.AddComponent<FrameMeshRenderer>();
    Material red = Colored("Unlit", Color::Red());
    custom.SetSharedMaterial(&red);
    custom.height = 3;
    camera.Render();
    Imaging::Image image = target.ReadPixels();
    EXPECT_EQ(PixelAt(image, 9, 15 - 13), Red) << "world height 2.75 is inside the 3-unit mesh";
    EXPECT_GT(custom.built, 0);

    // A mask drawn through a command list with another material.
    RenderTexture mask(16, 16);
    Material white = Colored("Unlit", Color::White());
    white.SetName("Mask");
    CommandBuffer commands;
    // No camera drives this list, so it sets target, clear and matrices itself before the draw.
    // The camera's own matrices put the mask on the same pixels as the image above.
    commands.SetRenderTarget(&mask);
    commands.ClearRenderTarget(false, true, Color::Black());
    commands.SetViewProjectionMatrices(camera.WorldToCameraMatrix(), camera.ProjectionMatrix());
    commands.DrawRenderer(&custom, &white);
    // Entries follow the order of recording: target, clear and matrices are 0 to 2, so the draw is
    // 3, named after the material that replaces red.
    EXPECT_EQ(commands.Descriptions()[3], "DrawRenderer Mask");
    Graphics::ExecuteCommandBuffer(commands);
    EXPECT_EQ(PixelAt(mask.ReadPixels(), 9, 15 - 9), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(mask.ReadPixels(), 2, 2), Black);
}

// A top-down depth camera into a depth-only target, then read as a texture.
TEST_F(GraphicsCameras, DepthOnlyCameraFillsADepthTexture)
{
    RenderTexture depth(16, 16, 32, RenderTextureFormat::Depth);
    Camera& camera = OrthoCamera(depth);
    // Orthographic depth is linear between the planes, so with 0 and 20 the square gets 10 / 20 =
    // 0.5, read back as about 128. Where nothing is drawn, the cleared depth of 1 reads as 255.
    camera.SetNearClipPlane(0);
    camera.SetFarClipPlane(20);
    Material any = Colored("Unlit", Color::Red());
    Square(0, 0, 0, 4, any); // 10 units in front of the camera: half the depth range
    camera.Render();
    RenderTexture colour(16, 16);
    colour.SetFilterMode(FilterMode::Point);
    Graphics::Blit(&depth, &colour);
    Imaging::Image image = colour.ReadPixels();
    EXPECT_NEAR(PixelAt(image, 9, 6)[0], 128, 2);
    EXPECT_EQ(PixelAt(image, 2, 2)[0], 255);
}

TEST_F(GraphicsCameras, CopiedObjectsBringTheirOwnCameraAndRenderer)
{
    RenderTexture target(16, 16, 24);
    Camera& camera = OrthoCamera(target);
    Material red = Colored("Unlit", Color::Red());
    MeshRenderer& square = Square(0, 0, 0, 2, red);
    // The copy keeps its settings, the target texture included: once the original camera is
    // destroyed, what reaches `target` comes from the copy.
    GameObject& cameraCopy = Instantiate(camera.GetGameObject());
    GameObject& squareCopy = Instantiate(square.GetGameObject());
    // World -4..-2 is pixels 0..3 from the lower left, so the sample at column 1, row 14 from the
    // top, falls inside.
    squareCopy.GetTransform().SetPosition({-4, -4, 0});
    auto cameras = Camera::AllCameras();
    EXPECT_EQ(cameras.size(), 2u);
    EXPECT_NE(std::find(cameras.begin(), cameras.end(), cameraCopy.GetComponent<Camera>()), cameras.end());
    // `camera` must not be used after this line. The list of cameras shrinks at once, without
    // waiting for a frame.
    DestroyImmediate(&camera.GetGameObject());
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
    RenderPipeline::RenderFrame();
    Imaging::Image image = target.ReadPixels();
    EXPECT_EQ(PixelAt(image, 1, 14), Red) << "the copied square";
    EXPECT_EQ(PixelAt(image, 9, 6), Red);
    EXPECT_TRUE(squareCopy.GetComponent<MeshRenderer>()->IsVisible());
}
