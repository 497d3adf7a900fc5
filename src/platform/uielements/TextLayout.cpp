/*
 * Turns rich text runs into placed glyphs, lines, decorations and link areas. Build first flattens
 * the runs into one array of code points with a matching array of per-character data, and later
 * steps refer to characters by their index there. Text direction is resolved next, then stretches
 * of equal run, font and level are shaped with HarfBuzz, and the resulting advances decide the
 * line breaks. Each line is then put in visual order and laid from x = 0; alignment comes last,
 * because it may need the widest line. The result's query methods work on those final positions.
 */
#include "platform/uielements/TextLayout.h"

#include "platform/uielements/FontImpl.h"
#include "platform/uielements/SpriteSet.h"

#include <fribidi.h>
#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zenvar::UIElements
{

namespace
{

// Stands in the text for a sprite or a fixed space, so that direction, line breaking and cursor
// indexes treat it as one character.
constexpr char32_t ObjectChar = 0xFFFC;

void EnsureLinebreakInit()
{
    // The library's tables must be prepared before the first line break call; a static local does
    // this once, even with several threads.
    static bool done = [] {
        init_linebreak();
        return true;
    }();
    (void)done;
}

// Decodes UTF-8; malformed sequences become U+FFFD.
void DecodeUtf8(std::string_view s, std::u32string& out)
{
    size_t i = 0;
    while (i < s.size())
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // This default covers a stray continuation byte or an impossible lead byte: one U+FFFD,
        // one byte consumed.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30)
        {
            // The lead byte's top bits give the length. 0xE2 >> 4 is 14, so three bytes follow the
            // E2 pattern: E2 82 AC gives 2, then 0x82, then 0x20AC.
            len = (c >> 5) == 6 ? 2 : ((c >> 4) == 14 ? 3 : 4);
            if (i + len <= s.size())
            {
                cp = c & (len == 2 ? 0x1F : (len == 3 ? 0x0F : 0x07));
                bool ok = true;
                for (size_t k = 1; k < len; ++k)
                {
                    unsigned char cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc >> 6) != 2)
                    {
                        ok = false;
                        // Only the bytes before the bad one are consumed, so that one is read
                        // again as a start: E2 followed by "A" gives U+FFFD and then "A".
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (cc & 0x3F);
                }
                // Also refuses surrogates, values past U+10FFFF and overlong forms, such as C0 80
                // for zero.
                if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
                    (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || (len == 2 && cp < 0x80))
                    cp = 0xFFFD;
            }
            else
                len = s.size() - i;
        }
        out.push_back(cp);
        i += len;
    }
}

// Characters that belong with the character before them (marks, joiners,
// variation selectors, skin tones), so they take its font.
bool Attaches(char32_t cp)
{
    return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x200D || cp == 0x200C || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F) || cp == 0x20E3 ||
           (cp >= 0x0610 && cp <= 0x061A) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 ||
           (cp >= 0x0591 && cp <= 0x05C7);
}

// These never start a new line by overflowing, and at a line's end they take no width.
bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0; }

// One entry per code point, at the same index as in the text; the two arrays must always grow
// together. A sprite or fixed space has no font. The advance is complete only after shaping, once
// letter spacing is added.
struct CharInfo
{
    int run = 0;
    Font* font = nullptr;
    float size = 12;
    float advance = 0;
    const TextSprite* sprite = nullptr;
    float extraSpace = 0; // <space> objects
};

// The cluster is an index into the whole text, not into the item, so it can be used directly on
// the per-character array. Distances are in pixels.
struct ShapedGlyph
{
    uint32_t gid;
    int cluster;
    float advance, xOffset, yOffset;
};

// A stretch that is shaped in one go. It may later span several lines, which then share its
// glyphs.
struct Item
{
    int start, end; // code points
    int level;
    std::vector<ShapedGlyph> glyphs; // in visual order for the item's direction
};

float RunSize(const RichTextRun& run, float base)
{
    float size = run.sizePixels ? *run.sizePixels : base;
    // The scale applies after an absolute size too: 20 pixels at a scale of 0.5 gives 10.
    return std::clamp(size * run.sizeScale, 1.0f, 500.0f);
}

