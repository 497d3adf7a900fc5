/*
 * Exercises the native workers library through its C++ binding: loading the library, decoding and
 * encoding images, rasterising SVG layers and drawing characters. Inputs are built in memory, the
 * library returns pixel buffers, and PixelAt reads single pixels to compare with known colours.
 * Handle objects release images and documents, while tests that use the raw calls release the
 * results themselves. Bad input to the library gives a null result; the binding adds exceptions
 * for a missing library, a missing entry point and some bad arguments.
 */
#include "native/interop/WorkersLibrary.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>

using namespace Zenvar::Native;

namespace
{

// One flat colour fills the whole canvas, so a pixel taken well inside the drawn shape has an
// exact colour without blending from an edge.
std::string Square(const char* color, int size = 4)
{
    const std::string s = std::to_string(size);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + s + "\" height=\"" + s + "\"><rect width=\"" + s +
           "\" height=\"" + s + "\" fill=\"" + color + "\"/></svg>";
}

// The coordinates and the frame are not checked, so callers must stay inside the image.
std::array<uint8_t, 4> PixelAt(const NativeImageData& image, int x, int y, int frame = 0)
{
    // Frames follow one another and rows have no padding. In a 3 by 2 image with four bytes per
    // pixel, (1, 1) is pixel 1 * 3 + 1 = 4 and starts at byte 16. The casts widen the products
    // before they can overflow an int.
    const uint8_t* p = image.Rgba + (static_cast<size_t>(frame) * image.Width * image.Height +
                                     static_cast<size_t>(y) * image.Width + x) * image.BytesPerPixel;
    // Images without an alpha channel are reported as opaque, so one set of expected colours
    // serves both layouts.
    return {p[0], p[1], p[2], image.BytesPerPixel == 4 ? p[3] : uint8_t{255}};
}

constexpr std::array<uint8_t, 4> Red{255, 0, 0, 255};
constexpr std::array<uint8_t, 4> Green{0, 255, 0, 255};
constexpr std::array<uint8_t, 4> Blue{0, 0, 255, 255};

TEST(NativeWorkersBinding, MissingLibraryFailsAndIsNotCached)
{
    // The order matters: the failing path comes first, and the calls after the second SetPath must
    // work, which proves that the failed load was not remembered.
    WorkersLibrary::SetPath("/nonexistent/libZenvarWorkers.so");
    EXPECT_THROW(WorkersLibrary::ImageLoad(nullptr, 0), DllNotFoundException);
    WorkersLibrary::SetPath("");
    EXPECT_EQ(WorkersLibrary::ImageLoad(nullptr, 0), nullptr);
    EXPECT_THROW(WorkersLibrary::Bind("NoSuchEntry"), EntryPointNotFoundException);
    // Each name is resolved by text, so renaming an exported function without changing the binding
    // shows up here.
    for (const char* name : {"ImageLoad", "ImageFree", "EncodeImage", "EncodeFree", "SvgLoad", "SvgFree",
                             "RasterizeSVG", "RenderCharacterAtlas", "RenderCharacter"})
        EXPECT_NE(WorkersLibrary::Bind(name), nullptr) << name;
}

TEST(NativeWorkersImages, AnimatedGifKeepsFramesAndDurations)
{
    // Two 1x1 frames of a two-colour palette (red, blue), shown 100 ms and 250 ms.
    const std::vector<uint8_t> gif = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0xff,
        0x21, 0xf9, 4, 0, 10, 0, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,
        0x21, 0xf9, 4, 0, 25, 0, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4c, 0x01, 0,
        0x3b};
    NativeImageHandle image(WorkersLibrary::ImageLoad(gif.data(), static_cast<int32_t>(gif.size())));
    // The handle is tested before it is dereferenced, since a failed decode would leave it empty.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, 1);
    // A fatal check, because the duration array is read at index 1 below.
    ASSERT_EQ(image->FrameCount, 2);
    ASSERT_NE(image->FrameDurations, nullptr);
    // GIF counts delays in hundredths of a second, while the image reports milliseconds, so a
    // stored delay is multiplied by ten.
    EXPECT_EQ(image->FrameDurations[0], 100);
    EXPECT_EQ(image->FrameDurations[1], 250);
    EXPECT_EQ(PixelAt(*image.Get(), 0, 0, 0), Red);
    EXPECT_EQ(PixelAt(*image.Get(), 0, 0, 1), Blue);
}

