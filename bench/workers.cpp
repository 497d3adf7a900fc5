// The native picture library: a character atlas of a 12-attachment outfit, and a
// 512x512 layered SVG picture.
#include "native/interop/WorkersLibrary.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Zenvar::Native;

namespace
{

// Makes small SVG drawings in two colourings and hands them to the native library, either as
// twelve attachments composed into one atlas or as three layers of a single picture. Drawings and
// colour swaps are prepared once, outside the timed loops. The native calls receive raw pointers
// into these handles and vectors, which must therefore outlive each call.
std::string Clothing(int variant)
{
    const std::string c = variant % 2 ? "#3366cc" : "#cc6633";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"60\" viewBox=\"0 0 40 60\">"
           "<path d=\"M4 4 C 20 0, 36 8, 36 20 L 30 56 Q 20 60 10 56 Z\" fill=\"" + c + "\" stroke=\"#222222\" stroke-width=\"2\"/>"
           "<circle cx=\"20\" cy=\"24\" r=\"6\" fill=\"#ffffff\"/><rect x=\"8\" y=\"36\" width=\"24\" height=\"6\" fill=\"#ff0000\"/></svg>";
}

void BM_RenderCharacterAtlasTwelveAttachments(benchmark::State& state)
{
    std::vector<SvgHandle> art;
    for (int i = 0; i < 12; ++i)
        art.emplace_back(Clothing(i));
    // The first colour, 204, 102, 51, is #cc6633, the fill of even variants; odd ones do not
    // contain it.
    std::vector<ColorSwap> swaps(12 * 4, ColorSwap{{204, 102, 51, 255}, {10, 200, 90, 255}});
    for (auto _ : state)
    {
        // Full size from the start, because attachments point at groups and growing the vector
        // would invalidate those pointers.
        std::vector<RenderGroup> groups(12);
        std::vector<RenderAttachment> attachments(12);
        for (int i = 0; i < 12; ++i)
        {
            groups[i].Hash = static_cast<uint64_t>(i + 1);
            groups[i].Rect = {i * 3, i * 2, 40, 60};
            // Each attachment has its own run of four swaps: number 5 uses entries 20 to 23.
            attachments[i] = {groups[i].Hash, art[i].Get(), &groups[i], groups[i].Rect, 4, &swaps[i * 4]};
        }
        NativeImageHandle atlas(WorkersLibrary::RenderCharacterAtlas(groups.data(), 12, attachments.data(), 12, 4));
        benchmark::DoNotOptimize(atlas.Get());
    }
}
BENCHMARK(BM_RenderCharacterAtlasTwelveAttachments)->Unit(benchmark::kMillisecond);

void BM_RasterizeLayeredSvg512(benchmark::State& state)
{
    SvgHandle base(Clothing(0));
    SvgHandle pattern(Clothing(1));
    SvgHandle emblem(Clothing(2));
    // Here the first colour is #3366cc, which only the pattern layer contains. Each layer's
    // entries start 32 apart, though the layers use just 2, 3 and 0 of them.
    std::vector<ColorSwap> swaps(3 * 32, ColorSwap{{51, 102, 204, 255}, {250, 20, 20, 255}});
    RasterizeLayer layers[] = {{0.5f, 0.5f, base.Get(), 2, &swaps[0]},
                               {0.5f, 0.5f, pattern.Get(), 3, &swaps[32]},
                               {0.5f, 0.0f, emblem.Get(), 0, &swaps[64]}};
    for (auto _ : state)
    {
        NativeImageHandle image(WorkersLibrary::RasterizeSVG(layers, 3, 512, 512, 8, 1));
        benchmark::DoNotOptimize(image.Get());
    }
}
BENCHMARK(BM_RasterizeLayeredSvg512)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
