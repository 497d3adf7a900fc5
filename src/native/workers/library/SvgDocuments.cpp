/*
 * Keeps parsed SVG documents in a table and draws them through librsvg and cairo. SvgLoad parses a
 * text and registers the document under its own address, which is the handle callers hold; FindSvg
 * looks it up and SvgFree removes it. The table and each document have separate mutexes, so a long
 * drawing does not block lookups. DrawSvg renders the shared parsed handle, or a freshly parsed
 * copy of the text when colours are swapped. RasterizeSVG uses these to stack layers into one
 * picture, which ArgbToRgba converts to straight RGBA.
 */
#include "native/workers/library/Internal.h"
#include "platform/engine/ColorUtility.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace Zenvar::Native
{

namespace
{

// Documents larger than this are not vector art the app ships.
constexpr size_t MaxSvgBytes = 16u << 20;

// The text with every hex colour (#rgb or #rrggbb) equal to a swap's From replaced by
// its To, all swaps at once. Fragment references (url(#id), href="#id") are left alone.
std::string SwapColors(const std::string& text, std::span<const ColorSwap> swaps)
{
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] != '#')
        {
            out.push_back(text[i++]);
            continue;
        }
        size_t n = 0;
        // Counting stops at 7, which is enough to tell that a run is too long. "#11223344"
        // therefore gives n = 7 and is copied unchanged.
        while (i + 1 + n < text.size() && Engine::ColorUtility::HexDigitValue(text[i + 1 + n]) >= 0 && n < 7)
            ++n;
        // An id such as "abc" also reads as hex digits, so the characters before the '#' decide
        // whether it is a reference.
        const bool reference = (i > 0 && text[i - 1] == '(') ||
                               (i >= 6 && (text.compare(i - 6, 6, "href=\"") == 0 || text.compare(i - 6, 6, "href='") == 0));
        if (reference || (n != 3 && n != 6))
        {
            out.push_back(text[i++]);
            continue;
        }
        // Dereferenced without a test because the run is known to be 3 or 6 hex digits.
        const auto color = *Engine::ColorUtility::TryParseHexDigits(std::string_view(text).substr(i + 1, n));
        const uint8_t rgb[3] = {color.r, color.g, color.b};
        const ColorSwap* match = nullptr;
        // The first matching swap wins. The output is not scanned again, so swaps A to B and B to
        // A exchange the two colours instead of merging them.
        for (const auto& swap : swaps)
            if (swap.From.R == rgb[0] && swap.From.G == rgb[1] && swap.From.B == rgb[2])
            {
                match = &swap;
                break;
            }
        if (match == nullptr)
        {
            out.append(text, i, n + 1);
        }
        else
        {
            const uint8_t to[3] = {match->To.R, match->To.G, match->To.B};
            // A replacement is written with six digits even for a short original: "#f00" swapped
            // to 0, 128, 255 becomes "#0080ff".
            out.push_back('#');
            for (uint8_t v : to)
            {
                out.push_back(hex[v >> 4]);
                out.push_back(hex[v & 15]);
            }
        }
        i += n + 1;
    }
    return out;
}

// Null when the text cannot be parsed; the error details are dropped. Otherwise the caller owns
// the reference and must unref it.
RsvgHandle* Parse(const std::string& text)
{
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (error != nullptr)
        g_error_free(error);
    return handle;
}

bool Render(RsvgHandle* handle, cairo_t* cr, double x, double y, double width, double height)
{
    RsvgRectangle viewport{x, y, width, height};
    GError* error = nullptr;
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error != nullptr)
        g_error_free(error);
    return ok;
}

// Guards s_documents. It is held just for table operations, never while drawing.
std::mutex s_documentsMutex;
std::unordered_map<const void*, std::shared_ptr<SvgDocument>> s_documents;

// Runs when the last shared pointer goes, which may be in a drawing thread after SvgFree. Handle
// is a plain void pointer, so its reference has to be dropped by hand; it is null if SvgLoad gave
// up before storing it.
void DestroyDocument(SvgDocument* document)
{
    if (document->Handle != nullptr)
        g_object_unref(static_cast<RsvgHandle*>(document->Handle));
    std::default_delete<SvgDocument>()(document);
}

} // namespace