TEST(NativeWorkersImages, StillPicturesAndGarbage)
{
    Zenvar::Imaging::Image source{3, 2, std::vector<uint8_t>(3 * 2 * 4, 0)};
    // Pixel 4 of the 3 by 2 picture is column 1, row 1. Making only that one green reveals swapped
    // axes or a wrong row length.
    for (int i = 0; i < 6; ++i)
        std::memcpy(source.Rgba.data() + i * 4, i == 4 ? Green.data() : Red.data(), 4);
    auto png = Zenvar::Imaging::ImageCodec::EncodePng(source);
    NativeImageHandle image(WorkersLibrary::ImageLoad(png.data(), static_cast<int32_t>(png.size())));
    ASSERT_TRUE(image);
    // A still picture reports zero frames, not one, and has no duration array. Code that loops
    // over the frame count must treat zero as a single picture.
    EXPECT_EQ(image->FrameCount, 0);
    EXPECT_EQ(image->FrameDurations, nullptr);
    EXPECT_EQ(image->BytesPerPixel, 4);
    EXPECT_EQ(PixelAt(*image.Get(), 1, 1), Green);

    // Moving hands over the ownership and empties the source, so the image is released once.
    NativeImageHandle moved = std::move(image);
    EXPECT_FALSE(image);
    EXPECT_TRUE(moved);

    // The PNG signature and header chunk take 33 bytes together, so a cut at 30 ends inside the
    // header.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + 30);
    // Some of the inputs begin with the signature of a real format and then stop, so they get past
    // a check of the first bytes and test the decoder behind it.
    const std::vector<std::vector<uint8_t>> garbage = {
        {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07},
        truncated,
        {'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0, 0, 0},
        {0xff, 0xd8, 0xff, 0xe0, 0, 0x10},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'},
    };
    for (const auto& bytes : garbage)
        EXPECT_EQ(WorkersLibrary::ImageLoad(bytes.data(), static_cast<int32_t>(bytes.size())), nullptr);
    // The data is valid here; the negative length alone causes the refusal.
    EXPECT_EQ(WorkersLibrary::ImageLoad(png.data(), -5), nullptr);
}

TEST(NativeWorkersImages, EncodeShrinksToTheMaximumSize)
{
    Zenvar::Imaging::Image source{100, 50, std::vector<uint8_t>(100 * 50 * 4, 200)};
    auto png = Zenvar::Imaging::ImageCodec::EncodePng(source);
    // The longer side is limited to 20, so 100 by 50 is scaled by one fifth to 20 by 10 and keeps
    // its proportions.
    EncodedImage* encoded = WorkersLibrary::EncodeImage(png.data(), static_cast<uint32_t>(png.size()), 20, 0);
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(encoded->Encoding, 0u);
    // The comparison below reads bytes 8 to 11, so it needs a buffer longer than that. A WebP file
    // carries its name there, after the RIFF tag and the size.
    ASSERT_GT(encoded->Size, 12u);
    EXPECT_EQ(std::memcmp(encoded->Data + 8, "WEBP", 4), 0);
    // The encoded bytes must be decoded before they are freed. The decoded image has its own
    // memory, and its checks come after the release so that a failed one leaks nothing.
    NativeImageHandle back(WorkersLibrary::ImageLoad(encoded->Data, static_cast<int32_t>(encoded->Size)));
    WorkersLibrary::EncodeFree(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width, 20);
    EXPECT_EQ(back->Height, 10);
    EXPECT_EQ(WorkersLibrary::EncodeImage(nullptr, 0, 960, 0), nullptr);
    // An unknown encoding number gives null, the same as empty input, and not an exception.
    EXPECT_EQ(WorkersLibrary::EncodeImage(png.data(), static_cast<uint32_t>(png.size()), 960, 7), nullptr);
}

TEST(NativeWorkersSvg, LoadReportsTheRectangleAndRefusesNonsense)
{
    // The origin of the reported rectangle comes from the viewBox, because width and height alone
    // would say nothing about 5 and 6.
    SvgHandle svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\" viewBox=\"5 6 30 20\"/>");
    EXPECT_EQ(svg.Rect().X, 5);
    EXPECT_EQ(svg.Rect().Y, 6);
    EXPECT_EQ(svg.Rect().Width, 30);
    EXPECT_EQ(svg.Rect().Height, 20);
    EXPECT_GT(svg.EstimatedSizeInBytes(), 0);
    // The handle's constructor turns a failed load into an exception, while the raw call below
    // returns null.
    for (const char* text : {"", "not xml at all", "<svg", "<html></html>"})
        EXPECT_THROW(SvgHandle{text}, Zenvar::ArgumentException) << text;
    EXPECT_EQ(WorkersLibrary::SvgLoad(nullptr, nullptr, nullptr), nullptr);
}

