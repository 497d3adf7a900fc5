/*
 * Checks that PNG, JPEG, WebP and GIF data decode to the expected pixels and that damaged,
 * oversized or unknown input is refused with an exact message. The input is made in memory: small
 * pictures go through the encoders, giflib writes the animations, and some helpers overwrite the
 * size fields of a valid file so that it claims a huge picture. ErrorOf turns a thrown
 * ImageException into its text for comparison. Pixels are four bytes each, red, green, blue and
 * alpha, with the top row first.
 */
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace Zenvar::Imaging;

namespace
{

// A 5x3 picture whose every pixel differs, with varied alpha.
Image Pattern(int width = 5, int height = 3, bool opaque = false)
{
    // Red rises with x, green with y, and alpha falls with both: at (4, 2) the pixel is 160, 160,
    // 160 with alpha 255 - 6 * 20 = 135. Larger pictures wrap around in the cast to a byte.
    Image image;
    image.Width = width;
    image.Height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Rgba.insert(image.Rgba.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 80),
                                                 static_cast<uint8_t>(200 - x * 10),
                                                 static_cast<uint8_t>(opaque ? 255 : 255 - (x + y) * 20)});
    return image;
}

// Alpha is fixed at 255, so the picture also survives JPEG, which has no alpha channel.
Image Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    Image image;
    image.Width = width;
    image.Height = height;
    for (int i = 0; i < width * height; ++i)
        image.Rgba.insert(image.Rgba.end(), {r, g, b, 255});
    return image;
}

// The CRC-32 that PNG uses, computed bit by bit: it starts with all ones and is inverted at the
// end.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        // The inner loop shifts out the eight bits just mixed in. The term 0u - (crc & 1u) is all
        // ones when the low bit is set and zero otherwise, so the polynomial is applied only for
        // set bits.
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four existing bytes, highest first as PNG stores numbers, and never grows the vector.
// For example 60000, which is 0xEA60, is written as 00 00 EA 60.
void PutBE32(std::vector<uint8_t>& v, size_t at, uint32_t value)
{
    v[at] = static_cast<uint8_t>(value >> 24);
    v[at + 1] = static_cast<uint8_t>(value >> 16);
    v[at + 2] = static_cast<uint8_t>(value >> 8);
    v[at + 3] = static_cast<uint8_t>(value);
}

// A valid PNG whose header (with a correct checksum) declares another size.
std::vector<uint8_t> PngDeclaring(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = ImageCodec::EncodePng(Pattern());
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    PutBE32(png, 16, width);
    PutBE32(png, 20, height);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right behind them at 29. It must be computed after both size fields are changed, or
    // the file would be refused as corrupt before its size matters.
    PutBE32(png, 29, Crc32(png.data() + 12, 17));
    return png;
}

std::vector<uint8_t> JpegDeclaring(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> jpeg = ImageCodec::EncodeJpeg(Pattern(), 90);
    // The search starts behind the two-byte start marker and looks for a baseline (C0) or
    // progressive (C2) frame header. The bound i + 9 keeps the last byte written, i + 8, inside
    // the data.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
        {
            // After the marker come two length bytes and one precision byte, then the height
            // before the width, each with its high byte first.
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            return jpeg;
        }
    }
    // Records a failure but lets the helper go on, since it has to return a value.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// An extended WebP header declaring a canvas, followed by a small real image.
std::vector<uint8_t> WebPDeclaring(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> inner = ImageCodec::EncodeWebP(Pattern(), 90, true);
    // The file size at offset 4 is left at zero until the end. The VP8X chunk has 10 bytes of
    // payload: a flags byte, here 0x10 for alpha, three reserved bytes and two sizes of three
    // bytes.
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W',  'E', 'B', 'P',
                                'V', 'P', '8', 'X', 10, 0, 0, 0, 0x10, 0,   0,   0};
    // The format stores each side minus one in 24 bits, lowest byte first: 60000 becomes 59999, or
    // 5F EA 00. Both sides must therefore be at least 1.
    uint32_t w = width - 1, h = height - 1;
    out.insert(out.end(),
               {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
                static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16)});
    // Skips the inner file's own 12-byte RIFF header, so that just its chunks follow the new one.
    out.insert(out.end(), inner.begin() + 12, inner.end());
    // The RIFF size leaves out the first 8 bytes, the tag and the size field itself, and is known
    // only once everything has been appended.
    uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

