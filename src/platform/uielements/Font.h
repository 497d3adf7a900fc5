#pragma once

#include "platform/uielements/StyleTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zenvar::UIElements
{

// A rasterised glyph: 8-bit coverage, or premultiplied-free RGBA for colour
// glyphs, with its offset from the pen position (left, and top above the baseline).
struct GlyphBitmap
{
    int width = 0, height = 0;
    int left = 0, top = 0;
    bool color = false;
    std::vector<uint8_t> pixels; // width*height (coverage) or width*height*4 (RGBA)
};

struct FontMetrics
{
    float ascender = 0;  // above the baseline, positive
    float descender = 0; // below the baseline, positive
    float lineHeight = 0;
    float underlinePosition = 0; // below the baseline, positive
    float underlineThickness = 1;
};

// One font face, shaped with HarfBuzz and rasterised with FreeType. Faces are used
// on the main thread only.
class Font
{
public:
    // Loads a font file; nothing when it cannot be read as a font.
    static std::shared_ptr<Font> Load(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const { return _path; }
    bool HasGlyph(uint32_t codePoint) const;
    bool IsColor() const;
    FontMetrics Metrics(float size) const;
    // A glyph's bitmap at a pixel size (cached).
    const GlyphBitmap& Glyph(uint32_t glyphIndex, float size) const;

    struct Impl;
    Impl& Internals() const { return *_impl; }

private:
    Font();
    std::string _path;
    std::unique_ptr<Impl> _impl;
};

// The installed fonts: the default family in its four styles and the fallbacks
// for other scripts and emoji, tried in order for characters a font lacks.
class FontLibrary
{
public:
    static std::shared_ptr<Font> Default(FontStyle style);
    // A font named by a style's font-family value: a file path under the font
    // folder or an absolute path of a readable font; the default when unknown.
    static std::shared_ptr<Font> Get(const std::string& family, FontStyle style);
    static const std::vector<std::shared_ptr<Font>>& Fallbacks();
    // The first of `primary` and the fallbacks that has the character.
    static Font* FontFor(Font& primary, uint32_t codePoint);
    static std::string FontDirectory();
};

} // namespace Zenvar::UIElements