TEST(NativeWorkersSvg, StaleHandlesAreRefusedNotFollowed)
{
    SvgRect rect{};
    int32_t estimate = 0;
    // The raw call is used because the test needs to keep the pointer after its release, which the
    // owning handle would not allow.
    void* svg = WorkersLibrary::SvgLoad(Square("#ff0000").c_str(), &rect, &estimate);
    ASSERT_NE(svg, nullptr);
    WorkersLibrary::SvgFree(svg);
    WorkersLibrary::SvgFree(svg); // a second release does nothing
    RasterizeLayer layer{0.5f, 0.5f, svg, 0, nullptr};
    EXPECT_EQ(WorkersLibrary::RasterizeSVG(&layer, 1, 4, 4, 0, 1), nullptr);
    // This address was never a document, so the library has to recognise its own handles without
    // reading through the pointer.
    int notADocument = 0;
    layer.Svg = &notADocument;
    EXPECT_EQ(WorkersLibrary::RasterizeSVG(&layer, 1, 4, 4, 0, 1), nullptr);
    RenderGroup group{};
    group.Rect = {0, 0, 4, 4};
    // A stale document in one attachment refuses the whole atlas, and the group keeps its empty
    // placement.
    RenderAttachment attachment{1, svg, &group, {0, 0, 4, 4}, 0, nullptr};
    EXPECT_EQ(WorkersLibrary::RenderCharacterAtlas(&group, 1, &attachment, 1, 1), nullptr);
    EXPECT_EQ(group.AtlasRect.Width, 0);
}

TEST(NativeWorkersSvg, LayersWithColourSwapsGiveExactPixels)
{
    SvgHandle red(Square("#ff0000"));
    // A gradient whose id looks like a colour: the reference must survive the swap.
    SvgHandle referenced("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><defs><linearGradient "
                         "id=\"ff0000\"><stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" "
                         "stop-color=\"#f00\"/></linearGradient></defs><rect width=\"4\" height=\"4\" "
                         "fill=\"url(#ff0000)\"/></svg>");
    ColorSwap toGreen{{255, 0, 0, 255}, {0, 255, 0, 255}};
    for (SvgHandle* svg : {&red, &referenced})
    {
        // The last argument of the rasteriser is a scale: a 4 by 4 picture at scale 2 comes back
        // as 8 by 8.
        RasterizeLayer layer{0.5f, 0.5f, svg->Get(), 1, &toGreen};
        NativeImageHandle image(WorkersLibrary::RasterizeSVG(&layer, 1, 4, 4, 0, 2));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width, 8);
        // A fatal check in the loop stops at the first wrong pixel instead of reporting all 64.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(PixelAt(*image.Get(), x, y), Green) << x << "," << y;
    }
    // Without swaps the art keeps its colour; a second layer is drawn on top inside
    // the padding.
    // Art twice as wide as tall, fitted into the 4x4 inside of the padding at the top.
    SvgHandle blue("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\"><rect width=\"4\" "
                   "height=\"2\" fill=\"#0000ff\"/></svg>");
    // With a padding of 2, the 8 by 8 picture leaves pixels 2 to 5 for the art on both axes. The
    // blue layer is 4 by 2 and sits at the top of that area, in rows 2 and 3. So (3, 3) is blue,
    // while (5, 5) still shows the red layer below.
    RasterizeLayer layers[] = {{0.5f, 0.5f, red.Get(), 0, nullptr}, {0, 0, blue.Get(), 0, nullptr}};
    NativeImageHandle stacked(WorkersLibrary::RasterizeSVG(layers, 2, 8, 8, 2, 1));
    ASSERT_TRUE(stacked);
    EXPECT_EQ(PixelAt(*stacked.Get(), 0, 0)[3], 0); // padding stays clear
    EXPECT_EQ(PixelAt(*stacked.Get(), 3, 3), Blue);
    EXPECT_EQ(PixelAt(*stacked.Get(), 5, 5), Red);

    // A list of 33 swaps is too long. The binding throws for it before the library is asked.
    std::vector<ColorSwap> tooMany(33, toGreen);
    RasterizeLayer overfull{0.5f, 0.5f, red.Get(), 33, tooMany.data()};
    EXPECT_THROW(WorkersLibrary::RasterizeSVG(&overfull, 1, 4, 4, 0, 1), Zenvar::ArgumentOutOfRangeException);
    // Calling the entry point directly goes round the binding's own check and shows the library's
    // answer. The signature in the cast must match the exported function exactly, or the call is
    // undefined.
    auto raw = reinterpret_cast<NativeImageData* (*)(const RasterizeLayer*, int32_t, int32_t, int32_t, int32_t, int32_t)>(
        WorkersLibrary::Bind("RasterizeSVG"));
    EXPECT_EQ(raw(&overfull, 1, 4, 4, 0, 1), nullptr); // the library refuses it too
    EXPECT_EQ(raw(layers, 2, 0, 4, 0, 1), nullptr);
    // A huge width is refused like a zero one, with null.
    EXPECT_EQ(raw(layers, 2, 100000, 4, 0, 1), nullptr);
}