// Writes a GIF with giflib into memory. Each frame: rectangle, palette indices, disposal.
struct GifFrameSpec
{
    int left, top, width, height;
    // Needs width * height entries, row by row from the top, each an index into the four colours
    // of MakeGif.
    std::vector<uint8_t> indices;
    int disposal;
    // The palette index that leaves the canvas as it is, or NO_TRANSPARENT_COLOR.
    int transparent;
    // In hundredths of a second, while the decoder reports milliseconds: 5 comes back as 50.
    int delayCs;
};

// Output callback for giflib. UserData is the vector that MakeGif gave to EGifOpen, and returning
// the full length tells giflib that the write succeeded.
int WriteToVector(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

std::vector<uint8_t> MakeGif(int width, int height, const std::vector<GifFrameSpec>& frames)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    // Index 0 is black, 1 red, 2 green and 3 blue. GifMakeMapObject accepts only a power of two as
    // the number of colours.
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // Selects GIF89a, the version that defines the graphics control extension written for each
    // frame.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 2, 0, map);
    for (const auto& f : frames)
    {
        GraphicsControlBlock gcb{f.disposal, false, f.delayCs, f.transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // The extension applies to the image that follows it, so it has to be written before the
        // image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        // EGifPutLine takes a pointer to writable pixels, so the const indices are copied first.
        std::vector<GifPixelType> line(f.indices.begin(), f.indices.end());
        for (int y = 0; y < f.height; ++y)
            EGifPutLine(gif, line.data() + y * f.width, f.width);
    }
    // Closing writes the trailer and frees the GifFileType. The colour map was made here and is
    // freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::vector<uint8_t> GifDeclaring(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> gif =
        MakeGif(2, 2, {{0, 0, 2, 2, {1, 2, 3, 0}, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 0}});
    // The screen size follows the six-byte signature, width first and low byte first, so 60000 is
    // stored as 60 EA. The frame itself stays 2x2, and GIF has no checksum to update.
    gif[6] = static_cast<uint8_t>(width);
    gif[7] = static_cast<uint8_t>(width >> 8);
    gif[8] = static_cast<uint8_t>(height);
    gif[9] = static_cast<uint8_t>(height >> 8);
    return gif;
}

// Other exception types pass through and fail the test. The text returned without an error matches
// none of the expected messages, so a missing refusal shows up in the comparison.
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

// Takes its data by value, so the caller's file stays whole and can be cut at several lengths.
// Keep must not exceed the size, or resize would append zeros.
std::vector<uint8_t> Truncated(std::vector<uint8_t> data, size_t keep)
{
    data.resize(keep);
    return data;
}

} // namespace

TEST(ImageCodec, PngRoundTripKeepsEveryPixel)
{
    Image source = Pattern();
    std::vector<uint8_t> png = ImageCodec::EncodePng(source);
    EXPECT_EQ(DetectImageFormat(png), ImageFormat::Png);
    Image decoded = ImageCodec::Decode(png);
    EXPECT_EQ(decoded.Width, 5);
    EXPECT_EQ(decoded.Height, 3);
    EXPECT_EQ(decoded.Rgba, source.Rgba);
}

TEST(ImageCodec, WebPLosslessRoundTripKeepsEveryPixel)
{
    // The lowest alpha in the pattern is 135. Fully transparent pixels would not suit this test,
    // because WebP encoders may change their hidden colour even in lossless mode.
    Image source = Pattern();
    std::vector<uint8_t> webp = ImageCodec::EncodeWebP(source, 100, true);
    EXPECT_EQ(DetectImageFormat(webp), ImageFormat::WebP);
    Image decoded = ImageCodec::Decode(webp);
    ASSERT_EQ(decoded.Width, 5);
    EXPECT_EQ(decoded.Rgba, source.Rgba);
}

// Lossy codecs: a flat colour survives within a small error.
TEST(ImageCodec, LossyRoundTripsStayCloseToTheSource)
{
    Image source = Solid(16, 8, 200, 40, 90);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageFormat format;
    } cases[] = {
        {"jpeg", ImageCodec::EncodeJpeg(source, 95), ImageFormat::Jpeg},
        {"webp", ImageCodec::EncodeWebP(source, 95, false), ImageFormat::WebP},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectImageFormat(c.bytes), c.format);
        Image decoded = ImageCodec::Decode(c.bytes);
        ASSERT_EQ(decoded.Width, 16);
        ASSERT_EQ(decoded.Height, 8);
        // Checked before the loop, which uses the source's length to index the decoded bytes.
        ASSERT_EQ(decoded.Rgba.size(), source.Rgba.size());
        for (size_t i = 0; i < source.Rgba.size(); ++i)
            ASSERT_NEAR(decoded.Rgba[i], source.Rgba[i], 6) << "byte " << i;
    }
}

