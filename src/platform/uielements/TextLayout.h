#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/uielements/RichText.h"
#include "platform/uielements/StyleTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::UIElements
{

class Font;
struct TextSprite;

struct TextSettings
{
    std::string fontFamily;
    float fontSize = 12;
    FontStyle fontStyle = FontStyle::Normal;
    Engine::Color color = Engine::Color::Black();
    bool wrap = true;
    float widthLimit = Undefined;  // NaN: no limit
    float heightLimit = Undefined; // for the ellipsis of wrapped text
    bool ellipsis = false;
    TextAnchor anchor = TextAnchor::UpperLeft;
    float letterSpacing = 0;
};

struct PositionedGlyph
{
    Font* font = nullptr;
    uint32_t glyph = 0;
    float x = 0, y = 0; // pen position on the baseline
    float size = 12;
    Engine::Color color;
    std::optional<Engine::Color> gradientTop, gradientBottom;
    const TextSprite* sprite = nullptr; // drawn instead of a glyph when set
    float spriteSize = 0;
    int cluster = 0; // index of the first character (code point) it shows
    int line = 0;
};

struct TextLine
{
    float top = 0, baseline = 0, height = 0, width = 0, x = 0;
    int start = 0, end = 0; // code point range in logical order
    bool rightToLeft = false;
};

struct TextDecoration
{
    float x0 = 0, x1 = 0, y = 0, thickness = 1;
    Engine::Color color;
    int line = 0;
};

struct TextLinkRegion
{
    std::string id;
    Engine::Rect rect;
    int line = 0;
};

// Shaped and broken text: glyphs in visual order with their positions, lines,
// underline and strike-through bars, link regions, and the size of it all.
struct TextLayoutResult
{
    std::vector<PositionedGlyph> glyphs;
    std::vector<TextLine> lines;
    std::vector<TextDecoration> decorations;
    std::vector<TextLinkRegion> links;
    Engine::Vector2 size;
    bool truncated = false;
    std::u32string text; // the code points laid out

    // The link under a point in the text's space; empty when none.
    std::string LinkAt(Engine::Vector2 point) const;
    // The box of all drawn glyph pixels.
    Engine::Rect InkBounds() const;
};

// Lays out runs of text: font fallback per character, right-to-left by the
// bidirectional algorithm, shaping, line breaks at allowed opportunities (and at
// line feeds; a trailing line feed makes an empty last line), alignment and an
// ellipsis when text does not fit.
class TextLayout
{
public:
    static TextLayoutResult Build(const std::vector<RichTextRun>& runs, const TextSettings& settings);
    static TextLayoutResult Build(const std::string& text, const TextSettings& settings)
    {
        return Build(RichText::Plain(text), settings);
    }
    // Longest text laid out; the rest is cut off (hostile input stays cheap).
    static constexpr size_t MaxCodePoints = 16 * 1024;
};

} // namespace Zenvar::UIElements
