/*
 * Shows a string in the element's resolved style, building its layout on demand and keeping it for
 * painting, hit tests and cursor placement. Measuring and painting build separately: measuring
 * keeps a short list of sizes, while Layout() keeps one full result for the current content width.
 * Both depend on the text, the rich text flag and the style, so a change to any of these must drop
 * both caches.
 */
#include "platform/uielements/TextElement.h"

#include "platform/uielements/Painter.h"

#include <cmath>

namespace Zenvar::UIElements
{

TextElement::TextElement() { SetRequiresMeasureFunction(true); }

TextElement::TextElement(std::string text) : _text(std::move(text)) { SetRequiresMeasureFunction(true); }

void TextElement::SetText(std::string text)
{
    // Setting the same text again costs nothing: the caches stay and no new layout or repaint is
    // requested.
    if (text == _text)
        return;
    _text = std::move(text);
    _cached.reset();
    _measures.clear();
    MarkDirtyLayout();
    MarkDirtyRepaint();
}

void TextElement::SetEnableRichText(bool enable)
{
    if (enable == _richText)
        return;
    _richText = enable;
    _cached.reset();
    _measures.clear();
    MarkDirtyLayout();
    MarkDirtyRepaint();
}

void TextElement::OnStyleResolved()
{
    _cached.reset();
    _measures.clear();
}

TextSettings TextElement::Settings(float widthLimit) const
{
    const auto& s = ResolvedStyle();
    TextSettings t;
    t.fontFamily = s.fontFamily;
    t.fontSize = s.fontSize;
    t.fontStyle = s.fontStyle;
    t.color = s.color;
    t.wrap = s.whiteSpace == WhiteSpace::Normal;
    t.widthLimit = widthLimit;
    t.ellipsis = s.textOverflow == TextOverflow::Ellipsis;
    t.anchor = s.textAlign;
    t.letterSpacing = s.letterSpacing;
    return t;
}

Engine::Vector2 TextElement::MeasureTextSize(const std::string& text, float width, MeasureMode widthMode, float,
                                             MeasureMode) const
{
    auto settings = Settings(widthMode == MeasureMode::Undefined ? Undefined : width);
    // Measuring asks for the size of the whole text, so the shortening that Layout() may apply is
    // turned off here.
    settings.ellipsis = false;
    auto runs = _richText ? RichText::Parse(text) : RichText::Plain(text);
    auto result = TextLayout::Build(runs, settings);
    float w = result.size.x;
    if (widthMode == MeasureMode::Exactly)
        w = width;
    else if (widthMode == MeasureMode::AtMost)
        w = std::min(w, width);
    // Rounded up so that the measured box never clips a glyph's advance.
    return {std::ceil(w - 0.001f), std::ceil(result.size.y - 0.001f)};
}

Engine::Vector2 TextElement::MeasureContent(float width, MeasureMode widthMode, float height, MeasureMode heightMode)
{
    // NaN never equals itself, so an unlimited width is stored as 0; the mode is compared too,
    // which keeps it apart from a real width of 0.
    float key = widthMode == MeasureMode::Undefined ? 0 : width;
    for (auto& m : _measures)
        if (m.mode == widthMode && m.width == key)
            return m.size;
    auto size = MeasureTextSize(_text, width, widthMode, height, heightMode);
    // Holds at most four sizes and drops the oldest first.
    if (_measures.size() >= 4)
        _measures.erase(_measures.begin());
    _measures.push_back({key, widthMode, size});
    return size;
}

const TextLayoutResult& TextElement::Layout() const
{
    float width = ContentRect().width;
    if (std::isnan(width))
        width = Undefined;
    // Two NaN widths count as equal here; a plain comparison would rebuild the layout on every
    // call when there is no limit.
    bool same = _cached && (_cachedWidth == width || (std::isnan(width) && std::isnan(_cachedWidth)));
    if (!same)
    {
        auto settings = Settings(width);
        auto content = ContentRect();
        if (settings.ellipsis && !std::isnan(content.height))
            settings.heightLimit = content.height;
        _cached = TextLayout::Build(_richText ? RichText::Parse(_text) : RichText::Plain(_text), settings);
        _cachedWidth = width;
    }
    return *_cached;
}

Engine::Vector2 TextElement::TextOrigin() const
{
    auto content = ContentRect();
    const auto& text = Layout();
    // Anchors run row by row, three to a row: 4 (middle center) gives 4 / 3 = 1.
    int vertical = static_cast<int>(ResolvedStyle().textAlign) / 3; // 0 upper, 1 middle, 2 lower
    float y = content.y;
    if (vertical == 1)
        y += (content.height - text.size.y) / 2;
    else if (vertical == 2)
        y += content.height - text.size.y;
    // Only y is aligned here, because the layout has already moved each line sideways within its
    // width.
    return {content.x, y};
}

std::string TextElement::LinkAt(Engine::Vector2 p) const
{
    auto origin = TextOrigin();
    return Layout().LinkAt({p.x - origin.x, p.y - origin.y});
}

void TextElement::PaintContent(Painter& painter)
{
    if (_text.empty())
        return;
    painter.DrawText(Layout(), TextOrigin());
}

} // namespace Zenvar::UIElements