TEST(ImageCodec, JpegKeepsRowsTopDown)
{
    Image source = Solid(16, 16, 255, 255, 255);
    // Blackens the lower half and leaves alpha alone. The edge at row 8 falls on a border of
    // JPEG's 8x8 blocks, and the probes at rows 2 and 13 stay well away from it.
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            std::memset(source.Rgba.data() + (y * 16 + x) * 4, 0, 3);
    Image decoded = ImageCodec::DecodeJpeg(ImageCodec::EncodeJpeg(source, 95));
    EXPECT_GT(decoded.Pixel(4, 2)[0], 240);
    EXPECT_LT(decoded.Pixel(4, 13)[0], 15);
    // JPEG stores no alpha, so the decoder has to supply 255.
    EXPECT_EQ(decoded.Pixel(4, 13)[3], 255);
}

TEST(ImageCodec, GifFramesAreComposedWithTransparencyAndDisposal)
{
    // Frame 0 fills the 3x2 canvas red; frame 1 paints green at (1,0) over it with index 0
    // transparent and is then restored to the background; frame 2 paints blue at (2,1).
    std::vector<uint8_t> gif =
        MakeGif(3, 2,
                {
                    {0, 0, 3, 2, {1, 1, 1, 1, 1, 1}, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 5},
                    {1, 0, 2, 1, {2, 0}, DISPOSE_BACKGROUND, 0, 7},
                    {2, 1, 1, 1, {3}, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 0},
                });
    AnimatedImage frames = ImageCodec::DecodeGifFrames(gif);
    ASSERT_EQ(frames.Frames.size(), 3u);
    // Delays are stored in hundredths of a second, so 5 and 7 become 50 and 70 ms.
    EXPECT_EQ(frames.DelaysMs, (std::vector<int>{50, 70, 0}));
    auto px = [&](int f, int x, int y)
    {
        const uint8_t* p = frames.Frames[f].Pixel(x, y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    using V = std::vector<int>;
    EXPECT_EQ(px(0, 1, 0), (V{255, 0, 0, 255}));
    EXPECT_EQ(px(1, 1, 0), (V{0, 255, 0, 255}));
    EXPECT_EQ(px(1, 2, 0), (V{255, 0, 0, 255})) << "transparent index keeps what was under it";
    // Frame 1 covered (1, 0) and (2, 0), and disposal clears that whole rectangle to transparent
    // before frame 2 is drawn. This includes (2, 0), where frame 1 had painted nothing. Pixels
    // outside the rectangle, such as (0, 1), keep the red of frame 0.
    EXPECT_EQ(px(2, 1, 0), (V{0, 0, 0, 0})) << "disposed to background";
    EXPECT_EQ(px(2, 2, 0), (V{0, 0, 0, 0}));
    EXPECT_EQ(px(2, 0, 1), (V{255, 0, 0, 255}));
    EXPECT_EQ(px(2, 2, 1), (V{0, 0, 255, 255}));

    // Decoding an animation as a still picture gives its first composed frame.
    Image first = ImageCodec::Decode(gif);
    EXPECT_EQ(first.Rgba, frames.Frames[0].Rgba);
}

// A huge declared size is refused from the header, before any pixel memory exists.
TEST(ImageCodec, OversizedHeadersAreRefusedWithTheCapError)
{
    // The files are tiny and only claim this size; a real picture would need 60000 * 60000 * 4
    // bytes, about 14 GB. The number still fits the 16-bit size fields of JPEG and GIF.
    const std::string expected = "Image size 60000x60000 exceeds the limit of 16384x16384";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"png", PngDeclaring(60000, 60000)},
        {"jpeg", JpegDeclaring(60000, 60000)},
        {"webp", WebPDeclaring(60000, 60000)},
        {"gif", GifDeclaring(60000, 60000)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { ImageCodec::Decode(c.bytes); }), expected);
    }
}

