/*
 * Draws characters from SVG attachments with cairo, either as an atlas holding one cell per group
 * or as a single flat picture with background and blurred shadow. Both exports pass their records
 * through CheckRecords before following any pointer in them, resolve each SVG handle with FindSvg
 * and paint it with DrawSvg onto a premultiplied ARGB surface. ToImage then turns that surface
 * into a picture record of straight RGBA. Attachments are painted in record order, so later ones
 * cover earlier ones, and one attachment that cannot be drawn fails the whole call. In the atlas
 * path the AtlasRect written while packing is also what the drawing loop reads to place and clip
 * the art.
 */
#include "native/workers/library/Internal.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace Zenvar::Native
{

namespace
{

constexpr int32_t MaxRecords = 8192;
constexpr int AtlasPadding = 2;

// A group pointer that is not one of the records handed in is refused rather than followed.
bool IsGroupOf(const RenderGroup* group, const RenderGroup* groups, int32_t count)
{
    // Compared as integers because ordering unrelated pointers is not defined in C++. The
    // remainder test refuses an address inside the array that does not fall on the start of a
    // record. With a count of 0 the range is empty and nothing matches.
    const auto at = reinterpret_cast<uintptr_t>(group);
    const auto begin = reinterpret_cast<uintptr_t>(groups);
    return at >= begin && at < begin + sizeof(RenderGroup) * static_cast<size_t>(count) &&
           (at - begin) % sizeof(RenderGroup) == 0;
}

// Attachments without an Svg or a Group pass unchecked, which holds only as long as both drawing
// loops skip them under the same condition.
bool CheckRecords(const RenderGroup* groups, int32_t groupCount, const RenderAttachment* attachments,
                  int32_t attachmentCount)
{
    if (groupCount < 0 || groupCount > MaxRecords || attachmentCount < 0 || attachmentCount > MaxRecords)
        return false;
    if ((groupCount > 0 && groups == nullptr) || (attachmentCount > 0 && attachments == nullptr))
        return false;
    for (int32_t i = 0; i < attachmentCount; ++i)
    {
        const RenderAttachment& a = attachments[i];
        if (a.Svg == nullptr || a.Group == nullptr)
            continue; // replaced by a later attachment of its group
        if (!IsGroupOf(a.Group, groups, groupCount))
            return false;
        // A null swap list is accepted when its count is 0; Swaps then yields an empty span. The
        // negative check matters there too, since Swaps casts the count to size_t.
        if (a.ColorSwapCount < 0 || a.ColorSwapCount > MaxColorSwaps || (a.ColorSwapCount > 0 && a.ColorSwaps == nullptr))
            return false;
    }
    return true;
}

std::span<const ColorSwap> Swaps(const RenderAttachment& a)
{
    return {a.ColorSwaps, static_cast<size_t>(a.ColorSwapCount)};
}

struct Surface
{
    // Owned here. cairo hands back a surface object even when creation fails, so destroying it
    // needs no null test and failure shows only in its status; call Ok before drawing.
    cairo_surface_t* Handle;
    explicit Surface(int w, int h) : Handle(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Surface() { cairo_surface_destroy(Handle); }
    // A copy would destroy the same cairo surface twice.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    bool Ok() const { return cairo_surface_status(Handle) == CAIRO_STATUS_SUCCESS; }
};

// The result is independent of the surface and belongs to the caller, who releases it with
// ImageFree. It is null when AllocateImage refuses the size or runs out of memory.
NativeImageData* ToImage(Surface& surface, int w, int h)
{
    // cairo may hold back drawing; the pixels are complete for direct reading only after a flush.
    cairo_surface_flush(surface.Handle);
    NativeImageData* data = AllocateImage(w, h, 4, 0);
    if (data != nullptr)
        ArgbToRgba(cairo_image_surface_get_data(surface.Handle), cairo_image_surface_get_stride(surface.Handle), w, h,
                   data->Rgba);
    return data;
}

// A box blur split into a horizontal and a vertical pass. The window is cut off at the borders and
// the sum divided by the samples really taken, so edges do not fade: with radius 1 the row 0, 0, 1
// becomes 0, 1/3, 1/2.
void BoxBlurAlpha(std::vector<float>& a, int w, int h, int radius)
{
    if (radius <= 0)
        return;
    std::vector<float> tmp(a.size());
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool horizontal = pass == 0;
        const int n = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int line = 0; line < lines; ++line)
            for (int i = 0; i < n; ++i)
            {
                float sum = 0;
                int count = 0;
                for (int k = std::max(0, i - radius); k <= std::min(n - 1, i + radius); ++k, ++count)
                    sum += horizontal ? a[static_cast<size_t>(line) * w + k] : a[static_cast<size_t>(k) * w + line];
                (horizontal ? tmp[static_cast<size_t>(line) * w + i] : tmp[static_cast<size_t>(i) * w + line]) =
                    sum / static_cast<float>(count);
            }
        // Makes the horizontal result the input of the vertical pass and, after the second pass,
        // leaves the final result in `a`. The old values left in tmp are fully overwritten.
        a.swap(tmp);
    }
}

} // namespace

} // namespace Zenvar::Native

