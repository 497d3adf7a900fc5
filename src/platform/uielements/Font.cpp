/*
 * Loads font faces through FreeType, pairs each with a HarfBuzz font, and turns glyphs into
 * bitmaps that each Font caches per glyph and size. FontLibrary finds the files and shares one
 * Font per path through a cache under s_libraryMutex. A lookup by family falls back step by step
 * to the default font, and FontFor chooses a font for a single code point from the primary and the
 * fallback list. Metrics and Glyph both call SetSize before they read the face, because the face
 * holds one active size at a time.
 */
#include "platform/uielements/Font.h"

#include "platform/uielements/FontImpl.h"
#include "platform/uielements/UIResources.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>

namespace Zenvar::UIElements
{

namespace
{
FT_Library Library()
{
    // Created once, on first use, and kept for the life of the process. If FreeType fails to
    // start, the pointer stays null and Load returns null.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        FT_Init_FreeType(&lib);
        return lib;
    }();
    return library;
}
} // namespace

Font::Font() : _impl(std::make_unique<Impl>()) {}

Font::~Font()
{
    if (_impl->hb)
        hb_font_destroy(_impl->hb);
    if (_impl->face)
        FT_Done_Face(_impl->face);
}

std::shared_ptr<Font> Font::Load(const std::string& path)
{
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &face) != 0)
        return nullptr;
    // From here the Font owns the face, so the early return below frees it through the destructor.
    std::shared_ptr<Font> font(new Font());
    font->_path = path;
    font->_impl->face = face;
    font->_impl->color = FT_HAS_COLOR(face);
    // A face without outlines has only fixed strikes, so the first is selected and its size kept
    // in strikePpem. FreeType gives y_ppem in 64ths of a pixel: 6976 means 109. The strike's
    // height stands in when y_ppem is not positive.
    if (!FT_IS_SCALABLE(face))
    {
        if (face->num_fixed_sizes <= 0)
            return nullptr;
        FT_Select_Size(face, 0);
        font->_impl->strikePpem = static_cast<float>(face->available_sizes[0].y_ppem) / 64.0f;
        if (font->_impl->strikePpem <= 0)
            font->_impl->strikePpem = static_cast<float>(face->available_sizes[0].height);
    }
    else
        FT_Set_Char_Size(face, 0, 12 * 64, 72, 72);
    // HarfBuzz takes its scale from the face's active size, so a size is set before this call. The
    // HarfBuzz font holds its own reference to the face, which is why the destructor releases
    // both.
    font->_impl->hb = hb_ft_font_create_referenced(face);
    return font;
}

bool Font::HasGlyph(uint32_t codePoint) const { return FT_Get_Char_Index(_impl->face, codePoint) != 0; }
bool Font::IsColor() const { return _impl->color; }

FontMetrics Font::Metrics(float size) const
{
    float scale = _impl->SetSize(size);
    auto* face = _impl->face;
    FontMetrics m;
    m.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f * scale;
    // FreeType counts distances below the baseline as negative; descender and underline position
    // are negated to come out positive downwards.
    m.descender = -static_cast<float>(face->size->metrics.descender) / 64.0f * scale;
    m.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f * scale;
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0)
    {
        // Underline values are in font units: at size 20 with 1000 units per em, a position of
        // -100 becomes 2 pixels. The thickness is kept to at least 1 pixel.
        float perUnit = size / static_cast<float>(face->units_per_EM);
        m.underlinePosition = -static_cast<float>(face->underline_position) * perUnit;
        m.underlineThickness = std::max(1.0f, static_cast<float>(face->underline_thickness) * perUnit);
    }
    else
    {
        m.underlinePosition = size * 0.1f;
        m.underlineThickness = std::max(1.0f, size / 14);
    }
    return m;
}