TEST(ImageCodec, ByteCapIsCheckedAgainstTheDeclaredSize)
{
    ImageLimits limits;
    // A 5x3 picture needs 5 * 3 * 4 = 60 bytes, so 59 is one too few. The second decode, with
    // exactly 60, shows that the limit itself is allowed.
    limits.MaxBytes = 5 * 3 * 4 - 1;
    std::vector<uint8_t> png = ImageCodec::EncodePng(Pattern());
    EXPECT_EQ(ErrorOf([&] { ImageCodec::Decode(png, limits); }),
              "Image of 5x3 needs 60 bytes, more than the limit of 59");
    limits.MaxBytes = 60;
    EXPECT_EQ(ImageCodec::Decode(png, limits).Width, 5);
}

TEST(ImageCodec, GifFrameCountIsCapped)
{
    std::vector<GifFrameSpec> specs(3, {0, 0, 1, 1, {1}, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 0});
    std::vector<uint8_t> gif = MakeGif(1, 1, specs);
    ImageLimits limits;
    // One less than the three frames in the file, so the animation is refused.
    limits.MaxFrames = 2;
    EXPECT_EQ(ErrorOf([&] { ImageCodec::DecodeGifFrames(gif, limits); }), "Animation has more than 2 frames");
    EXPECT_EQ(ImageCodec::DecodeGif(gif, limits).Width, 1) << "the first frame alone stays within the cap";
}

TEST(ImageCodec, TruncatedFilesAreRefused)
{
    std::vector<uint8_t> png = ImageCodec::EncodePng(Pattern(64, 64));
    std::vector<uint8_t> jpeg = ImageCodec::EncodeJpeg(Pattern(64, 64), 90);
    std::vector<uint8_t> webp = ImageCodec::EncodeWebP(Pattern(64, 64), 90, false);
    // Sixteen indices of 2, one for each pixel of a 4x4 green frame.
    std::vector<uint8_t> gif =
        MakeGif(4, 4, {{0, 0, 4, 4, std::vector<uint8_t>(16, 2), 0, NO_TRANSPARENT_COLOR, 0}});
    // The 20 bytes of the PNG header case end inside the header chunk, right after the width. The
    // 8 bytes of the GIF header case hold the signature and the width, enough to recognise the
    // format but not to read a screen descriptor.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"png body", Truncated(png, png.size() / 2), "Truncated PNG data"},
        {"png header", Truncated(png, 20), "Truncated PNG data"},
        {"jpeg", Truncated(jpeg, jpeg.size() / 2), "Truncated JPEG data"},
        {"webp", Truncated(webp, webp.size() / 2), "Truncated WebP data"},
        {"gif", Truncated(gif, gif.size() - 6), "Truncated GIF data"},
        {"gif header", Truncated(gif, 8), "Invalid GIF data: No screen descriptor detected"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { ImageCodec::Decode(c.bytes); }), c.error);
    }
}

TEST(ImageCodec, UnknownAndEmptyDataAreRefused)
{
    std::vector<uint8_t> empty;
    const std::string hello = "hello, this is not a picture at all";
    std::vector<uint8_t> text(hello.begin(), hello.end());
    EXPECT_EQ(ErrorOf([&] { ImageCodec::Decode(empty); }), "Unrecognised image format");
    EXPECT_EQ(ErrorOf([&] { ImageCodec::Decode(text); }), "Unrecognised image format");
    // Calling a decoder directly skips the format detection, so each one must refuse such input
    // itself, with its own message.
    EXPECT_EQ(ErrorOf([&] { ImageCodec::DecodeJpeg(empty); }), "Invalid JPEG data: empty input");
    EXPECT_EQ(ErrorOf([&] { ImageCodec::DecodeGifFrames(empty); }), "Truncated GIF data");
    EXPECT_EQ(ErrorOf([&] { ImageCodec::DecodeWebP(text); }), "Invalid WebP data");
}

TEST(ImageCodec, EncodersRefuseInconsistentImages)
{
    Image bad = Pattern();
    // Leaves 59 bytes where the 5x3 size calls for 60; every encoder must notice this before
    // reading the pixels.
    bad.Rgba.pop_back();
    EXPECT_EQ(ErrorOf([&] { ImageCodec::EncodePng(bad); }), "Image pixels do not match its size");
    EXPECT_EQ(ErrorOf([&] { ImageCodec::EncodeJpeg(bad); }), "Image pixels do not match its size");
    EXPECT_EQ(ErrorOf([&] { ImageCodec::EncodeWebP(bad); }), "Image pixels do not match its size");
    // The picture is valid this time, so the quality alone is refused; 0 lies just below the
    // allowed range.
    EXPECT_EQ(ErrorOf([&] { ImageCodec::EncodeJpeg(Pattern(), 0); }),
              "JPEG quality must be between 1 and 100");
}