using namespace Zenvar::Native;

// Rasterises every live attachment at `scale` pixels per art unit into its group's
// cell and packs the cells in shelves (tallest first, 2 px apart) into one picture
// whose width is a power of two; writes each placed group's AtlasRect.
ZENVAR_WORKERS_EXPORT NativeImageData* RenderCharacterAtlas(RenderGroup* groups, int32_t groupCount,
                                                            const RenderAttachment* attachments,
                                                            int32_t attachmentCount, int32_t scale)
{
    if (scale <= 0 || scale > 64 || !CheckRecords(groups, groupCount, attachments, attachmentCount))
        return nullptr;
    std::vector<int> order;
    int64_t area = 0;
    int widest = 0;
    for (int32_t i = 0; i < groupCount; ++i)
    {
        // Cleared for every group first: a group that is skipped or not placed keeps a zero size,
        // which is how the drawing loop recognises it.
        groups[i].AtlasRect = {};
        // Widened before multiplying, so a large rectangle cannot overflow ahead of the size test.
        // Groups that pass can be multiplied in plain int further down.
        const int64_t w = static_cast<int64_t>(groups[i].Rect.Width) * scale;
        const int64_t h = static_cast<int64_t>(groups[i].Rect.Height) * scale;
        if (w <= 0 || h <= 0 || w > MaxImageSide || h > MaxImageSide)
            continue;
        order.push_back(i);
        area += (w + AtlasPadding) * (h + AtlasPadding);
        widest = std::max<int>(widest, static_cast<int>(w));
    }
    if (order.empty())
        return nullptr;
    // With falling heights, cells sharing a shelf are close in height and waste little space. The
    // stable sort keeps equal heights in record order, so the same input gives the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return groups[a].Rect.Height > groups[b].Rect.Height; });
    // The smallest power of two, from 64 up, that holds the widest cell and whose square covers
    // the padded area. Three 100 x 100 cells need 3 * 102 * 102 = 31212, so 128 (16384) is too
    // small and 256 is taken. Two cells fit on the first shelf, the third starts at y = 102, and
    // the picture becomes 256 x 202. The doubling stops at MaxImageSide, which is itself a power
    // of two and no narrower than any accepted cell.
    int atlasWidth = 64;
    while (atlasWidth < MaxImageSide &&
           (atlasWidth < widest || static_cast<int64_t>(atlasWidth) * atlasWidth < area))
        atlasWidth *= 2;
    int x = 0;
    int y = 0;
    int shelf = 0;
    int used = 0;
    for (int i : order)
    {
        const int w = groups[i].Rect.Width * scale;
        const int h = groups[i].Rect.Height * scale;
        if (x + w > atlasWidth)
        {
            x = 0;
            y += shelf + AtlasPadding;
            shelf = 0;
        }
        // Goes on instead of stopping, because a later, shorter cell may still fit below the
        // limit.
        if (y + h > MaxImageSide)
            continue; // does not fit: left unplaced
        groups[i].AtlasRect = {x, y, w, h};
        used = std::max(used, y + h);
        x += w + AtlasPadding;
        shelf = std::max(shelf, h);
    }
    const int atlasHeight = std::max(used, 1);
    Surface surface(atlasWidth, atlasHeight);
    if (!surface.Ok())
        return nullptr;
    cairo_t* cr = cairo_create(surface.Handle);
    bool ok = true;
    for (int32_t i = 0; i < attachmentCount && ok; ++i)
    {
        const RenderAttachment& a = attachments[i];
        if (a.Svg == nullptr || a.Group == nullptr)
            continue;
        const RenderGroup& g = *a.Group;
        if (g.AtlasRect.Width == 0 || g.AtlasRect.Height == 0 || a.Rect.Width <= 0 || a.Rect.Height <= 0)
            continue;
        cairo_save(cr);
        // Art reaching beyond its group's rectangle would otherwise spill into neighbouring cells.
        cairo_rectangle(cr, g.AtlasRect.XMin, g.AtlasRect.YMin, g.AtlasRect.Width, g.AtlasRect.Height);
        cairo_clip(cr);
        // The attachment keeps its offset from the group's corner, scaled, inside the cell. With a
        // group at -10, an attachment at 5, scale 2 and a cell at 100, it lands at 100 + 15 * 2 =
        // 130.
        const double ax = g.AtlasRect.XMin + static_cast<double>(a.Rect.XMin - g.Rect.XMin) * scale;
        const double ay = g.AtlasRect.YMin + static_cast<double>(a.Rect.YMin - g.Rect.YMin) * scale;
        // Holding the shared pointer keeps the document alive while it is drawn. A handle that is
        // not found clears ok and ends the loop.
        const auto document = FindSvg(a.Svg);
        ok = document && DrawSvg(*document, cr, ax, ay, static_cast<double>(a.Rect.Width) * scale,
                     static_cast<double>(a.Rect.Height) * scale, Swaps(a));
        // Also runs after a failed draw, and drops the clip so that the next cell is not
        // intersected with this one.
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    if (!ok)
    {
        // No picture is returned, so the placements written above must not remain.
        for (int32_t i = 0; i < groupCount; ++i)
            groups[i].AtlasRect = {};
        return nullptr;
    }
    return ToImage(surface, atlasWidth, atlasHeight);
}

// A flat picture: the background, then the shadow (the figure's silhouette, blurred
// at 1/BlurDownSample resolution, tinted and offset by the given pixels), then the
// figure. The frame (art units) is fitted into the picture and centred; without one,
// the union of the groups' rectangles is.
ZENVAR_WORKERS_EXPORT NativeImageData* RenderCharacter(const RenderOptions* options)
{
    if (options == nullptr || options->ImageWidth <= 0 || options->ImageHeight <= 0 ||
        options->ImageWidth > MaxImageSide || options->ImageHeight > MaxImageSide ||
        !CheckRecords(options->Groups, options->GroupCount, options->Attachments, options->AttachmentCount))
        return nullptr;
    const int w = options->ImageWidth;
    const int h = options->ImageHeight;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (options->Bounds != nullptr)
    {
        minX = options->Bounds->MinX;
        minY = options->Bounds->MinY;
        maxX = options->Bounds->MaxX;
        maxY = options->Bounds->MaxY;
    }
    else
    {
        // The first non-empty rectangle sets the limits outright. Starting from the zeros would
        // stretch a union of 100..200 to 0..200.
        bool any = false;
        for (int32_t i = 0; i < options->GroupCount; ++i)
        {
            const RectInt32& r = options->Groups[i].Rect;
            if (r.Width <= 0 || r.Height <= 0)
                continue;
            minX = any ? std::min<double>(minX, r.XMin) : r.XMin;
            minY = any ? std::min<double>(minY, r.YMin) : r.YMin;
            maxX = any ? std::max<double>(maxX, static_cast<double>(r.XMin) + r.Width) : static_cast<double>(r.XMin) + r.Width;
            maxY = any ? std::max<double>(maxY, static_cast<double>(r.YMin) + r.Height) : static_cast<double>(r.YMin) + r.Height;
            any = true;
        }
    }
    // The figure gets its own transparent surface because the shadow is derived from its alpha
    // alone, before anything is put on the background.
    Surface figure(w, h);
    Surface picture(w, h);
    if (!figure.Ok() || !picture.Ok())
        return nullptr;
    bool ok = true;
    // An empty or inverted frame draws no figure and avoids a division by zero below; the picture
    // then shows just the background.
    if (maxX > minX && maxY > minY)
    {
        // One scale for both axes keeps proportions; ox and oy centre the frame and cancel its
        // origin. A 100 x 200 frame starting at x = -50 in a 400 x 400 picture gives s = 2 and ox
        // = 100 + 100 = 200, so its left edge lands at 200 - 100 = 100.
        const double s = std::min(w / (maxX - minX), h / (maxY - minY));
        const double ox = (w - (maxX - minX) * s) / 2 - minX * s;
        const double oy = (h - (maxY - minY) * s) / 2 - minY * s;
        cairo_t* cr = cairo_create(figure.Handle);
        for (int32_t i = 0; i < options->AttachmentCount && ok; ++i)
        {
            const RenderAttachment& a = options->Attachments[i];
            if (a.Svg == nullptr || a.Group == nullptr || a.Rect.Width <= 0 || a.Rect.Height <= 0)
                continue;
            const auto document = FindSvg(a.Svg);
            ok = document && DrawSvg(*document, cr, ox + a.Rect.XMin * s, oy + a.Rect.YMin * s,
                         a.Rect.Width * s, a.Rect.Height * s, Swaps(a));
        }
        cairo_destroy(cr);
    }
    if (!ok)
        return nullptr;
    // The shadow code reads the figure's pixels directly.
    cairo_surface_flush(figure.Handle);

    cairo_t* cr = cairo_create(picture.Handle);
    const Rgba32 bg = options->Background != nullptr ? options->Background->Color : Rgba32{0, 0, 0, 0};
    cairo_set_source_rgba(cr, bg.R / 255.0, bg.G / 255.0, bg.B / 255.0, bg.A / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (const RenderShadow* shadow = options->Shadow)
    {
        // The lower limit turns 0 or a negative value into full resolution instead of a division
        // by zero.
        const int down = std::clamp(shadow->BlurDownSample, 1, 64);
        const int sw = std::max(1, w / down);
        const int sh = std::max(1, h / down);
        std::vector<float> alpha(static_cast<size_t>(sw) * sh);
        const uint8_t* src = cairo_image_surface_get_data(figure.Handle);
        const int stride = cairo_image_surface_get_stride(figure.Handle);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
            {
                float sum = 0;
                int n = 0;
                // Averages the block of figure pixels behind each mask pixel: for w = 10 and down
                // = 4, sw is 2 and the blocks are columns 0..4 and 5..9. The shift by 24 takes the
                // alpha from cairo's native-endian ARGB word.
                for (int yy = y * h / sh; yy < std::max(y * h / sh + 1, (y + 1) * h / sh); ++yy)
                    for (int xx = x * w / sw; xx < std::max(x * w / sw + 1, (x + 1) * w / sw); ++xx, ++n)
                        sum += (reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(yy) * stride)[xx] >> 24) / 255.0f;
                alpha[static_cast<size_t>(y) * sw + x] = n ? sum / n : 0;
            }
        // Both limits bound the work, as each blur pass costs in proportion to the radius. The
        // radius counts reduced pixels, so its reach in the picture grows with BlurDownSample.
        const int iterations = std::clamp(shadow->BlurIterations, 0, 16);
        const int radius = static_cast<int>(std::min<uint32_t>(shadow->BlurRadius, 64));
        for (int i = 0; i < iterations; ++i)
            BoxBlurAlpha(alpha, sw, sh, radius);
        Surface mask(sw, sh);
        if (!mask.Ok())
        {
            cairo_destroy(cr);
            return nullptr;
        }
        uint8_t* m = cairo_image_surface_get_data(mask.Handle);
        const int mstride = cairo_image_surface_get_stride(mask.Handle);
        const Rgba32 c = shadow->Color;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
            {
                // cairo expects colours already multiplied by alpha. Full coverage with c.A = 128
                // and c.R = 200 gives a = 0.502, hence pa = 128 and pr = 100.
                const float a = alpha[static_cast<size_t>(y) * sw + x] * (c.A / 255.0f);
                const auto pa = static_cast<uint32_t>(std::lround(a * 255));
                const auto pr = static_cast<uint32_t>(std::lround(c.R * a));
                const auto pg = static_cast<uint32_t>(std::lround(c.G * a));
                const auto pb = static_cast<uint32_t>(std::lround(c.B * a));
                reinterpret_cast<uint32_t*>(m + static_cast<size_t>(y) * mstride)[x] =
                    (pa << 24) | (pr << 16) | (pg << 8) | pb;
            }
        // Tells cairo that the pixels were changed behind its back, so it does not use stale
        // contents.
        cairo_surface_mark_dirty(mask.Handle);
        cairo_save(cr);
        // Translating before scaling keeps the offset in picture pixels; the other order would
        // multiply it by the enlargement.
        cairo_translate(cr, shadow->OffsetX, shadow->OffsetY);
        cairo_scale(cr, static_cast<double>(w) / sw, static_cast<double>(h) / sh);
        cairo_set_source_surface(cr, mask.Handle, 0, 0);
        // The filter belongs to the current source pattern, so it has to be set after the source.
        // It smooths the steps of the enlarged mask.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_set_source_surface(cr, figure.Handle, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return ToImage(picture, w, h);
}
