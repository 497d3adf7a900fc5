// Headless graphics on Mesa's software renderer: texture upload, read-back with PNG
// encoding of a phone-sized frame.

#include "platform/engine/EngineLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshFilter.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/RenderPipeline.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/SpriteRenderer.h"
#include "platform/gfx/Texture2D.h"
#include "platform/image/ImageCodec.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Zenvar::Engine;

namespace
{

// Measures texture upload, screen read-back with and without PNG encoding, and the drawing of a
// full frame, against one headless device of 390 x 844 pixels. Device creates it on the first call
// and keeps it until the program ends, so its creation is not part of a timed loop. The benchmarks
// share its screen, and what one draws there stays for the next to read.
GraphicsDevice& Device()
{
    static std::unique_ptr<GraphicsDevice> device = GraphicsDevice::CreateHeadless(390, 844);
    return *device;
}

void TextureUpload1024(benchmark::State& state)
{
    auto& device = Device();
    Texture2D texture(1024, 1024);
    std::vector<Color32> pixels(1024 * 1024);
    // Spreads the index over the colour channels: pixel 66051 becomes red 3, green 2, blue 1. The
    // 2^20 indices fit in these 24 bits, so no two pixels are equal.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Color32(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                            static_cast<uint8_t>(i >> 16), 255);
    // Filled once, outside the loop, so that an iteration covers the upload and not the copying of
    // pixels into the texture.
    texture.SetPixels32(pixels);
    for (auto _ : state)
    {
        texture.Apply(false);
        device.Present(); // waits for the upload to finish
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024 * 4);
}
BENCHMARK(TextureUpload1024)->Unit(benchmark::kMillisecond);

void ReadBackAndEncodePhoneFrame(benchmark::State& state)
{
    auto& device = Device();
    RenderTexture& screen = device.Screen();
    Graphics::SetRenderTarget(&screen);
    // Gives the screen known contents whichever benchmark ran before. A single flat colour
    // compresses easily, so the PNG time is that of a simple picture.
    Graphics::Clear(true, true, Color(0.2f, 0.4f, 0.6f, 1));
    for (auto _ : state)
    {
        auto png = screen.EncodeToPNG();
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(ReadBackAndEncodePhoneFrame)->Unit(benchmark::kMillisecond);

// Reads the same screen without encoding it. The gap to ReadBackAndEncodePhoneFrame shows roughly
// what the encoding costs.
void ReadBackPhoneFrame(benchmark::State& state)
{
    auto& device = Device();
    for (auto _ : state)
    {
        auto image = device.Screen().ReadPixels();
        benchmark::DoNotOptimize(image.Rgba.data());
    }
}
BENCHMARK(ReadBackPhoneFrame)->Unit(benchmark::kMillisecond);

// A phone-sized frame: 300 sprites and 50 textured meshes through one camera.
void FrameOfSpritesAndMeshes(benchmark::State& state)
{
    auto& device = Device();
    EngineLoop::Initialize();
    Texture2D texture(64, 64);
    std::vector<Color32> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Color32(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 3), 200, 255);
    texture.SetPixels32(pixels);
    texture.Apply();
    auto sprite = Sprite::Create(&texture, Rect(0, 0, 64, 64), Vector2(0.5f, 0.5f), 100);
    Mesh quad;
    Vector3 v[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Vector2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The two triangles share the diagonal from corner 0 to corner 2, so four vertices are enough
    // for the quad.
    int tri[] = {0, 1, 2, 0, 2, 3};
    quad.SetVertices(v);
    quad.SetUVs(0, uv);
    quad.SetTriangles(tri);
    Material textured(Shader::Find("Unlit"));
    textured.EnableKeyword("_TEXTURE");
    textured.SetMainTexture(&texture);

    auto& cameraObject = GameObject::Create("Camera");
    cameraObject.GetTransform().SetPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.SetOrthographic(true);
    // The size is half the visible height: 4.22 gives 8.44 units over 844 rows, or 100 pixels per
    // unit. The width is then 3.9 units, from -1.95 to 1.95.
    camera.SetOrthographicSize(8.44f / 2);
    camera.SetClearFlags(CameraClearFlags::SolidColor);
    for (int i = 0; i < 300; ++i)
    {
        auto& go = GameObject::Create("Sprite");
        // Lays the sprites out in 15 columns and 20 rows, with x from -1.9 to 1.74 and y from -4
        // to 3.6, so their positions lie inside the camera's view.
        go.GetTransform().SetPosition({static_cast<float>(i % 15) * 0.26f - 1.9f,
                                       static_cast<float>(i / 15) * 0.4f - 4, static_cast<float>(i % 7)});
        auto& r = go.AddComponent<SpriteRenderer>();
        r.SetSprite(sprite.get());
        // Orders 0 to 4 take turns, so creation order is not drawing order and the sprites have to
        // be sorted.
        r.SetSortingOrder(i % 5);
    }
    for (int i = 0; i < 50; ++i)
    {
        auto& go = GameObject::Create("Mesh");
        go.GetTransform().SetPosition(
            {static_cast<float>(i % 10) * 0.4f - 2, static_cast<float>(i / 10) * 0.8f - 2, 3});
        go.AddComponent<MeshFilter>().SetSharedMesh(&quad);
        go.AddComponent<MeshRenderer>().SetSharedMaterial(&textured);
    }
    // One full step before timing, so that what the loop does with newly created objects stays out
    // of the result.
    EngineLoop::Step();
    for (auto _ : state)
    {
        // Called directly rather than through EngineLoop::Step, which keeps the rest of the loop's
        // work out of the time.
        RenderPipeline::RenderFrame();
        device.Present();
    }
    // The components were given pointers to the local sprite, mesh and material, so the loop is
    // shut down while these still exist.
    EngineLoop::Shutdown();
}
BENCHMARK(FrameOfSpritesAndMeshes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
