#pragma once

#include "native/interop/WorkersRecords.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#define ZENVAR_WORKERS_EXPORT extern "C" __attribute__((visibility("default")))

typedef struct _cairo cairo_t;

namespace Zenvar::Native
{

// Pictures larger than this on either side are refused before anything is allocated.
constexpr int32_t MaxImageSide = 8192;

// A parsed SVG document: the source text (re-parsed when colours are swapped) and
// the parsed handle. Drawing takes the lock: the parser's handle is not safe for use
// from two threads at once, and one document may be drawn by several workers.
struct SvgDocument
{
    std::string Text;
    void* Handle = nullptr; // RsvgHandle
    SvgRect Rect{};
    double Width = 0;
    double Height = 0;
    std::mutex Lock;
};

// The live documents by handle. A handle that "SvgFree" released (or never was one)
// finds nothing, so a stale handle is refused instead of followed; a document being
// drawn stays alive until the drawing ends even when it is freed meanwhile.
std::shared_ptr<SvgDocument> FindSvg(const void* handle);

// Allocates a picture record with its pixels (and durations) in one block that
// "ImageFree" releases. Null when the size is refused.
NativeImageData* AllocateImage(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t frames);

// Draws `document` into the rectangle (x, y, width, height) of `cr`, with its colours
// swapped. False when the swaps are refused or the drawing fails.
bool DrawSvg(SvgDocument& document, cairo_t* cr, double x, double y, double width, double height,
             std::span<const ColorSwap> swaps);

// Premultiplied native-endian ARGB (cairo's format) to straight RGBA bytes.
void ArgbToRgba(const uint8_t* argb, int stride, int width, int height, uint8_t* rgba);

} // namespace Zenvar::Native