std::shared_ptr<SvgDocument> FindSvg(const void* handle)
{
    std::lock_guard lock(s_documentsMutex);
    auto it = s_documents.find(handle);
    // The shared pointer is copied while the lock is held, so a concurrent SvgFree cannot destroy
    // the document in between.
    return it == s_documents.end() ? nullptr : it->second;
}

bool DrawSvg(SvgDocument& document, cairo_t* cr, double x, double y, double width, double height,
             std::span<const ColorSwap> swaps)
{
    if (swaps.size() > static_cast<size_t>(MaxColorSwaps) || width <= 0 || height <= 0)
        return false;
    if (swaps.empty())
    {
        std::lock_guard lock(document.Lock);
        return Render(static_cast<RsvgHandle*>(document.Handle), cr, x, y, width, height);
    }
    // The swapped handle is private to this call and Text is not changed after loading, so the
    // document's lock is not needed. The price is a full parse for every draw with swaps.
    RsvgHandle* swapped = Parse(SwapColors(document.Text, swaps));
    if (swapped == nullptr)
        return false;
    const bool ok = Render(swapped, cr, x, y, width, height);
    g_object_unref(swapped);
    return ok;
}

void ArgbToRgba(const uint8_t* argb, int stride, int width, int height, uint8_t* rgba)
{
    for (int y = 0; y < height; ++y)
    {
        // cairo rows may be padded, so input steps by stride while the output is tightly packed.
        const auto* row = reinterpret_cast<const uint32_t*>(argb + static_cast<size_t>(y) * stride);
        uint8_t* out = rgba + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 0xff;
            uint32_t g = (p >> 8) & 0xff;
            uint32_t b = p & 0xff;
            // Alpha 0 would divide by zero and 255 changes nothing. Otherwise the division is
            // rounded: r = 64 at a = 128 gives (16320 + 64) / 128 = 128.
            if (a != 0 && a != 255)
            {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            out[x * 4] = static_cast<uint8_t>(std::min<uint32_t>(r, 255));
            out[x * 4 + 1] = static_cast<uint8_t>(std::min<uint32_t>(g, 255));
            out[x * 4 + 2] = static_cast<uint8_t>(std::min<uint32_t>(b, 255));
            out[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
}

} // namespace Zenvar::Native

using namespace Zenvar::Native;

ZENVAR_WORKERS_EXPORT void* SvgLoad(const char* svg, SvgRect* rect, int32_t* estimatedSizeInBytes)
{
    if (svg == nullptr)
        return nullptr;
    // Looking one byte past the limit tells a text of exactly the maximum size from a longer one,
    // without scanning an endless string.
    const size_t length = strnlen(svg, MaxSvgBytes + 1);
    if (length == 0 || length > MaxSvgBytes)
        return nullptr;
    std::shared_ptr<SvgDocument> document(std::make_unique<SvgDocument>().release(), DestroyDocument);
    document->Text.assign(svg, length);
    // Until it is stored in the document, this handle is not covered by DestroyDocument, so each
    // early return below must unref it.
    RsvgHandle* handle = Parse(document->Text);
    if (handle == nullptr)
        return nullptr;
    gdouble width = 0;
    gdouble height = 0;
    // Written as !(width > 0) so that NaN is refused along with zero and negative sizes.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || !(width > 0) || !(height > 0))
    {
        // Sizes in relative units: fall back to the view box.
        gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
        RsvgLength w{}, h{};
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
        if (!hasViewBox || !(viewBox.width > 0) || !(viewBox.height > 0))
        {
            g_object_unref(handle);
            return nullptr;
        }
        width = viewBox.width;
        height = viewBox.height;
    }
    // Caps each side at 32768, which also keeps the conversion to int32_t in range.
    if (width > MaxImageSide * 4 || height > MaxImageSide * 4)
    {
        g_object_unref(handle);
        return nullptr;
    }
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength w{}, h{};
    RsvgRectangle viewBox{};
    // Asked for here in every case, since the view box origin is needed even when the pixel size
    // was known.
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
    document->Handle = handle;
    document->Width = width;
    document->Height = height;
    // The origin is rounded down and the size up: a view box at 0.5 with width 10.2 gives 0 and
    // 11. Width and Height keep the exact values, which RasterizeSVG uses for fitting.
    document->Rect = {hasViewBox ? static_cast<int32_t>(std::floor(viewBox.x)) : 0,
                      hasViewBox ? static_cast<int32_t>(std::floor(viewBox.y)) : 0,
                      static_cast<int32_t>(std::ceil(width)), static_cast<int32_t>(std::ceil(height))};
    if (rect != nullptr)
        *rect = document->Rect;
    if (estimatedSizeInBytes != nullptr)
        *estimatedSizeInBytes = static_cast<int32_t>(std::min<size_t>(length * 4 + sizeof(SvgDocument), INT32_MAX));
    // Taken before the move below empties `document`.
    void* key = document.get();
    std::lock_guard lock(s_documentsMutex);
    s_documents.emplace(key, std::move(document));
    return key;
}

// Releases a document; an unknown or already released handle is ignored.
ZENVAR_WORKERS_EXPORT void SvgFree(void* svg)
{
    // Declared outside the locked block so that the last reference is dropped after the mutex is
    // released; destroying a large document then does not hold up other threads.
    std::shared_ptr<SvgDocument> document;
    {
        std::lock_guard lock(s_documentsMutex);
        auto it = s_documents.find(svg);
        if (it == s_documents.end())
            return;
        document = std::move(it->second);
        s_documents.erase(it);
    }
}

// width x height is the picture at scale 1; the output is scale times as large.
// padding (at scale 1) is kept clear on every side; each layer is fitted into what
// remains, keeping its proportions, and placed by its pivot (0..1 across the free
// space: 0.5 centres it).
ZENVAR_WORKERS_EXPORT NativeImageData* RasterizeSVG(const RasterizeLayer* layers, int32_t layerCount, int32_t width,
                                                    int32_t height, int32_t padding, int32_t scale)
{
    // Widened before multiplying, so the products cannot overflow before they are compared.
    if (layerCount < 0 || layerCount > 256 || (layerCount > 0 && layers == nullptr) || width <= 0 || height <= 0 ||
        scale <= 0 || scale > 64 || padding < 0 || static_cast<int64_t>(width) * scale > MaxImageSide ||
        static_cast<int64_t>(height) * scale > MaxImageSide)
        return nullptr;
    for (int32_t i = 0; i < layerCount; ++i)
        if (layers[i].PaletteSwapCount < 0 || layers[i].PaletteSwapCount > MaxColorSwaps ||
            (layers[i].PaletteSwapCount > 0 && layers[i].PaletteSwaps == nullptr))
            return nullptr;
    const int outW = width * scale;
    const int outH = height * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outW, outH);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        // cairo returns an object even on failure, and it still has to be destroyed.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    // When the padding uses up all the space this is 0, the layer loop does not run and the result
    // is a fully transparent picture.
    const double innerW = std::max(0.0, static_cast<double>(width - 2 * padding) * scale);
    const double innerH = std::max(0.0, static_cast<double>(height - 2 * padding) * scale);
    bool ok = true;
    for (int32_t i = 0; i < layerCount && ok && innerW > 0 && innerH > 0; ++i)
    {
        // An empty layer is skipped, whereas a handle that is not found fails the whole picture.
        if (layers[i].Svg == nullptr)
            continue;
        const auto document = FindSvg(layers[i].Svg);
        if (!document)
        {
            ok = false; // a stale or foreign handle
            break;
        }
        // SvgLoad lets no zero size through, so the divisions hold. For a 100 x 100 picture with
        // padding 10 and scale 2 the inner side is 160; a 50 x 100 document gets fit = 1.6 and is
        // drawn 80 x 160, and pivot 0.5 puts it at x = 20 + 80 * 0.5 = 60.
        const double fit = std::min(innerW / document->Width, innerH / document->Height);
        const double drawW = document->Width * fit;
        const double drawH = document->Height * fit;
        const double x = padding * scale + (innerW - drawW) * std::clamp(layers[i].PivotX, 0.0f, 1.0f);
        const double y = padding * scale + (innerH - drawH) * std::clamp(layers[i].PivotY, 0.0f, 1.0f);
        ok = DrawSvg(*document, cr, x, y, drawW, drawH,
                     std::span<const ColorSwap>(layers[i].PaletteSwaps, static_cast<size_t>(layers[i].PaletteSwapCount)));
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Failure also passes through here, so the context and surface are released on both outcomes.
    NativeImageData* data = ok ? AllocateImage(outW, outH, 4, 0) : nullptr;
    if (data != nullptr)
        ArgbToRgba(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), outW, outH,
                   data->Rgba);
    cairo_surface_destroy(surface);
    return data;
}