FontStyle StyleOf(const RichTextRun& run, FontStyle base)
{
    // A run can add bold or italic to the base style but cannot take them away.
    bool bold = run.bold || base == FontStyle::Bold || base == FontStyle::BoldAndItalic;
    bool italic = run.italic || base == FontStyle::Italic || base == FontStyle::BoldAndItalic;
    return bold && italic ? FontStyle::BoldAndItalic : (bold ? FontStyle::Bold : (italic ? FontStyle::Italic : FontStyle::Normal));
}

void Shape(const std::u32string& text, Item& item, Font& font, float size)
{
    auto& impl = font.Internals();
    // The font is shared between sizes, so its size must be set before shaping; the returned scale
    // corrects the advances and offsets read below.
    float scale = impl.SetSize(size);
    hb_buffer_t* buffer = hb_buffer_create();
    // Passes the whole text with the item's range, so that HarfBuzz sees the neighbouring
    // characters, which matters for joined scripts, and numbers clusters from the start of the
    // text.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(item.start), item.end - item.start);
    // Odd levels run right to left. Set before the guess below, which fills in only what is still
    // unset.
    hb_buffer_set_direction(buffer, (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(impl.hb, buffer, nullptr, 0);
    unsigned count = 0;
    auto* info = hb_buffer_get_glyph_infos(buffer, &count);
    auto* pos = hb_buffer_get_glyph_positions(buffer, &count);
    item.glyphs.reserve(count);
    // The arrays belong to the buffer, so everything needed is copied out before it is destroyed.
    // Positions arrive in 1/64 units.
    for (unsigned i = 0; i < count; ++i)
        item.glyphs.push_back({info[i].codepoint, static_cast<int>(info[i].cluster),
                               static_cast<float>(pos[i].x_advance) / 64.0f * scale,
                               static_cast<float>(pos[i].x_offset) / 64.0f * scale,
                               static_cast<float>(pos[i].y_offset) / 64.0f * scale});
    hb_buffer_destroy(buffer);
}

} // namespace

// Font::Impl's glyph cache is keyed by size; a size change resets the face size,
// so shaping and rasterising both go through Impl::SetSize.

std::string TextLayoutResult::LinkAt(Engine::Vector2 p) const
{
    // Right and bottom edges are excluded, so a point on the border of two touching links matches
    // only the second.
    for (auto& l : links)
        if (p.x >= l.rect.x && p.x < l.rect.x + l.rect.width && p.y >= l.rect.y && p.y < l.rect.y + l.rect.height)
            return l.id;
    return {};
}

Engine::Rect TextLayoutResult::InkBounds() const
{
    // Starts inside out, so the first visible glyph sets all four sides; if none does, min stays
    // above max and an empty rectangle is returned.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (auto& g : glyphs)
    {
        if (g.sprite)
        {
            minX = std::min(minX, g.x);
            maxX = std::max(maxX, g.x + g.spriteSize);
            // A sprite stands on the baseline: g.y is its bottom and it reaches up by its size.
            minY = std::min(minY, g.y - g.spriteSize);
            maxY = std::max(maxY, g.y);
            continue;
        }
        if (!g.font)
            continue;
        auto& bm = g.font->Glyph(g.glyph, g.size);
        if (bm.width == 0 || bm.height == 0)
            continue;
        // The bitmap's top is measured upwards from the baseline while y grows downwards, hence
        // the subtraction. An x of 10.4 with a left offset of 1 starts at 11.
        float x0 = std::round(g.x) + static_cast<float>(bm.left), y0 = std::round(g.y) - static_cast<float>(bm.top);
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x0 + static_cast<float>(bm.width));
        maxY = std::max(maxY, y0 + static_cast<float>(bm.height));
    }
    if (minX > maxX)
        return {0, 0, 0, 0};
    return {minX, minY, maxX - minX, maxY - minY};
}

