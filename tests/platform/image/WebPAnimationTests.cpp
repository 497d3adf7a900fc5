/*
 * Builds WebP animations in memory with libwebp's own encoder and checks what ImageCodec makes of
 * them, so no sample files are needed. Animation() turns colours and durations into encoded bytes,
 * the tests decode those bytes, and ErrorOf() turns a refusal into its message so that the exact
 * text can be compared. The encoding is lossless because the pixel checks ask for exact values.
 */
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <array>
#include <functional>
#include <string>

using namespace Zenvar::Imaging;

namespace
{

// A lossless animation of solid frames, each shown for its duration.
std::vector<uint8_t> Animation(const std::vector<std::pair<std::array<uint8_t, 4>, int>>& frames,
                               int size = 4)
{
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(size, size, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    // libwebp takes start times rather than durations, so the durations are summed: 100 and 200
    // put the frames at 0 and 100 and the end at 300.
    int timestamp = 0;
    for (const auto& [color, duration] : frames)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < size * size; ++i)
            rgba.insert(rgba.end(), color.begin(), color.end());
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = size;
        picture.height = size;
        WebPPictureImportRGBA(&picture, rgba.data(), size * 4);
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += duration;
    }
    // A null picture gives the end time of the last frame; without it libwebp has to estimate how
    // long that frame lasts.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    // The copy must come before WebPDataClear, which frees the bytes.
    std::vector<uint8_t> out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

// Catches ImageException alone, so an exception of another type escapes and fails the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ImageException& e)
    {
        return e.what();
    }
    return "<no error>";
}

} // namespace

TEST(ImageCodecWebPAnimation, FramesAndTheirTimesAreDecoded)
{
    std::vector<uint8_t> webp = Animation({{{255, 0, 0, 255}, 100}, {{0, 0, 255, 128}, 200}});
    AnimatedImage frames = ImageCodec::DecodeWebPFrames(webp);
    ASSERT_EQ(frames.Frames.size(), 2u);
    EXPECT_EQ(frames.Width, 4);
    EXPECT_EQ(frames.DelaysMs, (std::vector<int>{100, 200}));
    const uint8_t* first = frames.Frames[0].Pixel(1, 1);
    const uint8_t* second = frames.Frames[1].Pixel(3, 3);
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{255, 0, 0, 255}));
    // The blue is not multiplied by its alpha, and the frame is not blended over the opaque red
    // one, which would give an alpha of 255.
    EXPECT_EQ(std::vector<int>(second, second + 4), (std::vector<int>{0, 0, 255, 128}));

    Image still = ImageCodec::Decode(webp);
    EXPECT_EQ(still.Rgba, frames.Frames[0].Rgba) << "a single picture of an animation is its first frame";
}

TEST(ImageCodecWebPAnimation, CapsAndTruncationAreRefused)
{
    std::vector<uint8_t> webp = Animation({{{1, 2, 3, 255}, 50}, {{4, 5, 6, 255}, 50}, {{7, 8, 9, 255}, 50}});
    ImageLimits limits;
    limits.MaxFrames = 2;
    EXPECT_EQ(ErrorOf([&] { ImageCodec::DecodeWebPFrames(webp, limits); }),
              "Animation has more than 2 frames");
    EXPECT_EQ(ImageCodec::DecodeWebP(webp, limits).Width, 4) << "the first frame alone is within the cap";
    // Fresh limits lift the cap of two frames, so that the byte cap is what refuses.
    limits = {};
    // A frame of 4x4 pixels at 4 bytes each takes 64 bytes and three frames take 192; the cap is
    // one byte short of that sum.
    limits.MaxBytes = 4 * 4 * 4 * 3 - 1;
    EXPECT_EQ(ErrorOf([&] { ImageCodec::DecodeWebPFrames(webp, limits); }),
              "Image of 4x4 needs 192 bytes, more than the limit of 191");

    std::vector<uint8_t> cut(webp.begin(), webp.begin() + static_cast<long>(webp.size() * 2 / 3));
    EXPECT_EQ(ErrorOf([&] { ImageCodec::DecodeWebPFrames(cut); }), "Truncated WebP data");

    // A still picture is one frame.
    Image one;
    one.Width = one.Height = 2;
    one.Rgba.assign(16, 200);
    AnimatedImage still = ImageCodec::DecodeWebPFrames(ImageCodec::EncodeWebP(one, 100, true));
    EXPECT_EQ(still.Frames.size(), 1u);
}
