/*
 * Decodes GIF data held in memory into full-canvas RGBA frames through giflib. Both public entry
 * points run DecodeFrames, which walks the file record by record: a graphics control extension
 * sets delay, disposal and transparency for the image after it, and each image is painted onto one
 * running canvas that is then copied out as a frame. The canvas carries over between images, so
 * disposal has to run after the copy and before the next image is painted.
 */
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace Zenvar::Imaging
{

namespace
{

struct GifSource
{
    // Borrowed from the caller's span, which must outlive the giflib handle reading through it.
    const uint8_t* data;
    size_t size;
    // Bytes already handed out; it never passes size, so size - offset cannot wrap.
    size_t offset;
};

// Read callback for giflib. With 10 bytes left and 16 requested it copies 10 and returns 10;
// giflib treats the short count as a read error.
int ReadGif(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(std::max(length, 0)), source->size - source->offset);
    // An empty input has no data pointer at all; copying nothing from it is still undefined.
    if (n == 0)
        return 0;
    std::memcpy(buffer, source->data + source->offset, n);
    source->offset += n;
    return static_cast<int>(n);
}

// Closes the giflib handle on return and on exceptions; gif stays null when opening failed.
struct GifGuard
{
    GifFileType* gif = nullptr;
    ~GifGuard()
    {
        if (gif)
        {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
};

[[noreturn]] void ThrowGif(int error)
{
    if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON)
        throw ImageException("Truncated GIF data");
    const char* text = GifErrorString(error);
    throw ImageException(std::string("Invalid GIF data: ") + (text ? text : "unknown error"));
}

AnimatedImage DecodeFrames(std::span<const uint8_t> data, const ImageLimits& limits, bool firstOnly)
{
    GifSource source{data.data(), data.size(), 0};
    GifGuard guard;
    int error = 0;
    guard.gif = DGifOpen(&source, ReadGif, &error);
    if (!guard.gif)
        ThrowGif(error);
    GifFileType* gif = guard.gif;
    // Runs before the canvas is allocated. The clamp to 0 keeps a negative int from turning into a
    // huge unsigned value.
    ImageCodec::CheckLimits(static_cast<uint64_t>(std::max(gif->SWidth, 0)),
                            static_cast<uint64_t>(std::max(gif->SHeight, 0)), 1, limits);

    AnimatedImage result;
    result.Width = gif->SWidth;
    result.Height = gif->SHeight;
    const size_t canvasBytes = static_cast<size_t>(result.Width) * result.Height * 4;
    std::vector<uint8_t> canvas(canvasBytes, 0);
    std::vector<uint8_t> saved;
    std::vector<GifPixelType> line;
    // Describes the next image only. These defaults mean no delay, no transparent index and no
    // disposal.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

    for (;;)
    {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            ThrowGif(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
                ThrowGif(gif->Error);
            // giflib puts the block's length in ext[0] and its payload from ext[1] on.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            // The remaining sub-blocks must be read even for ignored extensions, or the next
            // record type would be taken from the middle of this one.
            while (ext)
            {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
                    ThrowGif(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR)
            ThrowGif(gif->Error);
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0)
            throw ImageException("Invalid GIF data: empty frame");
        // A frame may not be larger than the caps even when it lies mostly off the canvas.
        ImageCodec::CheckLimits(static_cast<uint64_t>(desc.Width), static_cast<uint64_t>(desc.Height), 1,
                                limits);
        // Counts the frame about to be decoded, so the byte cap covers all frames together. With
        // the default 256 MiB and a 1000x1000 canvas a frame costs 4,000,000 bytes: the 67th
        // passes and the 68th is refused.
        ImageCodec::CheckLimits(static_cast<uint64_t>(result.Width), static_cast<uint64_t>(result.Height),
                                result.Frames.size() + 1, limits);
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map)
            throw ImageException("Invalid GIF data: no colour table");

        // Taken before painting, because this is the state the canvas returns to after the frame.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            saved = canvas;
        line.resize(static_cast<size_t>(desc.Width));
        // Interlaced rows arrive in four passes. For a height of 8 the order is 0, then 4, then 2
        // and 6, then 1, 3, 5 and 7.
        static constexpr int InterlaceStart[] = {0, 4, 2, 1};
        static constexpr int InterlaceStep[] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass)
        {
            int start = desc.Interlace ? InterlaceStart[pass] : 0;
            int step = desc.Interlace ? InterlaceStep[pass] : 1;
            for (int row = start; row < desc.Height; row += step)
            {
                // Rows outside the canvas are still read, since skipping one would shift all the
                // rows after it.
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                    ThrowGif(gif->Error);
                int y = desc.Top + row;
                if (y < 0 || y >= result.Height)
                    continue;
                for (int col = 0; col < desc.Width; ++col)
                {
                    int x = desc.Left + col;
                    int index = line[static_cast<size_t>(col)];
                    if (x < 0 || x >= result.Width || index == gcb.TransparentColor)
                        continue;
                    uint8_t* px = canvas.data() + (static_cast<size_t>(y) * result.Width + x) * 4;
                    // An index beyond the colour table is painted opaque black instead of reading
                    // past the table.
                    if (index >= map->ColorCount)
                    {
                        px[0] = px[1] = px[2] = 0;
                    }
                    else
                    {
                        px[0] = map->Colors[index].Red;
                        px[1] = map->Colors[index].Green;
                        px[2] = map->Colors[index].Blue;
                    }
                    px[3] = 255;
                }
            }
        }

        Image frame;
        frame.Width = result.Width;
        frame.Height = result.Height;
        frame.Rgba = canvas;
        result.Frames.push_back(std::move(frame));
        // GIF delays count hundredths of a second, so 5 becomes 50 ms.
        result.DelaysMs.push_back(gcb.DelayTime * 10);
        if (firstOnly)
            break;

        // Clears the frame's rectangle to transparent, clipped to the canvas: Left 90 and Width 20
        // on a canvas 100 wide clear columns 90 to 99.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND)
        {
            for (int row = std::max(desc.Top, 0); row < std::min(desc.Top + desc.Height, result.Height);
                 ++row)
                for (int col = std::max(desc.Left, 0); col < std::min(desc.Left + desc.Width, result.Width);
                     ++col)
                    std::memset(canvas.data() + (static_cast<size_t>(row) * result.Width + col) * 4, 0, 4);
        }
        else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !saved.empty())
        {
            canvas = saved;
        }
        // Without this reset an image lacking its own control block would inherit the previous
        // delay, disposal and transparency.
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    if (result.Frames.empty())
        throw ImageException("Invalid GIF data: no frames");
    return result;
}

} // namespace

Image ImageCodec::DecodeGif(std::span<const uint8_t> data, const ImageLimits& limits)
{
    AnimatedImage frames = DecodeFrames(data, limits, true);
    // front() is valid because DecodeFrames throws when it finds no frame.
    return std::move(frames.Frames.front());
}

AnimatedImage ImageCodec::DecodeGifFrames(std::span<const uint8_t> data, const ImageLimits& limits)
{
    return DecodeFrames(data, limits, false);
}

} // namespace Zenvar::Imaging