TextLayoutResult TextLayout::Build(const std::vector<RichTextRun>& runs, const TextSettings& settings)
{
    EnsureLinebreakInit();
    TextLayoutResult result;
    auto primary = FontLibrary::Get(settings.fontFamily, settings.fontStyle);
    float baseSize = std::clamp(settings.fontSize, 1.0f, 500.0f);
    // Without a font the result has no lines, so callers must not assume that there is a first
    // one.
    if (!primary)
        return result;

    // 1. Code points with their run, font and size.
    std::u32string& text = result.text;
    std::vector<CharInfo> info;
    auto defaultSprites = SpriteSet::Default();
    for (size_t r = 0; r < runs.size() && text.size() < MaxCodePoints; ++r)
    {
        const auto& run = runs[r];
        float size = RunSize(run, baseSize);
        // Such a run becomes a single object character, and any text it carries is not read.
        if (run.isSprite || run.spaceBefore != 0)
        {
            CharInfo ci;
            ci.run = static_cast<int>(r);
            ci.size = size;
            if (run.isSprite)
            {
                auto set = run.spriteAsset.empty() ? defaultSprites : SpriteSet::Find(run.spriteAsset);
                if (set)
                    ci.sprite = run.spriteName.empty() ? set->FindByIndex(run.spriteIndex) : set->FindByName(run.spriteName);
                if (!ci.sprite)
                    continue; // an unknown sprite shows nothing
                ci.advance = size;
            }
            else
                ci.extraSpace = run.spaceBefore;
            text.push_back(ObjectChar);
            info.push_back(ci);
            continue;
        }
        std::u32string decoded;
        DecodeUtf8(run.text, decoded);
        auto style = StyleOf(run, settings.fontStyle);
        auto runFont = (style == settings.fontStyle) ? primary : FontLibrary::Get(settings.fontFamily, style);
        for (char32_t cp : decoded)
        {
            // Caps the work spent on very long text; the rest is dropped and the result is marked
            // as truncated.
            if (text.size() >= MaxCodePoints)
            {
                result.truncated = true;
                break;
            }
            // Dropped so that a carriage return and line feed pair makes one line break.
            if (cp == '\r')
                continue;
            CharInfo ci;
            ci.run = static_cast<int>(r);
            ci.size = size;
            // ASCII is never looked up, so digits and punctuation stay ordinary text.
            if (defaultSprites && cp > 0x7F)
                ci.sprite = defaultSprites->FindByUnicode(cp);
            // A mark takes the font of the character before it; with a different font the two
            // would land in separate items and could not be shaped together.
            if (ci.sprite)
                ci.advance = size;
            else if (Attaches(cp) && !info.empty() && info.back().font)
                ci.font = info.back().font;
            else
                ci.font = FontLibrary::FontFor(*runFont, cp);
            text.push_back(ci.sprite ? ObjectChar : (cp == '\t' ? U' ' : cp));
            info.push_back(ci);
        }
    }
    const int n = static_cast<int>(text.size());
    FontMetrics baseMetrics = primary->Metrics(baseSize);

    // 2. Bidirectional levels per paragraph.
    std::vector<int> levels(static_cast<size_t>(n), 0);
    std::vector<bool> paragraphRtl;
    {
        int start = 0;
        // Runs up to and including n, so an empty text or one ending in a line feed still gets its
        // last, empty paragraph. "a" plus a line feed gives two entries, matching its two lines.
        while (start <= n)
        {
            int end = start;
            while (end < n && text[static_cast<size_t>(end)] != '\n')
                ++end;
            int len = end - start;
            bool rtl = false;
            if (len > 0)
            {
                std::vector<FriBidiCharType> types(static_cast<size_t>(len));
                std::vector<FriBidiBracketType> brackets(static_cast<size_t>(len));
                std::vector<FriBidiLevel> lv(static_cast<size_t>(len));
                auto* chars = reinterpret_cast<const FriBidiChar*>(text.data() + start);
                fribidi_get_bidi_types(chars, len, types.data());
                fribidi_get_bracket_types(chars, len, types.data(), brackets.data());
                // Takes the direction from the paragraph's first strong character and writes the
                // resolved direction back. If the call fails, the levels stay 0, left to right.
                FriBidiParType dir = FRIBIDI_PAR_ON;
                if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &dir, lv.data()))
                    for (int i = 0; i < len; ++i)
                        levels[static_cast<size_t>(start + i)] = lv[static_cast<size_t>(i)];
                rtl = FRIBIDI_IS_RTL(dir);
            }
            paragraphRtl.push_back(rtl);
            if (end < n)
                levels[static_cast<size_t>(end)] = rtl ? 1 : 0;
            start = end + 1;
        }
    }

    // 3. Items: same run, font and level; objects alone.
    std::vector<Item> items;
    for (int i = 0; i < n;)
    {
        int j = i + 1;
        const auto& a = info[static_cast<size_t>(i)];
        // Size needs no test because it is the same throughout a run. Line feeds and characters
        // without a font remain alone and get no glyphs.
        if (text[static_cast<size_t>(i)] != '\n' && a.font)
            while (j < n && text[static_cast<size_t>(j)] != '\n' && info[static_cast<size_t>(j)].font == a.font &&
                   info[static_cast<size_t>(j)].run == a.run && levels[static_cast<size_t>(j)] == levels[static_cast<size_t>(i)])
                ++j;
        Item item{i, j, levels[static_cast<size_t>(i)], {}};
        if (text[static_cast<size_t>(i)] != '\n' && a.font)
            Shape(text, item, *a.font, a.size);
        items.push_back(std::move(item));
        i = j;
    }
    // Adds each glyph to the character that its cluster starts with. If "fi" becomes one 10 pixel
    // glyph, "f" gets 10 and "i" gets 0, so sums over whole clusters stay right.
    for (auto& item : items)
        for (auto& g : item.glyphs)
            info[static_cast<size_t>(g.cluster)].advance += g.advance;
    for (int i = 0; i < n; ++i)
    {
        auto& ci = info[static_cast<size_t>(i)];
        if (text[static_cast<size_t>(i)] == '\n')
            ci.advance = 0;
        ci.advance += ci.extraSpace + (text[static_cast<size_t>(i)] == '\n' ? 0 : settings.letterSpacing);
    }

    // 4. Line breaks.
    std::vector<char> breaks(static_cast<size_t>(n) + 1, LINEBREAK_NOBREAK);
    // Each entry tells whether a line may break after that character.
    if (n > 0)
        set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), static_cast<size_t>(n), "", breaks.data());
    float limit = settings.widthLimit;
    bool wrap = settings.wrap && !std::isnan(limit);
    struct Range
    {
        int start, end; // end excludes the line feed
    };
    std::vector<Range> lineRanges;
    {
        int lineStart = 0;
        float width = 0;
        int lastBreak = -1;
        for (int i = 0; i <= n; ++i)
        {
            // The end of the text closes a line just like a line feed, so even an empty text
            // yields one range.
            if (i == n || text[static_cast<size_t>(i)] == '\n')
            {
                lineRanges.push_back({lineStart, i});
                lineStart = i + 1;
                width = 0;
                lastBreak = -1;
                continue;
            }
            float adv = info[static_cast<size_t>(i)].advance;
            bool space = IsSpace(text[static_cast<size_t>(i)]);
            // The small tolerance absorbs rounding, so text measured at exactly this width does
            // not wrap. A character at the start of a line is always accepted, which keeps a very
            // narrow limit from looping or making empty lines.
            if (wrap && !space && width + adv > limit + 0.01f && i > lineStart)
            {
                // Breaks after the last allowed place, or in the middle of a word if there is
                // none. For "aaa bbb" at 10 pixels each and a limit of 50, the second "b" would
                // reach 60, so the new line starts at index 4.
                int breakAt = lastBreak >= lineStart ? lastBreak + 1 : i;
                lineRanges.push_back({lineStart, breakAt});
                lineStart = breakAt;
                width = 0;
                // Characters already passed that move to the new line must be counted again: in
                // that example, one "b" of 10.
                for (int k = lineStart; k < i; ++k)
                    width += info[static_cast<size_t>(k)].advance;
                lastBreak = -1;
            }
            width += adv;
            if (breaks[static_cast<size_t>(i)] == LINEBREAK_ALLOWBREAK)
                lastBreak = i;
        }
    }

    // 5. Lines: visual order, positions, decorations.
    float y = 0;
    float maxWidth = 0;
    size_t maxLines = lineRanges.size();
    if (settings.ellipsis && wrap && !std::isnan(settings.heightLimit))
    {
        // Whole lines only, counted at the base line height and never fewer than one: a height of
        // 50 with lines of 20 keeps 2.
        size_t fit = std::max<size_t>(1, static_cast<size_t>(settings.heightLimit / std::max(1.0f, baseMetrics.lineHeight)));
        if (fit < maxLines)
        {
            maxLines = fit;
            result.truncated = true;
        }
    }
    std::vector<PositionedGlyph> ellipsisGlyphs;
    float ellipsisWidth = 0;
    if (settings.ellipsis)
    {
        std::u32string dots = U"\u2026";
        Item e{0, 1, 0, {}};
        // Shaped once in the base font and size, then copied onto every shortened line.
        Shape(dots, e, *primary, baseSize);
        for (auto& g : e.glyphs)
        {
            PositionedGlyph pg;
            pg.font = primary.get();
            pg.glyph = g.gid;
            pg.size = baseSize;
            pg.color = settings.color;
            pg.x = ellipsisWidth + g.xOffset;
            ellipsisWidth += g.advance;
            ellipsisGlyphs.push_back(pg);
        }
    }

    for (size_t li = 0; li < maxLines; ++li)
    {
        Range range = lineRanges[li];
        // Trailing spaces hang: they take no width.
        int visibleEnd = range.end;
        while (visibleEnd > range.start && IsSpace(text[static_cast<size_t>(visibleEnd - 1)]))
            --visibleEnd;
        float lineWidth = 0;
        for (int i = range.start; i < visibleEnd; ++i)
            lineWidth += info[static_cast<size_t>(i)].advance;
        bool addEllipsis = false;
        // A line is shortened either because it is too wide by itself or because it is the last
        // one kept and more text follows.
        if (settings.ellipsis && !std::isnan(limit) &&
            ((lineWidth > limit + 0.01f) || (li + 1 == maxLines && maxLines < lineRanges.size())))
        {
            addEllipsis = true;
            result.truncated = true;
            // Drops characters until the ellipsis fits too. With a limit of 50, an ellipsis of 10
            // and seven characters of 10, four remain. If even the ellipsis is too wide, it stands
            // alone.
            while (visibleEnd > range.start && lineWidth + ellipsisWidth > limit + 0.01f)
            {
                --visibleEnd;
                lineWidth -= info[static_cast<size_t>(visibleEnd)].advance;
            }
            // Removes the spaces that the cut exposed, so the ellipsis follows directly after a
            // word.
            while (visibleEnd > range.start && IsSpace(text[static_cast<size_t>(visibleEnd - 1)]))
                lineWidth -= info[static_cast<size_t>(--visibleEnd)].advance;
        }

        // Line metrics from the largest size on the line.
        float ascent = baseMetrics.ascender, descent = baseMetrics.descender, height = baseMetrics.lineHeight;
        for (int i = range.start; i < visibleEnd; ++i)
        {
            const auto& ci = info[static_cast<size_t>(i)];
            // Only text larger than the base size raises the line; smaller text leaves its height
            // alone.
            if (ci.size > baseSize && ci.font)
            {
                auto m = primary->Metrics(ci.size);
                ascent = std::max(ascent, m.ascender);
                descent = std::max(descent, m.descender);
                height = std::max(height, m.lineHeight);
            }
            else if (ci.sprite)
                ascent = std::max(ascent, ci.size);
        }
        height = std::max(height, ascent + descent);
        TextLine line;
        line.top = y;
        // Spare height is shared equally above and below. With an ascent of 16, a descent of 4 and
        // a height of 24, the baseline lies 18 below the top.
        line.baseline = y + ascent + (height - ascent - descent) / 2;
        line.height = height;
        line.start = range.start;
        // Keeps the full range, including hanging spaces and text cut for an ellipsis, so every
        // cursor index still finds its line.
        line.end = range.end;

        // Item pieces of this line, reordered by level (rule L2).
        struct Piece
        {
            const Item* item;
            int start, end, level;
        };
        std::vector<Piece> pieces;
        for (auto& item : items)
        {
            // An item that crosses a line break gives each line only its own part, without the
            // trailing spaces.
            int s = std::max(item.start, range.start), e = std::min(item.end, visibleEnd);
            if (s < e)
                pieces.push_back({&item, s, e, item.level});
        }
        int paragraphLevel = 0;
        if (range.start < n)
        {
            // The paragraph of this line: count the line feeds before it.
            size_t p = static_cast<size_t>(std::count(text.begin(), text.begin() + range.start, U'\n'));
            paragraphLevel = p < paragraphRtl.size() && paragraphRtl[p] ? 1 : 0;
        }
        line.rightToLeft = paragraphLevel == 1;
        // With no odd level the minimum stays at 1000, so the reordering loop below does not run.
        int maxLevel = 0, minOdd = 1000;
        for (auto& p : pieces)
        {
            maxLevel = std::max(maxLevel, p.level);
            if (p.level & 1)
                minOdd = std::min(minOdd, p.level);
        }
        for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl)
        {
            for (size_t a = 0; a < pieces.size();)
            {
                if (pieces[a].level < lvl)
                {
                    ++a;
                    continue;
                }
                size_t b = a;
                while (b < pieces.size() && pieces[b].level >= lvl)
                    ++b;
                // Reverses whole pieces, since the glyphs inside each one are already in visual
                // order. For pieces A to E with levels 0 1 2 1 0, level 2 changes nothing and
                // level 1 turns B C D around, giving A D C B E.
                std::reverse(pieces.begin() + static_cast<long>(a), pieces.begin() + static_cast<long>(b));
                a = b;
            }
        }

        // Marks where this line's entries begin, so that they can be given its index once the line
        // is stored.
        size_t firstGlyph = result.glyphs.size();
        size_t firstDecoration = result.decorations.size();
        size_t firstLink = result.links.size();
        float pen = 0;
        // In a right-to-left line the text ends on the left, so the ellipsis goes before all
        // pieces.
        if (addEllipsis && line.rightToLeft)
        {
            for (auto g : ellipsisGlyphs)
            {
                g.x += pen;
                g.y = line.baseline;
                result.glyphs.push_back(g);
            }
            pen += ellipsisWidth;
        }
        for (auto& p : pieces)
        {
            const auto& ci0 = info[static_cast<size_t>(p.start)];
            const auto& run = runs[static_cast<size_t>(ci0.run)];
            float pieceStart = pen;
            if (!p.item->glyphs.empty() || ci0.sprite || ci0.extraSpace != 0)
            {
                if (ci0.sprite || ci0.extraSpace != 0 || !ci0.font)
                {
                    if (ci0.sprite)
                    {
                        PositionedGlyph g;
                        g.sprite = ci0.sprite;
                        g.spriteSize = ci0.size;
                        g.x = pen;
                        g.y = line.baseline;
                        g.size = ci0.size;
                        // Sprites keep their own colours; the run's text colour is not applied.
                        g.color = Engine::Color::White();
                        g.cluster = p.start;
                        result.glyphs.push_back(g);
                    }
                    // This advance already includes letter spacing, unlike the glyph advances
                    // below, which have it added one by one.
                    pen += ci0.advance;
                }
                else
                {
                    for (auto& sg : p.item->glyphs)
                    {
                        // The item holds the glyphs of all its lines, so those of other lines are
                        // skipped.
                        if (sg.cluster < p.start || sg.cluster >= p.end)
                            continue;
                        PositionedGlyph g;
                        g.font = ci0.font;
                        g.glyph = sg.gid;
                        g.size = ci0.size;
                        g.x = pen + sg.xOffset;
                        // HarfBuzz offsets point up while y grows downwards here.
                        g.y = line.baseline - sg.yOffset;
                        g.color = run.color ? *run.color : settings.color;
                        g.gradientTop = run.gradientTop;
                        g.gradientBottom = run.gradientBottom;
                        g.cluster = sg.cluster;
                        result.glyphs.push_back(g);
                        pen += sg.advance + settings.letterSpacing;
                    }
                }
            }
            float pieceEnd = pen;
            auto color = run.color ? *run.color : settings.color;
            auto metrics = primary->Metrics(ci0.size);
            if (run.underline)
                result.decorations.push_back({pieceStart, pieceEnd, line.baseline + metrics.underlinePosition,
                                              metrics.underlineThickness, color, 0});
            // Drawn at 0.3 of the ascender above the baseline: 6 pixels for an ascender of 20.
            if (run.strikethrough)
                result.decorations.push_back({pieceStart, pieceEnd, line.baseline - metrics.ascender * 0.3f,
                                              metrics.underlineThickness, color, 0});
            if (!run.link.empty())
            {
                // A link can be split by a change of font, style or direction. A piece that
                // touches the previous area of the same link on the same line widens it instead of
                // adding another.
                if (!result.links.empty() && result.links.back().id == run.link &&
                    std::fabs(result.links.back().rect.x + result.links.back().rect.width - pieceStart) < 0.01f &&
                    result.links.back().rect.y == line.top)
                    result.links.back().rect.width = pieceEnd - result.links.back().rect.x;
                else
                    result.links.push_back({run.link, {pieceStart, line.top, pieceEnd - pieceStart, line.height}, 0});
            }
        }
        if (addEllipsis && !line.rightToLeft)
        {
            for (auto g : ellipsisGlyphs)
            {
                g.x += pen;
                g.y = line.baseline;
                result.glyphs.push_back(g);
            }
            pen += ellipsisWidth;
        }
        line.width = pen;

        // Horizontal alignment inside the limit (or the widest line).
        result.lines.push_back(line);
        maxWidth = std::max(maxWidth, line.width);
        y += height;
        int lineIndex = static_cast<int>(result.lines.size()) - 1;
        for (size_t k = firstGlyph; k < result.glyphs.size(); ++k)
            result.glyphs[k].line = lineIndex;
        for (size_t k = firstDecoration; k < result.decorations.size(); ++k)
            result.decorations[k].line = lineIndex;
        for (size_t k = firstLink; k < result.links.size(); ++k)
            result.links[k].line = lineIndex;
    }
    // Without a limit, lines align against the widest one, which is known only now that all are
    // laid out.
    float box = std::isnan(limit) ? maxWidth : limit;
    int h = static_cast<int>(settings.anchor) % 3; // 0 left, 1 center, 2 right
    for (auto& line : result.lines)
    {
        float offset = 0;
        int align = h;
        // Only left alignment is turned round; center and right mean the same in both directions.
        if (line.rightToLeft && align == 0)
            align = 2; // right-to-left lines start at the right
        // For a box of 200 and a line of 120, center gives 40 and right gives 80. A line wider
        // than the box gets a negative offset and sticks out on the left.
        if (align == 1)
            offset = (box - line.width) / 2;
        else if (align == 2)
            offset = box - line.width;
        line.x = offset;
    }
    // Shift glyphs, decorations and links by their line's offset.
    for (auto& g : result.glyphs)
        g.x += result.lines[static_cast<size_t>(g.line)].x;
    for (auto& d : result.decorations)
    {
        d.x0 += result.lines[static_cast<size_t>(d.line)].x;
        d.x1 += result.lines[static_cast<size_t>(d.line)].x;
    }
    for (auto& k : result.links)
        k.rect.x += result.lines[static_cast<size_t>(k.line)].x;
    // Reports the widest line rather than the limit, so a measured element can shrink to its text.
    result.size = {maxWidth, y};
    if (result.lines.empty())
        result.size = {0, baseMetrics.lineHeight};
    return result;
}

} // namespace Zenvar::UIElements