TEST(NativeWorkersCharacters, AtlasGroupsDoNotOverlapAndHoldTheirPixels)
{
    SvgHandle red(Square("#ff0000"));
    SvgHandle blue(Square("#0000ff"));
    SvgHandle green(Square("#00ff00"));
    // The attachments point into this vector, so it must not grow once they are made. The library
    // also writes each group's place in the atlas back into these records.
    std::vector<RenderGroup> groups(3);
    groups[0].Rect = {0, 0, 10, 6};
    groups[1].Rect = {-5, -5, 4, 12};
    groups[2].Rect = {2, 3, 7, 7};
    ColorSwap blueToGreen{{0, 0, 255, 255}, {0, 255, 0, 255}};
    std::vector<RenderAttachment> attachments = {
        {1, red.Get(), &groups[0], {0, 0, 10, 6}, 0, nullptr},
        {0, nullptr, nullptr, {0, 0, 4, 12}, 0, nullptr}, // replaced: drawn nowhere
        {2, blue.Get(), &groups[1], {-5, -5, 4, 12}, 1, &blueToGreen},
        {3, blue.Get(), &groups[2], {2, 3, 7, 7}, 0, nullptr},
        // Drawn over the right half of group 2 only.
        {4, red.Get(), &groups[2], {6, 3, 3, 7}, 0, nullptr},
    };
    // At scale 2 the groups need 20 by 12, 8 by 24 and 14 by 14 pixels. The negative origin of the
    // second affects only where its attachments lie inside it.
    NativeImageHandle atlas(WorkersLibrary::RenderCharacterAtlas(groups.data(), 3, attachments.data(),
                                                                 static_cast<int32_t>(attachments.size()), 2));
    ASSERT_TRUE(atlas);
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const RectInt32& a = groups[i].AtlasRect;
        EXPECT_EQ(a.Width, groups[i].Rect.Width * 2);
        EXPECT_EQ(a.Height, groups[i].Rect.Height * 2);
        EXPECT_GE(a.XMin, 0);
        EXPECT_LE(a.XMin + a.Width, atlas->Width);
        EXPECT_LE(a.YMin + a.Height, atlas->Height);
        for (size_t j = 0; j < i; ++j)
        {
            const RectInt32& b = groups[j].AtlasRect;
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis, so touching edges are allowed. The inner loop stops before i, which compares
            // each pair once.
            const bool apart = a.XMin + a.Width <= b.XMin || b.XMin + b.Width <= a.XMin ||
                               a.YMin + a.Height <= b.YMin || b.YMin + b.Height <= a.YMin;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    // Samples the middle of a group's place in the atlas, moved sideways by dx pixels.
    auto centre = [&](const RenderGroup& g, int dx = 0)
    { return PixelAt(*atlas.Get(), g.AtlasRect.XMin + g.AtlasRect.Width / 2 + dx, g.AtlasRect.YMin + g.AtlasRect.Height / 2); };
    EXPECT_EQ(centre(groups[0]), Red);
    EXPECT_EQ(centre(groups[1]), Green);
    EXPECT_EQ(PixelAt(*atlas.Get(), groups[2].AtlasRect.XMin + 1, groups[2].AtlasRect.YMin + 1), Blue);
    // The later attachment keeps its proportions inside its own rectangle: middle row.
    EXPECT_EQ(centre(groups[2], groups[2].AtlasRect.Width / 2 - 2), Red);

    // A group pointer that is not one of the records is refused, not followed.
    RenderGroup stray{};
    attachments[0].Group = &stray;
    EXPECT_EQ(WorkersLibrary::RenderCharacterAtlas(groups.data(), 3, attachments.data(), 5, 2), nullptr);
    // The address lies inside the array but not at the start of a record. A check of the bounds
    // alone would let it through.
    attachments[0].Group = reinterpret_cast<RenderGroup*>(reinterpret_cast<char*>(&groups[0]) + 4);
    EXPECT_EQ(WorkersLibrary::RenderCharacterAtlas(groups.data(), 3, attachments.data(), 5, 2), nullptr);
    // The valid pointer is put back first, so that the negative group count is the only thing
    // wrong in the next call.
    attachments[0].Group = &groups[0];
    EXPECT_EQ(WorkersLibrary::RenderCharacterAtlas(groups.data(), -1, attachments.data(), 5, 2), nullptr);
    // Nothing placeable: no picture and no group placed.
    std::vector<RenderGroup> empty(1);
    EXPECT_EQ(WorkersLibrary::RenderCharacterAtlas(empty.data(), 1, nullptr, 0, 2), nullptr);
    EXPECT_EQ(empty[0].AtlasRect.Width, 0);
}

TEST(NativeWorkersCharacters, FlatPictureWithBackgroundFrameAndShadow)
{
    SvgHandle red(Square("#ff0000"));
    RenderGroup group{};
    group.Rect = {0, 0, 10, 10};
    RenderAttachment attachment{1, red.Get(), &group, {0, 0, 10, 10}, 0, nullptr};
    RenderBackground background{{0, 0, 255, 255}};
    // The four numbers are the lower and upper corners, so the frame is 30 units wide and maps to
    // the 30 pixel picture one to one. The figure then covers pixels 10 to 19, with (15, 15)
    // inside and (2, 2) and (25, 25) on the background.
    RenderBounds frame{-10, -10, 20, 20}; // the figure fills the middle third
    RenderOptions options{&group, 1, &attachment, 1, &background, &frame, nullptr, 30, 30};
    NativeImageHandle plain(WorkersLibrary::RenderCharacter(&options));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Width, 30);
    EXPECT_EQ(PixelAt(*plain.Get(), 2, 2), Blue);
    EXPECT_EQ(PixelAt(*plain.Get(), 15, 15), Red);
    EXPECT_EQ(PixelAt(*plain.Get(), 25, 25), Blue);

    // The shadow is moved down by 5, from rows 10 to 19 to rows 15 to 24. Row 22 is therefore
    // below the figure but still in shadow, and (15, 15) stays red because the figure is drawn
    // over it.
    RenderShadow shadow{0, 5, {0, 0, 0, 255}, 1, 0, 0};
    // The options hold plain pointers, so the shadow, frame and background must outlive the call.
    // A null pointer leaves that element out.
    options.Shadow = &shadow;
    NativeImageHandle shaded(WorkersLibrary::RenderCharacter(&options));
    ASSERT_TRUE(shaded);
    // Below the figure, where the shadow falls, the background is darkened to black.
    EXPECT_EQ(PixelAt(*shaded.Get(), 15, 22), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*shaded.Get(), 15, 15), Red);
    options.ImageWidth = 0;
    EXPECT_EQ(WorkersLibrary::RenderCharacter(&options), nullptr);
}

