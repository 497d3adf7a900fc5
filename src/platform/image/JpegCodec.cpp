#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace Zenvar::Imaging
{

namespace
{

// libjpeg reports fatal errors through a callback that must not return; we jump back
// to the frame that set up the codec. Only trivially destructible objects live in
// the frames between, so the jump skips no destructor.
struct JpegError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void OnJpegError(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// A premature end of data is only a warning to libjpeg (it fills the rest with grey);
// a truncated picture is refused here instead of shown half grey.
void OnJpegMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
    {
        auto* error = reinterpret_cast<JpegError*>(cinfo->err);
        error->truncated = true;
        std::longjmp(error->jump, 1);
    }
}

struct JpegDecodeState
{
    const uint8_t* data;
    size_t size;
    const ImageLimits* limits;
    Image* out;
    JpegError error;
    // Set when the caps refused the header; holds the exception to raise outside.
    bool refused;
    unsigned refusedWidth;
    unsigned refusedHeight;
};

// Returns false on a libjpeg failure (the message is in state.error).
bool RunJpegDecode(JpegDecodeState* state)
{
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&state->error.pub);
    state->error.pub.error_exit = OnJpegError;
    state->error.pub.emit_message = OnJpegMessage;
    state->error.truncated = false;
    state->error.message[0] = '\0';
    if (setjmp(state->error.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, state->data, static_cast<unsigned long>(state->size));
    jpeg_read_header(&cinfo, TRUE);
    try
    {
        ImageCodec::CheckLimits(cinfo.image_width, cinfo.image_height, 1, *state->limits);
    }
    catch (const ImageException&)
    {
        state->refused = true;
        state->refusedWidth = cinfo.image_width;
        state->refusedHeight = cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    Image& out = *state->out;
    out.Width = static_cast<int>(cinfo.output_width);
    out.Height = static_cast<int>(cinfo.output_height);
    out.Rgba.resize(static_cast<size_t>(out.Width) * out.Height * 4);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = out.Rgba.data() + static_cast<size_t>(cinfo.output_scanline) * out.Width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct JpegEncodeState
{
    const Image* image;
    int quality;
    unsigned char* buffer;
    unsigned long size;
    JpegError error;
};

bool RunJpegEncode(JpegEncodeState* state)
{
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&state->error.pub);
    state->error.pub.error_exit = OnJpegError;
    state->error.message[0] = '\0';
    if (setjmp(state->error.jump))
    {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &state->buffer, &state->size);
    const Image& image = *state->image;
    cinfo.image_width = static_cast<JDIMENSION>(image.Width);
    cinfo.image_height = static_cast<JDIMENSION>(image.Height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, state->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // libjpeg takes rows as non-const but does not write them.
        JSAMPROW row = const_cast<uint8_t*>(image.Rgba.data()) +
                       static_cast<size_t>(cinfo.next_scanline) * image.Width * 4;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

Image ImageCodec::DecodeJpeg(std::span<const uint8_t> data, const ImageLimits& limits)
{
    if (data.empty())
        throw ImageException("Invalid JPEG data: empty input");
    Image result;
    JpegDecodeState state{};
    state.data = data.data();
    state.size = data.size();
    state.limits = &limits;
    state.out = &result;
    if (!RunJpegDecode(&state))
    {
        if (state.error.truncated)
            throw ImageException("Truncated JPEG data");
        throw ImageException(std::string("Invalid JPEG data: ") + state.error.message);
    }
    if (state.refused)
        CheckLimits(state.refusedWidth, state.refusedHeight, 1, limits);
    return result;
}

std::vector<uint8_t> ImageCodec::EncodeJpeg(const Image& image, int quality)
{
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Rgba.size() != static_cast<size_t>(image.Width) * image.Height * 4)
        throw ImageException("Image pixels do not match its size");
    if (quality < 1 || quality > 100)
        throw ImageException("JPEG quality must be between 1 and 100");
    JpegEncodeState state{};
    state.image = &image;
    state.quality = quality;
    bool ok = RunJpegEncode(&state);
    std::vector<uint8_t> out;
    if (ok)
        out.assign(state.buffer, state.buffer + state.size);
    std::free(state.buffer);
    if (!ok)
        throw ImageException(std::string("JPEG encode failed: ") + state.error.message);
    return out;
}

} // namespace Zenvar::Imaging
