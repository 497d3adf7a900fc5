// Headless graphics on Mesa's software renderer: texture upload, read-back with PNG
// encoding of a phone-sized frame.

#include "platform/gfx/Graphics.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Texture2D.h"
#include "platform/image/ImageCodec.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Zenvar::Engine;

namespace
{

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
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Color32(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                            static_cast<uint8_t>(i >> 16), 255);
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
    Graphics::Clear(true, true, Color(0.2f, 0.4f, 0.6f, 1));
    for (auto _ : state)
    {
        auto png = screen.EncodeToPNG();
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(ReadBackAndEncodePhoneFrame)->Unit(benchmark::kMillisecond);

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

} // namespace

BENCHMARK_MAIN();