const GlyphBitmap& Font::Glyph(uint32_t glyphIndex, float size) const
{
    // The glyph index fills the upper 32 bits and the size in 64ths the lower, so 12.5 is stored
    // as 800 and sizes that round to the same 64th share a bitmap.
    uint64_t key = (static_cast<uint64_t>(glyphIndex) << 32) | static_cast<uint32_t>(std::lround(size * 64));
    auto it = _impl->glyphs.find(key);
    if (it != _impl->glyphs.end())
        return it->second;
    GlyphBitmap bitmap;
    float scale = _impl->SetSize(size);
    auto* face = _impl->face;
    FT_Int32 flags = FT_LOAD_DEFAULT | (_impl->color ? FT_LOAD_COLOR : 0);
    if (FT_Load_Glyph(face, glyphIndex, flags) == 0 &&
        (face->glyph->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0))
    {
        auto& bm = face->glyph->bitmap;
        int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        if (bm.pixel_mode == FT_PIXEL_MODE_BGRA && w > 0 && h > 0)
        {
            // Colour glyphs come premultiplied in BGRA at the strike's size; scale them.
            int tw = std::max(1, static_cast<int>(std::lround(w * scale)));
            int th = std::max(1, static_cast<int>(std::lround(h * scale)));
            bitmap.color = true;
            bitmap.width = tw;
            bitmap.height = th;
            bitmap.left = static_cast<int>(std::lround(face->glyph->bitmap_left * scale));
            bitmap.top = static_cast<int>(std::lround(face->glyph->bitmap_top * scale));
            bitmap.pixels.assign(static_cast<size_t>(tw) * th * 4, 0);
            // For a source width of 10 and a target width of 4, pixel 1 covers texels 2 to 4. When
            // enlarging, the range could be empty, so the max keeps at least one texel in it.
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x)
                {
                    // Box filter over the source texels this pixel covers.
                    int x0 = x * w / tw, x1 = std::max(x0 + 1, (x + 1) * w / tw);
                    int y0 = y * h / th, y1 = std::max(y0 + 1, (y + 1) * h / th);
                    float acc[4] = {0, 0, 0, 0};
                    int n = 0;
                    for (int sy = y0; sy < y1 && sy < h; ++sy)
                        for (int sx = x0; sx < x1 && sx < w; ++sx)
                        {
                            const uint8_t* p = bm.buffer + sy * bm.pitch + sx * 4;
                            // Swaps BGRA to RGBA while summing.
                            acc[0] += p[2];
                            acc[1] += p[1];
                            acc[2] += p[0];
                            acc[3] += p[3];
                            ++n;
                        }
                    uint8_t* out = bitmap.pixels.data() + (static_cast<size_t>(y) * tw + x) * 4;
                    // Averaging happens on premultiplied values, so transparent texels add no
                    // colour. Dividing by the mean alpha then undoes the premultiplication: colour
                    // 64 at alpha 128 gives 127. Zero alpha gives black instead of a division by
                    // zero.
                    float a = acc[3] / static_cast<float>(std::max(n, 1));
                    for (int c = 0; c < 3; ++c)
                    {
                        float v = acc[c] / static_cast<float>(std::max(n, 1));
                        out[c] = static_cast<uint8_t>(a > 0 ? std::min(255.0f, v * 255.0f / a) : 0);
                    }
                    out[3] = static_cast<uint8_t>(a);
                }
        }
        else if (w > 0 && h > 0)
        {
            bitmap.width = w;
            bitmap.height = h;
            bitmap.left = face->glyph->bitmap_left;
            bitmap.top = face->glyph->bitmap_top;
            bitmap.pixels.resize(static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // The output is one coverage byte per pixel. Mono bitmaps pack eight pixels
                    // per byte, highest bit first, so x = 10 tests 0x20 in byte 1. Rows are
                    // stepped by pitch because they may be padded.
                    uint8_t v;
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        v = (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                    else
                        v = bm.buffer[y * bm.pitch + x];
                    bitmap.pixels[static_cast<size_t>(y) * w + x] = v;
                }
        }
    }
    // The entry is stored even when loading fails or the glyph has no pixels, so it is not tried
    // again. The reference points into this Font's cache and must not outlive the Font.
    return _impl->glyphs.emplace(key, std::move(bitmap)).first->second;
}

