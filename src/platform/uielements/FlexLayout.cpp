/*
 * Lays out a tree of elements by the flexbox rules and gives each placed child a rectangle
 * relative to its parent's corner. Fixed sizes, available space and percentage bases travel down
 * the tree; border-box sizes come back up. An element may be asked for its size several times by
 * measuring calls, which place nothing, before a performing call places its children. Answers are
 * kept in the element's layout node, so the same question can be answered again without
 * descending. NaN stands for a size that is not known yet, and every formula has to test for it
 * before using the number.
 */
#include "platform/uielements/FlexLayout.h"

#include "platform/uielements/VisualElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zenvar::UIElements
{

namespace
{

constexpr float Inf = std::numeric_limits<float>::infinity();
// Tells a known size from an open one. A comparison with == would not do, since NaN is unequal
// even to itself.
bool Def(float v) { return !std::isnan(v); }

// Turns a style length into a number: 50 percent of a base of 200 gives 100. The result stays
// undefined for a length without a value and for a percentage of an unknown base, so callers can
// fall back to something else.
float Resolve(const Length& l, float base)
{
    if (!l.IsValue())
        return Undefined;
    if (l.unit == LengthUnit::Percent)
        return Def(base) ? l.value * base / 100.0f : Undefined;
    return l.value;
}

// For margins and paddings, which need a number at once: whatever cannot be resolved counts as 0.
float ResolveOr0(const Length& l, float base)
{
    float v = Resolve(l, base);
    return Def(v) ? v : 0.0f;
}

// Compares two cache keys. Two open sizes count as equal; with a plain == a question containing
// NaN would never be found again.
bool SameInput(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

bool IsRow(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }
bool IsReverse(FlexDirection d) { return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse; }

// An undefined bound is skipped, and an undefined v passes through unchanged because comparisons
// with NaN are false.
float Clamp(float v, float lo, float hi)
{
    // max wins over min only when min > max (CSS: min wins).
    if (Def(hi) && v > hi)
        v = hi;
    // Applied last, so the lower bound prevails when the two conflict: with lo 50 and hi 30, a v
    // of 40 first becomes 30 and then 50.
    if (Def(lo) && v < lo)
        v = lo;
    return v;
}

// The edges and size limits of one element, resolved to numbers. All four arrays share the index
// order left, top, right, bottom, which the placing code relies on when it picks edges by axis.
struct Box
{
    float margin[4] = {0, 0, 0, 0}; // left, top, right, bottom
    bool marginAuto[4] = {false, false, false, false};
    float padding[4] = {0, 0, 0, 0};
    float border[4] = {0, 0, 0, 0};
    // Limits for the border box, so padding and border are included. Without a usable maximum the
    // limit is infinite, which lets later code clamp without asking.
    float minW = 0, maxW = Inf, minH = 0, maxH = Inf;

    // Padding and border of both sides together, horizontally and vertically: the difference
    // between a border-box size and a content size.
    float PBH() const { return padding[0] + padding[2] + border[0] + border[2]; }
    float PBV() const { return padding[1] + padding[3] + border[1] + border[3]; }
    float MH() const { return margin[0] + margin[2]; }
    float MV() const { return margin[1] + margin[3]; }
};

// Percent margins and paddings refer to the containing block's width.
Box BoxOf(const ResolvedStyle& s, float ownerW, float ownerH)
{
    Box b;
    const Length* m[4] = {&s.marginLeft, &s.marginTop, &s.marginRight, &s.marginBottom};
    const Length* p[4] = {&s.paddingLeft, &s.paddingTop, &s.paddingRight, &s.paddingBottom};
    for (int i = 0; i < 4; ++i)
    {
        // Auto is remembered apart from the number, because free space is shared out to auto
        // margins only after the sizes are settled.
        b.marginAuto[i] = m[i]->IsAuto();
        b.margin[i] = ResolveOr0(*m[i], ownerW);
        // Negative padding is cut to 0, while a negative margin is kept and pulls neighbours
        // closer.
        b.padding[i] = std::max(0.0f, ResolveOr0(*p[i], ownerW));
    }
    b.border[0] = std::max(0.0f, s.borderLeftWidth);
    b.border[1] = std::max(0.0f, s.borderTopWidth);
    b.border[2] = std::max(0.0f, s.borderRightWidth);
    b.border[3] = std::max(0.0f, s.borderBottomWidth);
    float v;
    b.minW = Def(v = Resolve(s.minWidth, ownerW)) ? v : 0;
    // An unresolved limit must not restrict anything: a minimum becomes 0 and a maximum infinity.
    // This also covers percentages of a size that is still open.
    b.maxW = Def(v = Resolve(s.maxWidth, ownerW)) ? v : Inf;
    b.minH = Def(v = Resolve(s.minHeight, ownerH)) ? v : 0;
    b.maxH = Def(v = Resolve(s.maxHeight, ownerH)) ? v : Inf;
    // A border box is never smaller than its padding and border.
    b.minW = std::max(b.minW, b.PBH());
    // Raising the minimum here keeps content sizes from going negative later: with 10 of padding
    // and 1 of border on both sides, minH is at least 22.
    b.minH = std::max(b.minH, b.PBV());
    return b;
}

// Tells whether a child takes part in the flex steps. Hidden and absolute children take no space
// and are handled after the others are placed.
bool InFlow(const VisualElement& c)
{
    return c.ResolvedStyle().display != DisplayStyle::None && c.ResolvedStyle().position != Position::Absolute;
}

// Working data for one in-flow child during a single run of Flex. Sizes are border-box sizes
// without margins. The flow is base, then hypo (base within its limits), then target (after
// growing or shrinking); cross and the positions follow.
struct Item
{
    VisualElement* e;
    Box box;
    float base = 0, hypo = 0, target = 0;
    // The Box limits sorted by axis, so that the steps need not ask about the direction again.
    float minMain = 0, maxMain = Inf, minCross = 0, maxCross = Inf;
    float cross = 0;
    // Set once an item's target is final; the later rounds of ResolveFlexible then treat it as
    // used space.
    bool frozen = false;
    bool stretch = false;
    Align align = Align::FlexStart;
    // Distances from the main-start and cross-start edges, not yet physical coordinates.
    // ResolveFlexible borrows mainPos as scratch space before PlaceMain fills it.
    float mainPos = 0, crossPos = 0;
    float OuterMain(bool row, float size) const { return size + (row ? box.MH() : box.MV()); }
};

// A run of consecutive items, from begin up to but not including end, with its own cross size and
// position.
struct Line
{
    size_t begin = 0, end = 0;
    float cross = 0;
    float crossPos = 0;
};

// Carries the counters through one layout run. Node answers from the cache or calls Compute,
// Compute handles measured content itself or goes to Flex, and Flex calls Node for the children,
// so the recursion passes through the cache at every level.
class Layouter
{
public:
    explicit Layouter(LayoutStats& stats) : _stats(stats) {}

    // Returns the border-box size. `width`/`height`: sizes the parent fixes (NaN
    // when free); `availW`/`availH`: the most space there is (NaN: unbounded);
    // `ownerW`/`ownerH`: the bases for percentages.
    Engine::Vector2 Node(VisualElement& n, float width, float height, float availW, float availH, float ownerW,
                         float ownerH, bool perform)
    {
        auto& st = n.LayoutNode();
        if (st.dirty)
        {
            st.dirty = false;
            st.hasCache = false;
            st.measureCount = 0;
        }
        // All six inputs have to match, because each can change the result. A performing call
        // accepts only a performed entry: after a mere measurement the children have no rectangles
        // for these sizes. A measuring call can use either kind.
        if (st.hasCache && (st.cachePerformed || !perform) && SameInput(st.cacheWidth, width) &&
            SameInput(st.cacheHeight, height) && SameInput(st.cacheAvailableWidth, availW) &&
            SameInput(st.cacheAvailableHeight, availH) && SameInput(st.cachePercentWidth, ownerW) &&
            SameInput(st.cachePercentHeight, ownerH))
        {
            ++_stats.cacheHits;
            return {st.measuredWidth, st.measuredHeight};
        }
        // Flex asks for the same child under different constraints, so several measured answers
        // are kept besides the main one. They hold sizes only and are therefore of no use to a
        // performing call.
        if (!perform)
            for (int i = 0; i < st.measureCount; ++i)
            {
                auto& m = st.measures[static_cast<size_t>(i)];
                if (SameInput(m.width, width) && SameInput(m.height, height) && SameInput(m.availableWidth, availW) &&
                    SameInput(m.availableHeight, availH) && SameInput(m.percentWidth, ownerW) &&
                    SameInput(m.percentHeight, ownerH))
                {
                    ++_stats.cacheHits;
                    return {m.resultWidth, m.resultHeight};
                }
            }
        ++_stats.nodesComputed;
        auto size = Compute(n, width, height, availW, availH, ownerW, ownerH, perform);
        if (!perform)
        {
            auto& m = st.measures[static_cast<size_t>(st.nextMeasure)];
            m = {width, height, availW, availH, ownerW, ownerH, size.x, size.y};
            st.nextMeasure = (st.nextMeasure + 1) % static_cast<int>(st.measures.size());
            st.measureCount = std::min(st.measureCount + 1, static_cast<int>(st.measures.size()));
        }
        // A measurement must not push out a performed result; otherwise the next performing call
        // with unchanged inputs would have to lay out the whole subtree again.
        if (perform || !st.hasCache || !st.cachePerformed)
        {
            st.hasCache = true;
            st.cachePerformed = perform;
            st.cacheWidth = width;
            st.cacheHeight = height;
            st.cacheAvailableWidth = availW;
            st.cacheAvailableHeight = availH;
            st.cachePercentWidth = ownerW;
            st.cachePercentHeight = ownerH;
            st.measuredWidth = size.x;
            st.measuredHeight = size.y;
        }
        return size;
    }

    // Publishes a rectangle to the layout node and the resolved style, and reports the element
    // when it differs from the last one reported.
    void SetRect(VisualElement& child, Engine::Rect r)
    {
        auto& st = child.LayoutNode();
        st.rect = r;
        auto& rs = child.MutableResolvedStyle();
        rs.x = r.x;
        rs.y = r.y;
        rs.width = r.width;
        rs.height = r.height;
        // The first rectangle is reported even if it is empty. After that an equal one adds
        // nothing to the list and causes no repaint.
        if (!st.reported || !(st.lastReported == r))
        {
            // Keeps the old rectangle beside the new one; an element reported for the first time
            // gets an empty rectangle as its previous one.
            st.previousReported = st.reported ? st.lastReported : Engine::Rect{};
            st.lastReported = r;
            st.reported = true;
            _stats.changed.push_back(&child);
            child.MarkDirtyRepaint();
        }
    }

private:
    // Settles which border-box sizes are known, then finds the open ones from measured content or
    // from the children.
    Engine::Vector2 Compute(VisualElement& n, float width, float height, float availW, float availH, float ownerW,
                            float ownerH, bool perform)
    {
        const auto& s = n.ResolvedStyle();
        Box box = BoxOf(s, ownerW, ownerH);
        // A size fixed by the parent goes before the style, or a flexed or stretched element would
        // fall back to its own width and undo the parent's result.
        float w = Def(width) ? width : Resolve(s.widthStyle, ownerW);
        float h = Def(height) ? height : Resolve(s.heightStyle, ownerH);
        if (Def(w))
            w = Clamp(w, box.minW, box.maxW);
        if (Def(h))
            h = Clamp(h, box.minH, box.maxH);

        bool hasChildren = false;
        // One displayed child is enough, even an absolute one, to send the element through Flex
        // instead of the measure function.
        for (auto& c : n.HierarchyChildren())
            if (c->ResolvedStyle().display != DisplayStyle::None)
            {
                hasChildren = true;
                break;
            }

        if (n.RequiresMeasureFunction() && !hasChildren)
        {
            // With both sizes known the content cannot change the result, so the measure call is
            // saved.
            if (Def(w) && Def(h))
                return {w, h};
            // The measure function works on the content box, so padding and border come off the
            // known size or, failing that, off the available space.
            float innerW = Def(w) ? w - box.PBH() : (Def(availW) ? availW - box.PBH() : Undefined);
            float innerH = Def(h) ? h - box.PBV() : (Def(availH) ? availH - box.PBV() : Undefined);
            // The maximum also limits the space offered: with 200 available, 20 of padding and
            // border and a maximum of 100, the content is offered min(180, 80) = 80.
            if (Def(innerW))
                innerW = std::max(0.0f, std::min(innerW, box.maxW - box.PBH()));
            if (Def(innerH))
                innerH = std::max(0.0f, std::min(innerH, box.maxH - box.PBV()));
            ++_stats.measureCalls;
            // A known size is passed as exact, mere available space as an upper bound. Where
            // neither exists, the 0 is only a filler and the Undefined mode says so.
            auto content = n.MeasureContent(Def(innerW) ? innerW : 0,
                                            Def(w) ? MeasureMode::Exactly
                                                   : (Def(innerW) ? MeasureMode::AtMost : MeasureMode::Undefined),
                                            Def(innerH) ? innerH : 0,
                                            Def(h) ? MeasureMode::Exactly
                                                   : (Def(innerH) ? MeasureMode::AtMost : MeasureMode::Undefined));
            // Padding and border go back on before clamping, since the limits are for the border
            // box: content of 50 with 20 around it gives 70.
            float rw = Def(w) ? w : Clamp(content.x + box.PBH(), box.minW, box.maxW);
            float rh = Def(h) ? h : Clamp(content.y + box.PBV(), box.minH, box.maxH);
            return {rw, rh};
        }
        return Flex(n, s, box, w, h, availW, availH, perform);
    }

    // Runs the flex steps for one container. The order matters: line breaks need hypothetical
    // sizes, cross sizes need final main sizes, and positions need both. Container sizes in here
    // are content sizes, item sizes are border-box sizes.
    Engine::Vector2 Flex(VisualElement& n, const ResolvedStyle& s, const Box& box, float w, float h, float availW,
                         float availH, bool perform)
    {
        bool row = IsRow(s.flexDirection);
        float innerW = Def(w) ? std::max(0.0f, w - box.PBH()) : Undefined;
        float innerH = Def(h) ? std::max(0.0f, h - box.PBV()) : Undefined;
        // Space for the content: the known size, or the available space cut to the maximum. With
        // 300 available, a maximum of 200 and 20 of padding and border, 180 remain.
        float availInnerW = Def(innerW) ? innerW : (Def(availW) ? std::max(0.0f, std::min(availW, box.maxW) - box.PBH()) : Undefined);
        float availInnerH = Def(innerH) ? innerH : (Def(availH) ? std::max(0.0f, std::min(availH, box.maxH) - box.PBV()) : Undefined);
        // From here on the steps speak of main and cross axis, so rows and columns share the same
        // code.
        float mainInner = row ? innerW : innerH;
        float crossInner = row ? innerH : innerW;
        float availMain = row ? availInnerW : availInnerH;
        float availCross = row ? availInnerH : availInnerW;
        float minMainInner = (row ? box.minW - box.PBH() : box.minH - box.PBV());
        // This is negative when the maximum is smaller than padding and border. The clamp further
        // down still ends at 0 or more, because the minimum is applied last.
        float maxMainInner = (row ? box.maxW - box.PBH() : box.maxH - box.PBV());
        float minCrossInner = (row ? box.minH - box.PBV() : box.minW - box.PBH());
        float maxCrossInner = (row ? box.maxH - box.PBV() : box.maxW - box.PBH());

        // 1. Flex base sizes and hypothetical main sizes.
        std::vector<Item> items;
        for (auto& cp : n.HierarchyChildren())
        {
            auto& c = *cp;
            if (!InFlow(c))
                continue;
            const auto& cs = c.ResolvedStyle();
            Item it;
            it.e = &c;
            // Uses the container's content size as the percentage base. While that is open, the
            // child's percent margins count as 0 and its percent limits do not apply.
            it.box = BoxOf(cs, innerW, innerH);
            it.align = cs.alignSelf == Align::Auto ? s.alignItems : cs.alignSelf;
            it.minMain = row ? it.box.minW : it.box.minH;
            it.maxMain = row ? it.box.maxW : it.box.maxH;
            it.minCross = row ? it.box.minH : it.box.minW;
            it.maxCross = row ? it.box.maxH : it.box.maxW;
            const Length& crossStyle = row ? cs.heightStyle : cs.widthStyle;
            bool crossMarginAuto = row ? (it.box.marginAuto[1] || it.box.marginAuto[3])
                                       : (it.box.marginAuto[0] || it.box.marginAuto[2]);
            // An explicit cross size or an auto margin on the cross axis rules out stretching,
            // even when the alignment asks for it.
            it.stretch = it.align == Align::Stretch && crossStyle.IsAuto() && !crossMarginAuto;

            // Three sources in order: the flex basis, the style size along the main axis, and the
            // content. A percentage of an open container size is undefined and so moves on to the
            // next source.
            float basis = Resolve(cs.flexBasis, mainInner);
            if (!Def(basis))
                basis = Resolve(row ? cs.widthStyle : cs.heightStyle, mainInner);
            if (!Def(basis))
            {
                // Content size along the main axis.
                float crossFixed = Resolve(crossStyle, crossInner);
                float crossMargins = row ? it.box.MV() : it.box.MH();
                // On a single line of known cross size a stretched item will fill the line, so it
                // is measured at that size already. In a column 200 wide, text with margins of 10
                // and 10 is measured at 180 and gets the height it needs when wrapped. With
                // wrapping on, the line's cross size is not known yet.
                if (!Def(crossFixed) && it.stretch && Def(crossInner) && s.flexWrap == Wrap::NoWrap)
                    crossFixed = std::max(0.0f, crossInner - crossMargins);
                if (Def(crossFixed))
                    crossFixed = Clamp(crossFixed, it.minCross, it.maxCross);
                float crossAvail = Def(availCross) ? std::max(0.0f, availCross - crossMargins) : Undefined;
                // The main axis is left unbounded, so the answer is the size the content would
                // like to have.
                auto size = row ? Node(c, Undefined, crossFixed, Undefined, crossAvail, innerW, innerH, false)
                                : Node(c, crossFixed, Undefined, crossAvail, Undefined, innerW, innerH, false);
                basis = row ? size.x : size.y;
            }
            it.base = std::max(basis, row ? it.box.PBH() : it.box.PBV());
            // Line breaking uses the clamped size, but base is kept as well: ResolveFlexible
            // shares out space from base and compares the two to see which items a limit already
            // holds.
            it.hypo = Clamp(it.base, it.minMain, it.maxMain);
            items.push_back(it);
        }

        // 2. The container's main size when it is not given: its content, clamped.
        bool singleLine = s.flexWrap == Wrap::NoWrap;
        // Where lines break: at the known size, else at a finite maximum, else at the available
        // space. If all are open, everything stays on one line.
        float lineLimit = Def(mainInner) ? mainInner : (Def(maxMainInner) && maxMainInner < Inf ? maxMainInner : availMain);
        std::vector<Line> lines;
        {
            Line line;
            float used = 0;
            for (size_t i = 0; i < items.size(); ++i)
            {
                float outer = items[i].OuterMain(row, items[i].hypo);
                if (!singleLine && Def(lineLimit) && i > line.begin && used + outer > lineLimit + 0.001f)
                {
                    line.end = i;
                    lines.push_back(line);
                    line = Line{};
                    line.begin = i;
                    used = 0;
                }
                used += outer;
            }
            // The last line is added even when there are no items, so lines[0] exists for the
            // single-line steps below.
            line.end = items.size();
            lines.push_back(line);
        }
        // A container of open main size becomes as long as its longest line, within its own
        // limits. In the example above that is max(60, 80) = 80.
        if (!Def(mainInner))
        {
            float content = 0;
            for (auto& l : lines)
            {
                float sum = 0;
                for (size_t i = l.begin; i < l.end; ++i)
                    sum += items[i].OuterMain(row, items[i].hypo);
                content = std::max(content, sum);
            }
            if (!singleLine && Def(lineLimit) && lines.size() > 1)
                content = std::max(content, std::min(lineLimit, content));
            mainInner = Clamp(content, std::max(0.0f, minMainInner), maxMainInner);
        }

        // 3. Flexible lengths per line.
        for (auto& l : lines)
            ResolveFlexible(items, l, mainInner, row);

        // 4. Hypothetical cross sizes.
        for (auto& it : items)
        {
            const auto& cs = it.e->ResolvedStyle();
            // The cross size can be found only now, since a text's height depends on the width it
            // got in step 3. A resolved style size goes before measuring.
            float crossStyle = Resolve(row ? cs.heightStyle : cs.widthStyle, crossInner);
            float crossMargins = row ? it.box.MV() : it.box.MH();
            if (Def(crossStyle))
                it.cross = Clamp(crossStyle, it.minCross, it.maxCross);
            else
            {
                float crossAvail = Def(availCross) ? std::max(0.0f, availCross - crossMargins) : Undefined;
                // The target is passed as a fixed size, so the item's own main size style no
                // longer counts.
                auto size = row ? Node(*it.e, it.target, Undefined, it.target, crossAvail, innerW, innerH, false)
                                : Node(*it.e, Undefined, it.target, crossAvail, it.target, innerW, innerH, false);
                it.cross = Clamp(row ? size.y : size.x, it.minCross, it.maxCross);
            }
        }

        // 5. Line cross sizes and the container's cross size.
        for (auto& l : lines)
        {
            // A line is as thick as its thickest item including margins, and never below 0 even if
            // negative margins would make it so.
            l.cross = 0;
            for (size_t i = l.begin; i < l.end; ++i)
                l.cross = std::max(l.cross, items[i].cross + (row ? items[i].box.MV() : items[i].box.MH()));
        }
        // A single line takes the container's known cross size, whether its items are smaller or
        // larger; alignment then works against the container's edges.
        if (singleLine && Def(crossInner))
            lines[0].cross = crossInner;
        if (!Def(crossInner))
        {
            float sum = 0;
            for (auto& l : lines)
                sum += l.cross;
            crossInner = Clamp(sum, std::max(0.0f, minCrossInner), maxCrossInner);
            // The line follows the clamped size, so that stretched items fill a minimum: with
            // items of 40 and a minimum of 100 the line becomes 100.
            if (singleLine)
                lines[0].cross = crossInner;
        }

        // 6. align-content over the lines.
        {
            float sum = 0;
            for (auto& l : lines)
                sum += l.cross;
            float free = crossInner - sum;
            float start = 0, gap = 0;
            // A single line already has the container's cross size, so there is nothing to share
            // out.
            if (!singleLine)
            {
                switch (s.alignContent)
                {
                case Align::Stretch:
                    // Lines of 50 and 70 in a container of 200 leave 80 free; both get 40 more and
                    // end at 90 and 110. Lines that overflow are not shrunk.
                    if (free > 0)
                        for (auto& l : lines)
                            l.cross += free / static_cast<float>(lines.size());
                    break;
                case Align::Center:
                    start = free / 2;
                    break;
                case Align::FlexEnd:
                    start = free;
                    break;
                default:
                    break;
                }
            }
            float pos = start;
            for (auto& l : lines)
            {
                l.crossPos = pos;
                pos += l.cross + gap;
            }
        }

        // 7. Final cross sizes (stretch) and positions on both axes.
        for (auto& l : lines)
        {
            for (size_t i = l.begin; i < l.end; ++i)
            {
                auto& it = items[i];
                float crossMargins = row ? it.box.MV() : it.box.MH();
                // Stretching waits until here because align-content may just have made the line
                // thicker. The item's own limits still hold.
                if (it.stretch)
                    it.cross = Clamp(std::max(0.0f, l.cross - crossMargins), it.minCross, it.maxCross);
            }
            PlaceMain(items, l, mainInner, row, IsReverse(s.flexDirection), s.justifyContent);
            for (size_t i = l.begin; i < l.end; ++i)
            {
                auto& it = items[i];
                // Edge indices in Box's order. Wrap-reverse measures cross positions from the
                // opposite edge and mirrors them at the end, so the margins have to change sides
                // here too.
                int before = row ? 1 : 0, after = row ? 3 : 2;
                if (s.flexWrap == Wrap::WrapReverse)
                    std::swap(before, after);
                float outer = it.cross + it.box.margin[before] + it.box.margin[after];
                float free = l.cross - outer;
                float offset = 0;
                bool autoBefore = it.box.marginAuto[before], autoAfter = it.box.marginAuto[after];
                // Auto margins take the free space before alignment gets a say. When the item
                // overflows its line they receive nothing.
                if (autoBefore || autoAfter)
                {
                    float share = std::max(0.0f, free);
                    // Two auto margins centre the item, one before it pushes it to the far side,
                    // and one after it leaves it at the start.
                    offset = autoBefore && autoAfter ? share / 2 : (autoBefore ? share : 0);
                }
                else if (it.align == Align::Center)
                    offset = free / 2;
                else if (it.align == Align::FlexEnd)
                    offset = free;
                it.crossPos = l.crossPos + offset + it.box.margin[before];
            }
        }

        float finalW = row ? mainInner + box.PBH() : crossInner + box.PBH();
        float finalH = row ? crossInner + box.PBV() : mainInner + box.PBV();
        // A given size is used as it is rather than rebuilt from the content size, so overflowing
        // items do not enlarge the container.
        if (Def(w))
            finalW = w;
        if (Def(h))
            finalH = h;
        finalW = Clamp(finalW, box.minW, box.maxW);
        finalH = Clamp(finalH, box.minH, box.maxH);

        // Measuring ends here, before any rectangle is written, so trial sizes never show up in
        // the children.
        if (!perform)
            return {finalW, finalH};

        float contentW = finalW - box.PBH(), contentH = finalH - box.PBV();
        // Rectangles count from the corner of the container's border box, so the content starts
        // after border and padding.
        float originX = box.border[0] + box.padding[0], originY = box.border[1] + box.padding[1];
        bool reverse = IsReverse(s.flexDirection);
        float mainExtent = row ? contentW : contentH;
        float crossExtent = row ? contentH : contentW;
        for (auto& it : items)
        {
            float mainSize = it.target;
            // Mirrors the distance from main-start into a physical one. In an extent of 300, an
            // item of 50 at 20 in a reversed direction lands at 300 - 20 - 50 = 230.
            float mainPos = reverse ? mainExtent - it.mainPos - mainSize : it.mainPos;
            float crossPos = it.crossPos;
            if (s.flexWrap == Wrap::WrapReverse)
                crossPos = crossExtent - it.crossPos - it.cross;
            float cw = row ? mainSize : it.cross, ch = row ? it.cross : mainSize;
            // The performing call at final sizes, with which the item places its own children; the
            // calls before it only measured.
            Node(*it.e, cw, ch, cw, ch, innerW, innerH, true);
            float x = originX + (row ? mainPos : crossPos);
            float y = originY + (row ? crossPos : mainPos);
            // The shift comes after all sizes and positions are settled, so it moves this item and
            // leaves its siblings where they are.
            ApplyRelative(*it.e, x, y, contentW, contentH);
            SetRect(*it.e, {x, y, cw, ch});
        }
        // A second pass, since absolute children need the container's final size.
        for (auto& cp : n.HierarchyChildren())
        {
            auto& c = *cp;
            if (c.ResolvedStyle().display == DisplayStyle::None)
            {
                // An empty rectangle makes hiding show up as a change. The hidden element's own
                // children are not visited.
                SetRect(c, {0, 0, 0, 0});
                continue;
            }
            if (c.ResolvedStyle().position == Position::Absolute)
                PlaceAbsolute(n, s, box, c, finalW, finalH);
        }
        return {finalW, finalH};
    }

    // Shifts an item by its insets. Left goes before right and top before bottom, so the second of
    // a pair counts only when the first is unset; a right of 10 moves the item 10 to the left.
    static void ApplyRelative(VisualElement& c, float& x, float& y, float baseW, float baseH)
    {
        const auto& cs = c.ResolvedStyle();
        float l = Resolve(cs.left, baseW), r = Resolve(cs.right, baseW);
        float t = Resolve(cs.top, baseH), b = Resolve(cs.bottom, baseH);
        if (Def(l))
            x += l;
        else if (Def(r))
            x -= r;
        if (Def(t))
            y += t;
        else if (Def(b))
            y -= b;
    }

    // Fits one line's items to the container's main size in rounds: share the free space, clamp,
    // freeze the items that hit a limit, and share again. In 300, two items with base 0 and grow 1
    // would get 150 each; if the first has a maximum of 50 it is frozen there, and the next round
    // gives the other 250.
    void ResolveFlexible(std::vector<Item>& items, const Line& l, float mainInner, bool row)
    {
        float sumHypo = 0;
        for (size_t i = l.begin; i < l.end; ++i)
            sumHypo += items[i].OuterMain(row, items[i].hypo);
        // Decided once from the hypothetical sizes and kept for all rounds, so a line does not
        // switch between growing and shrinking.
        bool growing = sumHypo < mainInner;
        for (size_t i = l.begin; i < l.end; ++i)
        {
            auto& it = items[i];
            const auto& cs = it.e->ResolvedStyle();
            float factor = growing ? cs.flexGrow : cs.flexShrink;
            it.target = it.hypo;
            // Some items are final from the start: those with factor 0, and those whose limit
            // already moved them against the direction, such as a growing item whose base lies
            // above its maximum.
            it.frozen = factor == 0 || (growing && it.base > it.hypo) || (!growing && it.base < it.hypo);
        }
        auto outerOf = [&](const Item& it, float size) { return it.OuterMain(row, size); };
        // The free space before the first round, kept as the reference for factors that add up to
        // less than 1.
        float initialFree = mainInner;
        for (size_t i = l.begin; i < l.end; ++i)
            initialFree -= items[i].frozen ? outerOf(items[i], items[i].target) : outerOf(items[i], items[i].base);
        // A round freezes at least one item, since a total violation of one sign needs an item of
        // that sign. The fixed count bounds the loop on long lines.
        for (int guard = 0; guard < 64; ++guard)
        {
            bool anyUnfrozen = false;
            float free = mainInner, sumFactors = 0, sumScaled = 0;
            for (size_t i = l.begin; i < l.end; ++i)
            {
                auto& it = items[i];
                if (it.frozen)
                    free -= outerOf(it, it.target);
                else
                {
                    anyUnfrozen = true;
                    free -= outerOf(it, it.base);
                    const auto& cs = it.e->ResolvedStyle();
                    sumFactors += growing ? cs.flexGrow : cs.flexShrink;
                    // Shrinking is weighted by content size, so large items give up more. Bases of
                    // 100 and 200 with shrink 1 and no padding in a container of 200 lose about 33
                    // and 67.
                    sumScaled += cs.flexShrink * (it.base - (row ? it.box.PBH() : it.box.PBV()));
                }
            }
            if (!anyUnfrozen)
                break;
            // Factors below 1 in total hand out only that part of the space: a lone item with grow
            // 0.25 and 100 free takes 25. The smaller amount is used, so later rounds cannot hand
            // out more than is left.
            if (sumFactors < 1)
            {
                float scaled = initialFree * sumFactors;
                if (std::fabs(scaled) < std::fabs(free))
                    free = scaled;
            }
            float totalViolation = 0;
            for (size_t i = l.begin; i < l.end; ++i)
            {
                auto& it = items[i];
                if (it.frozen)
                    continue;
                const auto& cs = it.e->ResolvedStyle();
                // Sharing starts from base in every round, not from the last target, so the
                // outcome of an earlier round is not counted twice.
                float t = it.base;
                if (growing && sumFactors > 0)
                    t = it.base + free * cs.flexGrow / sumFactors;
                else if (!growing && sumScaled > 0)
                    t = it.base + free * (cs.flexShrink * (it.base - (row ? it.box.PBH() : it.box.PBV()))) / sumScaled;
                float clamped = Clamp(t, it.minMain, it.maxMain);
                clamped = std::max(clamped, 0.0f);
                it.mainPos = clamped - t; // violation, kept for the freeze step
                totalViolation += clamped - t;
                it.target = clamped;
            }
            for (size_t i = l.begin; i < l.end; ++i)
            {
                auto& it = items[i];
                if (it.frozen)
                    continue;
                float violation = it.mainPos;
                // A positive total means that minimums added too much, so the items raised to a
                // minimum are frozen; a negative total freezes those cut to a maximum. When the
                // violations cancel out, all targets stand.
                if (std::fabs(totalViolation) < 1e-4f || (totalViolation > 0 && violation > 0) ||
                    (totalViolation < 0 && violation < 0))
                    it.frozen = true;
                it.mainPos = 0;
            }
        }
        for (size_t i = l.begin; i < l.end; ++i)
            items[i].mainPos = 0;
    }

    // Positions are from the main-start edge; in a reversed direction that edge is
    // the physical right (or bottom), so the margins swap sides.
    static void PlaceMain(std::vector<Item>& items, const Line& l, float mainInner, bool row, bool reverse,
                          Justify justify)
    {
        int before = row ? 0 : 1, after = row ? 2 : 3;
        if (reverse)
            std::swap(before, after);
        float used = 0;
        int autoMargins = 0;
        for (size_t i = l.begin; i < l.end; ++i)
        {
            auto& it = items[i];
            used += it.target + it.box.margin[before] + it.box.margin[after];
            // Each auto margin adds 1, so an item with two of them gets two shares.
            autoMargins += it.box.marginAuto[before] + it.box.marginAuto[after];
        }
        float free = mainInner - used;
        size_t count = l.end - l.begin;
        float start = 0, gap = 0, autoShare = 0;
        // Any auto margin switches justify off. If there is no space left, the items simply start
        // at the main-start edge.
        if (autoMargins > 0 && free > 0)
            autoShare = free / static_cast<float>(autoMargins);
        else if (autoMargins == 0)
        {
            switch (justify)
            {
            case Justify::FlexStart:
                break;
            case Justify::FlexEnd:
                // Free space may be negative here, and the items then overflow at the start side.
                start = free;
                break;
            case Justify::Center:
                start = free / 2;
                break;
            case Justify::SpaceBetween:
                // With 60 free and three items the gap is 30. A single item or an overflowing line
                // stays at the start.
                if (count > 1 && free > 0)
                    gap = free / static_cast<float>(count - 1);
                break;
            case Justify::SpaceAround:
                // With 60 free and three items the gap is 20 and half of it, 10, goes before the
                // first. An overflowing line is centred instead.
                if (free > 0)
                {
                    gap = free / static_cast<float>(count);
                    start = gap / 2;
                }
                else
                    start = free / 2;
                break;
            case Justify::SpaceEvenly:
                if (free > 0)
                {
                    // There is one more gap than there are items: 60 free and three items give
                    // four gaps of 15.
                    gap = free / static_cast<float>(count + 1);
                    start = gap;
                }
                else
                    start = free / 2;
                break;
            }
        }
        float pos = start;
        for (size_t i = l.begin; i < l.end; ++i)
        {
            auto& it = items[i];
            // Walks along the line: the leading margin first, then the item, then its trailing
            // margin and the gap. The stored position is therefore that of the border box.
            pos += it.box.margin[before] + (it.box.marginAuto[before] ? autoShare : 0);
            it.mainPos = pos;
            pos += it.target + it.box.margin[after] + (it.box.marginAuto[after] ? autoShare : 0) + gap;
        }
    }

    // Sizes and places one absolute child. Open sizes come from opposite insets first and then
    // from the content; an axis without insets is placed by the container's alignment.
    void PlaceAbsolute(VisualElement& parent, const ResolvedStyle& ps, const Box& pbox, VisualElement& c, float parentW,
                       float parentH)
    {
        (void)parent;
        const auto& cs = c.ResolvedStyle();
        // The containing block is the parent's padding box.
        float cbW = parentW - pbox.border[0] - pbox.border[2];
        float cbH = parentH - pbox.border[1] - pbox.border[3];
        Box cb = BoxOf(cs, cbW, cbH);
        float l = Resolve(cs.left, cbW), r = Resolve(cs.right, cbW);
        float t = Resolve(cs.top, cbH), b = Resolve(cs.bottom, cbH);
        float w = Resolve(cs.widthStyle, cbW), h = Resolve(cs.heightStyle, cbH);
        // Both insets together give an open width: in a block of 300 with left 20, right 30 and
        // margins of 5 and 5, it is 240.
        if (!Def(w) && Def(l) && Def(r))
            w = std::max(0.0f, cbW - l - r - cb.MH());
        if (!Def(h) && Def(t) && Def(b))
            h = std::max(0.0f, cbH - t - b - cb.MV());
        if (Def(w))
            w = Clamp(w, cb.minW, cb.maxW);
        if (Def(h))
            h = Clamp(h, cb.minH, cb.maxH);
        // The space left for content; an inset that is not set takes nothing away.
        float availW = std::max(0.0f, cbW - (Def(l) ? l : 0) - (Def(r) ? r : 0) - cb.MH());
        float availH = std::max(0.0f, cbH - (Def(t) ? t : 0) - (Def(b) ? b : 0) - cb.MV());
        if (!Def(w) || !Def(h))
        {
            auto size = Node(c, w, h, availW, availH, cbW, cbH, false);
            // The content width is cut to the available space but not below the minimum.
            if (!Def(w))
                w = Clamp(std::min(size.x, std::max(availW, cb.minW)), cb.minW, cb.maxW);
            if (!Def(h))
            {
                // Measured again at the final width, because text in a narrower box may need more
                // lines. The height is left unbounded and may exceed the containing block.
                size = Node(c, w, Undefined, w, Undefined, cbW, cbH, false);
                h = Clamp(size.y, cb.minH, cb.maxH);
            }
        }
        Node(c, w, h, w, h, cbW, cbH, true);

        bool row = IsRow(ps.flexDirection);
        float contentW = parentW - pbox.PBH(), contentH = parentH - pbox.PBV();
        auto staticPos = [&](bool horizontal, float size, float margins) {
            // Placed as the only item of the container would be.
            bool mainAxis = horizontal == row;
            float extent = horizontal ? contentW : contentH;
            // The free space may be negative, and the offsets below then let the child overflow.
            float free = extent - size - margins;
            float origin = horizontal ? pbox.border[0] + pbox.padding[0] : pbox.border[1] + pbox.padding[1];
            float offset = 0;
            if (mainAxis)
            {
                bool reverse = IsReverse(ps.flexDirection);
                // For a lone item, space-around and space-evenly amount to centring, while
                // space-between leaves it at the start.
                switch (ps.justifyContent)
                {
                case Justify::FlexEnd:
                    offset = free;
                    break;
                case Justify::Center:
                case Justify::SpaceAround:
                case Justify::SpaceEvenly:
                    offset = free / 2;
                    break;
                default:
                    break;
                }
                // In a reversed direction the start is at the far edge, so an offset of 0 becomes
                // the whole free space.
                if (reverse)
                    offset = free - offset;
            }
            else
            {
                // Only centre and end move the child; the other alignments, stretch included,
                // leave it at the start.
                Align a = cs.alignSelf == Align::Auto ? ps.alignItems : cs.alignSelf;
                if (a == Align::Center)
                    offset = free / 2;
                else if (a == Align::FlexEnd)
                    offset = free;
                if (ps.flexWrap == Wrap::WrapReverse)
                    offset = free - offset;
            }
            return origin + offset;
        };
        float x, y;
        // Left goes before right. With only a right of 10, a parent of 300, a border of 1, no
        // margin and a width of 50, x is 300 - 1 - 10 - 50 = 239.
        if (Def(l))
            x = pbox.border[0] + l + cb.margin[0];
        else if (Def(r))
            x = parentW - pbox.border[2] - r - cb.margin[2] - w;
        else
            x = staticPos(true, w, cb.MH()) + cb.margin[0];
        if (Def(t))
            y = pbox.border[1] + t + cb.margin[1];
        else if (Def(b))
            y = parentH - pbox.border[3] - b - cb.margin[3] - h;
        else
            y = staticPos(false, h, cb.MV()) + cb.margin[1];
        SetRect(c, {x, y, w, h});
    }

    // Belongs to the caller and has to outlive the layouter.
    LayoutStats& _stats;
};

} // namespace

// Lays out a whole tree with the root fixed to the given size, which also serves as its percentage
// base, and returns the counters and the changed elements.
LayoutStats FlexLayout::Compute(VisualElement& root, float width, float height)
{
    LayoutStats stats;
    Layouter layouter(stats);
    layouter.Node(root, width, height, width, height, width, height, true);
    // Node places only the children of the element it is given, so the root's own rectangle is set
    // here.
    layouter.SetRect(root, {0, 0, width, height});
    return stats;
}

// Sizes one element by its content within the limits. The first call measures, the second places
// the children at the size found; both use the limits as percentage bases.
Engine::Vector2 FlexLayout::ComputeSubtree(VisualElement& element, float widthLimit, float heightLimit, LayoutStats* stats)
{
    LayoutStats local;
    // Without a stats object the counts go to a local one and are dropped.
    Layouter layouter(stats ? *stats : local);
    auto size = layouter.Node(element, Undefined, Undefined, widthLimit, heightLimit, widthLimit, heightLimit, false);
    size = layouter.Node(element, size.x, size.y, size.x, size.y, widthLimit, heightLimit, true);
    // Only the size is new; the element keeps the position it had.
    auto r = element.LayoutNode().rect;
    layouter.SetRect(element, {r.x, r.y, size.x, size.y});
    return size;
}

} // namespace Zenvar::UIElements