// Not a Concurrency suite: the thread checker cannot see into glib and librsvg
// (built without it) and reports their own lock-free allocator; this runs in the
// address-checked and optimised builds instead.
TEST(NativeWorkersThreads, OneDocumentRasterisedOnManyThreads)
{
    SvgHandle red(Square("#ff0000"));
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed, and the results are compared
    // on the main thread.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                // The largest shade is 7 * 30 = 210, which fits in a byte. The shades differ
                // between threads, so a swap that leaked from one call into another would give a
                // visible wrong colour.
                const uint8_t shade = static_cast<uint8_t>(t * 30);
                ColorSwap swap{{255, 0, 0, 255}, {0, shade, 0, 255}};
                for (int i = 0; i < 20; ++i)
                {
                    // The remainder serves as the number of swaps: odd threads recolour the
                    // document, and even threads pass none and must still see red.
                    RasterizeLayer layer{0.5f, 0.5f, red.Get(), t % 2, &swap};
                    NativeImageHandle image(WorkersLibrary::RasterizeSVG(&layer, 1, 4, 4, 0, 1));
                    const auto expected = t % 2 ? std::array<uint8_t, 4>{0, shade, 0, 255} : Red;
                    if (!image || PixelAt(*image.Get(), 2, 2) != expected)
                        ++wrong[t];
                }
            });
    // Joining comes before the counters are read and before the shared document is released.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

} // namespace