// --- library ----------------------------------------------------------------

namespace
{
// Not recursive: Get closes its locked blocks before it calls Default, which locks again.
std::mutex s_libraryMutex;

// Callers must hold s_libraryMutex, as the map has no lock of its own. A failed load is cached as
// null too, so a file that appears later under that path is not picked up.
std::shared_ptr<Font> Cached(const std::string& path)
{
    static std::map<std::string, std::shared_ptr<Font>> cache;
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    auto font = Font::Load(path);
    cache[path] = font;
    return font;
}
} // namespace

std::string FontLibrary::FontDirectory() { return ZENVAR_FONT_DIR; }

// The style value indexes the file table, so the table's order must match the enum. A missing
// styled file falls back to the regular one; the result is null if that is missing too.
std::shared_ptr<Font> FontLibrary::Default(FontStyle style)
{
    static const char* files[] = {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf",
                                  "NotoSans-BoldItalic.ttf"};
    std::lock_guard lock(s_libraryMutex);
    auto font = Cached(FontDirectory() + "/" + files[static_cast<int>(style)]);
    if (!font && style != FontStyle::Normal)
        font = Cached(FontDirectory() + "/" + files[0]);
    return font;
}

// The style matters only when the lookup ends in Default; a font found by its family name is
// returned whatever style was asked for.
std::shared_ptr<Font> FontLibrary::Get(const std::string& family, FontStyle style)
{
    if (family.empty())
        return Default(style);
    namespace fs = std::filesystem;
    // A font shipped with the app, by a path under the UI resources.
    if (auto shipped = UIResources::Resolve(family))
    {
        auto path = UIResources::Root() + "/" + *shipped;
        std::shared_ptr<Font> font;
        {
            std::lock_guard lock(s_libraryMutex);
            if (fs::is_regular_file(path))
                font = Cached(path);
        }
        if (font)
            return font;
    }
    // Otherwise only plain names under the system font folder: a style value never
    // reaches elsewhere.
    fs::path name = fs::path(family).filename();
    // A name with a directory part differs from its own filename, so "a/b" goes to the default
    // font.
    if (name.empty() || name != fs::path(family) || family.find("..") != std::string::npos)
        return Default(style);
    std::shared_ptr<Font> font;
    {
        std::lock_guard lock(s_libraryMutex);
        auto path = FontDirectory() + "/" + name.string();
        if (fs::exists(path))
            font = Cached(path);
        else if (fs::exists(path + ".ttf"))
            font = Cached(path + ".ttf");
    }
    return font ? font : Default(style);
}

// The list is built once, on the first call, and leaves out fonts that fail to load. Its order
// decides which font wins when several have the glyph. That first call takes s_libraryMutex, so it
// must not be made with the mutex held.
const std::vector<std::shared_ptr<Font>>& FontLibrary::Fallbacks()
{
    static const std::vector<std::shared_ptr<Font>> fallbacks = [] {
        std::vector<std::shared_ptr<Font>> list;
        const char* files[] = {"NotoSans-Regular.ttf",        "NotoSansArabic-Regular.ttf", "NotoSansHebrew-Regular.ttf",
                               "NotoSansDevanagari-Regular.ttf", "NotoSansThai-Regular.ttf",   "NotoSansSymbols-Regular.ttf",
                               "NotoSansSymbols2-Regular.ttf", "NotoColorEmoji.ttf"};
        std::lock_guard lock(s_libraryMutex);
        for (auto* f : files)
            if (auto font = Cached(FontDirectory() + "/" + f))
                list.push_back(font);
        return list;
    }();
    return fallbacks;
}

// Returns the primary font when no font has the code point, so the result is never null. The
// pointer is not owning: fallbacks live in the static list, the primary with its caller.
Font* FontLibrary::FontFor(Font& primary, uint32_t codePoint)
{
    if (primary.HasGlyph(codePoint))
        return &primary;
    for (auto& f : Fallbacks())
        if (f->HasGlyph(codePoint))
            return f.get();
    return &primary;
}

} // namespace Zenvar::UIElements
