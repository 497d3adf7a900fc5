/*
 * Draws boxes, borders, pictures and text in software into an 8-bit RGBA buffer with straight
 * alpha. Shapes are given in local units: the top of the transform stack maps them to device
 * pixels, Bounds picks the pixels to visit, and the inverse map takes each pixel centre back to
 * local space to find its coverage and colour. Pixels are then written through Blend, which also
 * applies the rounded clips. Clips, transforms and opacity groups are stacks, so pushes and pops
 * must be paired and nested; a group with opacity below 1 is drawn into a layer of its own and
 * composed when it is popped.
 */
#include "platform/uielements/Painter.h"

#include "platform/uielements/Font.h"
#include "platform/uielements/SpriteSet.h"
#include "platform/uielements/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::UIElements
{

// With y running downwards a positive angle turns clockwise: at 90 degrees the point (1, 0) goes
// to (0, 1).
Affine Affine::Rotate(float degrees)
{
    float r = degrees * 3.14159265358979f / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::Inverse() const
{
    float det = a * d - b * c;
    // A map that flattens the plane, such as a scale of 0, has no inverse. The zero matrix stands
    // in for it and avoids a division by nearly zero.
    if (std::fabs(det) < 1e-12f)
        return {0, 0, 0, 0, 0, 0};
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
}

// The square root of the area factor: a scale of 2 on both axes gives 2, a pure rotation 1, and 4
// by 1 gives 2. The drawing code uses it to turn local distances into pixels.
float Affine::UniformScale() const { return std::sqrt(std::fabs(a * d - b * c)); }

namespace
{

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Signed distance from p to a box with per-corner radii (negative inside).
float RoundedBoxDistance(Engine::Vector2 p, Engine::Rect box, const CornerRadii& radii)
{
    float cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    float hx = box.width / 2, hy = box.height / 2;
    // Radii run clockwise from the top-left corner: top-left, top-right, bottom-right,
    // bottom-left. The quadrant that p lies in picks the one that applies.
    float r = p.x < cx ? (p.y < cy ? radii[0] : radii[3]) : (p.y < cy ? radii[1] : radii[2]);
    r = std::min(r, std::min(hx, hy));
    // The box is shrunk by r, measured against, and grown again by subtracting r at the end, which
    // rounds the corners. For a 20x10 box at the origin with r = 4, the point (25, 5) gives qx = 9
    // and qy = -1, so the distance is 9 - 4 = 5.
    float qx = std::fabs(p.x - cx) - hx + r, qy = std::fabs(p.y - cy) - hy + r;
    float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
    return std::min(std::max(qx, qy), 0.0f) + outside - r;
}

// Corner radii limited so that adjacent corners never overlap (as browsers scale them).
CornerRadii Fit(Engine::Rect box, CornerRadii r)
{
    for (auto& v : r)
        v = std::max(0.0f, v);
    float f = 1;
    // One factor shrinks the four radii together, so the corners keep their proportions. Top radii
    // of 150 and 50 on a side 100 long add up to 200, which gives f = 0.5 and radii of 75 and 25.
    auto limit = [&](float sum, float side) {
        if (sum > side && sum > 0)
            f = std::min(f, side / sum);
    };
    limit(r[0] + r[1], box.width);
    limit(r[3] + r[2], box.width);
    limit(r[0] + r[3], box.height);
    limit(r[1] + r[2], box.height);
    for (auto& v : r)
        v *= f;
    return r;
}

struct Sample
{
    float r, g, b, a;
};

// Blends the four nearest texels and returns a premultiplied colour, which the caller divides by
// alpha. At u = 0.5 the result is texel 0 alone; at u = 1 it is an even mix of texels 0 and 1. The
// picture must not be empty, since the clamp below needs a valid range.
Sample Bilinear(const Imaging::Image& img, float u, float v)
{
    // u, v in texel units; texel centres at +0.5.
    float x = u - 0.5f, y = v - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int px, int py) {
        // Neighbours beyond the border repeat the edge texel, so the picture does not fade out at
        // its rim.
        px = std::clamp(px, 0, img.Width - 1);
        py = std::clamp(py, 0, img.Height - 1);
        const uint8_t* p = img.Pixel(px, py);
        float a = p[3] / 255.0f;
        // Premultiplied for filtering.
        return Sample{p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a};
    };
    Sample s00 = at(x0, y0), s10 = at(x0 + 1, y0), s01 = at(x0, y0 + 1), s11 = at(x0 + 1, y0 + 1);
    auto lerp = [](Sample p, Sample q, float t) {
        return Sample{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    };
    return lerp(lerp(s00, s10, fx), lerp(s01, s11, fx), fy);
}

} // namespace

// Negative sizes become 0. The first transform and the first clip, which spans the target, are the
// bases of their stacks; PopTransform and PopClip leave them in place, so back() is valid in the
// drawing methods.
Painter::Painter(int width, int height)
{
    _target.Width = std::max(0, width);
    _target.Height = std::max(0, height);
    _target.Rgba.assign(static_cast<size_t>(_target.Width) * _target.Height * 4, 0);
    _transforms.push_back({});
    _clips.push_back({0, 0, _target.Width, _target.Height});
}

// Overwrites the whole target without blending and regardless of the current clip, transform or
// opacity group.
void Painter::Clear(Engine::Color color)
{
    for (size_t i = 0; i < _target.Rgba.size(); i += 4)
    {
        _target.Rgba[i] = static_cast<uint8_t>(std::lround(Clamp01(color.r) * 255));
        _target.Rgba[i + 1] = static_cast<uint8_t>(std::lround(Clamp01(color.g) * 255));
        _target.Rgba[i + 2] = static_cast<uint8_t>(std::lround(Clamp01(color.b) * 255));
        _target.Rgba[i + 3] = static_cast<uint8_t>(std::lround(Clamp01(color.a) * 255));
    }
}

// The new entry already includes the transforms around it, so the top of the stack alone maps
// local units to device pixels.
void Painter::PushTransform(const Affine& local) { _transforms.push_back(_transforms.back() * local); }
void Painter::PopTransform()
{
    if (_transforms.size() > 1)
        _transforms.pop_back();
}

// Transforms the four corners because a rotated rectangle can have its extremes at any of them.
// The result is half-open and stays within the current clip; when the two do not meet, the upper
// bound is not above the lower one and the callers' loops do nothing.
Painter::DeviceBox Painter::Bounds(Engine::Rect r) const
{
    const auto& t = _transforms.back();
    Engine::Vector2 pts[] = {t.Apply({r.x, r.y}), t.Apply({r.x + r.width, r.y}), t.Apply({r.x, r.y + r.height}),
                             t.Apply({r.x + r.width, r.y + r.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const auto& c = _clips.back();
    DeviceBox box;
    // One extra pixel on each side leaves room for the soft edge: without a transform, a box from
    // 10 to 20 visits pixels 9 up to 21.
    box.x0 = std::max(c.x0, static_cast<int>(std::floor(minX)) - 1);
    box.y0 = std::max(c.y0, static_cast<int>(std::floor(minY)) - 1);
    box.x1 = std::min(c.x1, static_cast<int>(std::ceil(maxX)) + 1);
    box.y1 = std::min(c.y1, static_cast<int>(std::ceil(maxY)) + 1);
    return box;
}

void Painter::PushClip(Engine::Rect local, CornerRadii radii)
{
    bool rounded = radii[0] > 0 || radii[1] > 0 || radii[2] > 0 || radii[3] > 0;
    // Recorded for plain clips too, so that PopClip knows whether a rounded clip has to go along
    // with the box.
    _clipIsRounded.push_back(rounded);
    // The inverse map and scale are stored as they are now, because the clip must keep its place
    // when further transforms are pushed inside it. Blend tests pixels against it later.
    if (rounded)
        _roundedClips.push_back({_transforms.back().Inverse(), _transforms.back().UniformScale(), local, Fit(local, radii)});
    const auto& t = _transforms.back();
    Engine::Vector2 p0 = t.Apply({local.x, local.y}), p1 = t.Apply({local.x + local.width, local.y + local.height});
    const auto& c = _clips.back();
    DeviceBox box;
    // Edges snap to the nearest pixel, so 10.4 to 20.6 becomes 10 to 21. Intersecting with the
    // enclosing box means a nested clip can only narrow the area.
    box.x0 = std::max(c.x0, static_cast<int>(std::lround(std::min(p0.x, p1.x))));
    box.y0 = std::max(c.y0, static_cast<int>(std::lround(std::min(p0.y, p1.y))));
    box.x1 = std::min(c.x1, static_cast<int>(std::lround(std::max(p0.x, p1.x))));
    box.y1 = std::min(c.y1, static_cast<int>(std::lround(std::max(p0.y, p1.y))));
    _clips.push_back(box);
}

void Painter::PopClip()
{
    if (_clips.size() > 1)
        _clips.pop_back();
    if (!_clipIsRounded.empty())
    {
        if (_clipIsRounded.back() && !_roundedClips.empty())
            _roundedClips.pop_back();
        _clipIsRounded.pop_back();
    }
}

// A group is drawn at full strength into its own layer and faded as a whole. Two overlapping
// opaque boxes at opacity 0.5 therefore look like one faded picture, and the lower one does not
// show through the upper.
void Painter::PushOpacity(float opacity)
{
    Layer entry;
    entry.opacity = Clamp01(opacity);
    // Full opacity needs no layer, which saves a buffer the size of the target. The entry is still
    // pushed so that PopOpacity finds its match.
    entry.own = entry.opacity < 1;
    _opacityStack.push_back(std::move(entry));
    if (_opacityStack.back().own)
    {
        Layer layer;
        layer.opacity = _opacityStack.back().opacity;
        layer.pixels.Width = _target.Width;
        layer.pixels.Height = _target.Height;
        layer.pixels.Rgba.assign(_target.Rgba.size(), 0);
        _layers.push_back(std::move(layer));
    }
}

void Painter::PopOpacity()
{
    if (_opacityStack.empty())
        return;
    bool own = _opacityStack.back().own;
    _opacityStack.pop_back();
    if (!own || _layers.empty())
        return;
    // Taken off the stack before blending, so that the pixels go to what lies below and not back
    // into the layer.
    Layer layer = std::move(_layers.back());
    _layers.pop_back();
    // Compose the group onto what lies below it; the clips around the group
    // already shaped what was drawn into it.
    auto rounded = std::move(_roundedClips);
    // Were the rounded clips still active, Blend would apply them a second time and thin out their
    // edges: a pixel with coverage 0.5 would end up at 0.25. They are put back after the loop.
    _roundedClips.clear();
    const auto& src = layer.pixels.Rgba;
    for (int y = 0; y < layer.pixels.Height; ++y)
        for (int x = 0; x < layer.pixels.Width; ++x)
        {
            const uint8_t* p = src.data() + (static_cast<size_t>(y) * layer.pixels.Width + x) * 4;
            if (p[3] == 0)
                continue;
            Blend(x, y, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f * layer.opacity);
        }
    _roundedClips = std::move(rounded);
}

// Lays a straight-alpha colour over the pixel. There is no bounds check, so x and y must lie
// inside the canvas; callers ensure this by looping within the clip box or over a layer as large
// as the target.
void Painter::Blend(int x, int y, float r, float g, float b, float a)
{
    for (const auto& clip : _roundedClips)
    {
        auto p = clip.inverse.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        // Coverage is 0.5 on the outline, reaches 1 half a pixel inside and 0 half a pixel
        // outside. Factors of nested rounded clips multiply.
        a *= Clamp01(0.5f - RoundedBoxDistance(p, clip.rect, clip.radii) * clip.scale);
    }
    if (a <= 0)
        return;
    auto& canvas = Canvas();
    uint8_t* p = canvas.Rgba.data() + (static_cast<size_t>(y) * canvas.Width + x) * 4;
    float da = p[3] / 255.0f;
    // White at alpha 0.5 over opaque black gives outA = 1 and a channel value of 0.5, stored as
    // 128. Over a fully transparent pixel the source colour is kept as it is and only its alpha is
    // 0.5.
    float outA = a + da * (1 - a);
    if (outA <= 0)
        return;
    auto mix = [&](uint8_t dst, float src) {
        float v = (src * a + dst / 255.0f * da * (1 - a)) / outA;
        return static_cast<uint8_t>(std::lround(Clamp01(v) * 255));
    };
    p[0] = mix(p[0], r);
    p[1] = mix(p[1], g);
    p[2] = mix(p[2], b);
    p[3] = static_cast<uint8_t>(std::lround(Clamp01(outA) * 255));
    // Counts blended writes, so a pixel drawn twice counts twice.
    ++_touched;
}

void Painter::FillRoundedRect(Engine::Rect rect, CornerRadii radii, Engine::Color color)
{
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0)
        return;
    radii = Fit(rect, radii);
    // Computed once before the loop, since the transform stays the same for the whole shape.
    auto inv = _transforms.back().Inverse();
    float scale = _transforms.back().UniformScale();
    auto box = Bounds(rect);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
        {
            auto p = inv.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // The distance is in local units; multiplying by the scale makes the soft edge one
            // device pixel wide however large the shape is drawn.
            float coverage = Clamp01(0.5f - RoundedBoxDistance(p, rect, radii) * scale);
            if (coverage > 0)
                Blend(x, y, color.r, color.g, color.b, color.a * coverage);
        }
}

// Widths and colours run left, top, right, bottom. The border is the outer shape minus the inner
// one, so both of its edges are smoothed and the middle is left untouched.
void Painter::DrawBorder(Engine::Rect rect, CornerRadii radii, std::array<float, 4> w, std::array<Engine::Color, 4> colors)
{
    if (rect.width <= 0 || rect.height <= 0 || (w[0] <= 0 && w[1] <= 0 && w[2] <= 0 && w[3] <= 0))
        return;
    radii = Fit(rect, radii);
    Engine::Rect inner{rect.x + w[0], rect.y + w[1], rect.width - w[0] - w[2], rect.height - w[1] - w[3]};
    // Each inner corner loses the wider of its two adjoining sides, down to a square corner: a
    // radius of 10 between a left side of 4 and a top of 2 leaves 6.
    CornerRadii innerRadii = {std::max(0.0f, radii[0] - std::max(w[0], w[1])), std::max(0.0f, radii[1] - std::max(w[2], w[1])),
                              std::max(0.0f, radii[2] - std::max(w[2], w[3])), std::max(0.0f, radii[3] - std::max(w[0], w[3]))};
    auto inv = _transforms.back().Inverse();
    float scale = _transforms.back().UniformScale();
    auto box = Bounds(rect);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
        {
            auto p = inv.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            float outer = Clamp01(0.5f - RoundedBoxDistance(p, rect, radii) * scale);
            if (outer <= 0)
                continue;
            // When the sides use up the whole box there is no hole, and the border fills the
            // shape.
            float innerCov = (inner.width > 0 && inner.height > 0)
                                 ? Clamp01(0.5f - RoundedBoxDistance(p, inner, innerRadii) * scale)
                                 : 0.0f;
            float coverage = outer * (1 - innerCov);
            if (coverage <= 0)
                continue;
            // The side whose band the point is deepest in, relative to its width.
            float best = 1e30f;
            int side = 0;
            float d[4] = {p.x - rect.x, p.y - rect.y, rect.x + rect.width - p.x, rect.y + rect.height - p.y};
            for (int s = 0; s < 4; ++s)
                if (w[static_cast<size_t>(s)] > 0)
                {
                    // Dividing by the width makes the colours meet on the diagonal between the
                    // outer and inner corner. With left 10 and top 2 wide, a point 3 from the left
                    // and 1 from the top compares 0.3 with 0.5 and takes the left colour. Sides
                    // without width are left out, and on a tie the earlier side stays.
                    float rel = d[s] / w[static_cast<size_t>(s)];
                    if (rel < best)
                    {
                        best = rel;
                        side = s;
                    }
                }
            const auto& c = colors[static_cast<size_t>(side)];
            Blend(x, y, c.r, c.g, c.b, c.a * coverage);
        }
}

// Maps the source part, in texels, onto dest and draws what falls inside the clip. The corners are
// rounded by roundBox rather than dest, so the pieces of a sliced picture share the outline of the
// whole box.
void Painter::DrawImageRegion(const Imaging::Image& image, Engine::Rect dest, Engine::Rect source, Engine::Rect clip,
                              Engine::Rect roundBox, CornerRadii radii, Engine::Color tint)
{
    if (dest.width <= 0 || dest.height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    auto inv = _transforms.back().Inverse();
    float scale = _transforms.back().UniformScale();
    // Intersect with the clip (local units).
    float x0 = std::max(dest.x, clip.x), y0 = std::max(dest.y, clip.y);
    float x1 = std::min(dest.x + dest.width, clip.x + clip.width), y1 = std::min(dest.y + dest.height, clip.y + clip.height);
    if (x1 <= x0 || y1 <= y0)
        return;
    Engine::Rect visible{x0, y0, x1 - x0, y1 - y0};
    auto box = Bounds(visible);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
        {
            auto p = inv.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // Bounds includes a margin, so pixels outside are dropped here. The range is
            // half-open, so a pixel centre on the seam of two neighbouring pieces belongs to one
            // of them and is not blended twice.
            if (p.x < visible.x || p.y < visible.y || p.x >= visible.x + visible.width || p.y >= visible.y + visible.height)
                continue;
            float coverage = Clamp01(0.5f - RoundedBoxDistance(p, roundBox, radii) * scale);
            if (coverage <= 0)
                continue;
            // With dest.x = 10, a dest width of 50 and a source from 0 to 100, a point at 35
            // samples u = 50.
            float u = source.x + (p.x - dest.x) / dest.width * source.width;
            float v = source.y + (p.y - dest.y) / dest.height * source.height;
            auto s = Bilinear(image, u, v);
            if (s.a <= 0)
                continue;
            // Undoes the premultiplication of Bilinear, since Blend expects straight alpha; the
            // test above rules out a division by zero.
            Blend(x, y, s.r / s.a * tint.r, s.g / s.a * tint.g, s.b / s.a * tint.b, s.a * tint.a * coverage);
        }
}

// Slices run left, top, right, bottom in texels. They apply in NineSlice mode, and in
// StretchToFill when at least one of them is positive.
void Painter::DrawImage(const Imaging::Image& image, Engine::Rect rect, CornerRadii radii, Engine::Color tint,
                        ScaleMode mode, std::array<int, 4> slices)
{
    if (image.Width <= 0 || image.Height <= 0 || rect.width <= 0 || rect.height <= 0)
        return;
    radii = Fit(rect, radii);
    float iw = static_cast<float>(image.Width), ih = static_cast<float>(image.Height);
    Engine::Rect full{0, 0, iw, ih};
    bool sliced = slices[0] > 0 || slices[1] > 0 || slices[2] > 0 || slices[3] > 0;
    if (mode == ScaleMode::NineSlice || (mode == ScaleMode::StretchToFill && sliced))
    {
        float sl = std::min<float>(static_cast<float>(slices[0]), iw), st = std::min<float>(static_cast<float>(slices[1]), ih);
        // The right and bottom slices get at most what the left and top ones leave over, so the
        // source columns and rows do not overlap.
        float sr = std::min<float>(static_cast<float>(slices[2]), iw - sl), sb = std::min<float>(static_cast<float>(slices[3]), ih - st);
        // Border pieces keep their size unless the box is too small for them.
        float fx = (sl + sr) > rect.width && sl + sr > 0 ? rect.width / (sl + sr) : 1.0f;
        float fy = (st + sb) > rect.height && st + sb > 0 ? rect.height / (st + sb) : 1.0f;
        float dl = sl * fx, dr = sr * fx, dt = st * fy, db = sb * fy;
        float sx[4] = {0, sl, iw - sr, iw}, sy[4] = {0, st, ih - sb, ih};
        float dx[4] = {rect.x, rect.x + dl, rect.x + rect.width - dr, rect.x + rect.width};
        float dy[4] = {rect.y, rect.y + dt, rect.y + rect.height - db, rect.y + rect.height};
        // Corners keep their size, edges stretch along one axis and the centre along both. Pieces
        // without any area are skipped by DrawImageRegion.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                DrawImageRegion(image, {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]},
                                {sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]}, rect, rect, radii, tint);
        return;
    }
    Engine::Rect dest = rect;
    if (mode == ScaleMode::ScaleToFit || mode == ScaleMode::ScaleAndCrop)
    {
        float sx = rect.width / iw, sy = rect.height / ih;
        // A 200x100 picture in a 100x100 box has factors 0.5 and 1. Fitting takes 0.5 and centres
        // a 100x50 picture; cropping takes 1 and lets 50 units hang over on the left and right,
        // which the clip to rect cuts off.
        float s = mode == ScaleMode::ScaleToFit ? std::min(sx, sy) : std::max(sx, sy);
        float w = iw * s, h = ih * s;
        dest = {rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h};
    }
    DrawImageRegion(image, dest, full, rect, rect, radii, tint);
}

// Glyph positions are offsets from origin in local units, with y on the baseline. Sprites, upright
// glyphs and turned glyphs take separate paths; the decorations are drawn last and so lie over the
// text.
void Painter::DrawText(const TextLayoutResult& text, Engine::Vector2 origin)
{
    const auto& t = _transforms.back();
    float scale = t.UniformScale();
    auto inv = t.Inverse();
    const auto& clip = _clips.back();
    for (const auto& g : text.glyphs)
    {
        if (g.sprite)
        {
            if (g.sprite->image)
            {
                float s = g.spriteSize;
                // The sprite's square stands 85% above the baseline: at size 20 it reaches 17 up
                // and 3 down.
                DrawImage(*g.sprite->image, {origin.x + g.x, origin.y + g.y - s * 0.85f, s, s}, {0, 0, 0, 0},
                          Engine::Color::White(), ScaleMode::ScaleToFit, {0, 0, 0, 0});
            }
            continue;
        }
        if (!g.font)
            continue;
        // Rasterised at the device size so that text stays sharp when scaled.
        float deviceSize = g.size * scale;
        const auto& bm = g.font->Glyph(g.glyph, deviceSize);
        if (bm.width == 0 || bm.height == 0)
            continue;
        // The glyph's box in local units, its left and top snapped to device pixels.
        auto pen = t.Apply({origin.x + g.x, origin.y + g.y});
        float left = std::round(pen.x) + static_cast<float>(bm.left), top = std::round(pen.y) - static_cast<float>(bm.top);
        // An upright glyph can be copied pixel for pixel because its bitmap already has the device
        // size. Rotated, skewed or mirrored text has to be resampled further down.
        bool axisAligned = std::fabs(t.b) < 1e-6f && std::fabs(t.c) < 1e-6f && t.a > 0 && t.d > 0;
        if (axisAligned)
        {
            int ix = static_cast<int>(left), iy = static_cast<int>(top);
            // This path does not go through Bounds, so the loops themselves are limited to the
            // clip box, which Blend relies on.
            for (int y = std::max(iy, clip.y0); y < std::min(iy + bm.height, clip.y1); ++y)
                for (int x = std::max(ix, clip.x0); x < std::min(ix + bm.width, clip.x1); ++x)
                {
                    size_t k = static_cast<size_t>(y - iy) * bm.width + (x - ix);
                    if (bm.color)
                    {
                        const uint8_t* p = bm.pixels.data() + k * 4;
                        // A colour glyph brings its own colours and takes only the alpha of the
                        // text colour.
                        if (p[3])
                            Blend(x, y, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f * g.color.a);
                        continue;
                    }
                    uint8_t cov = bm.pixels[k];
                    if (!cov)
                        continue;
                    Engine::Color c = g.color;
                    if (g.gradientTop && g.gradientBottom)
                    {
                        // The gradient spans the glyph's own bitmap from its first row to its
                        // last: with 11 rows, row 5 lies halfway. The lower limit of 1 avoids a
                        // division by zero for a bitmap one row high.
                        float f = Clamp01(static_cast<float>(y - iy) / static_cast<float>(std::max(1, bm.height - 1)));
                        c = {g.gradientTop->r + (g.gradientBottom->r - g.gradientTop->r) * f,
                             g.gradientTop->g + (g.gradientBottom->g - g.gradientTop->g) * f,
                             g.gradientTop->b + (g.gradientBottom->b - g.gradientTop->b) * f,
                             g.gradientTop->a + (g.gradientBottom->a - g.gradientTop->a) * f};
                    }
                    Blend(x, y, c.r, c.g, c.b, c.a * cov / 255.0f);
                }
            continue;
        }
        // Rotated text: sample the device-size bitmap through the inverse map.
        Imaging::Image glyphImage;
        glyphImage.Width = bm.width;
        glyphImage.Height = bm.height;
        glyphImage.Rgba.resize(static_cast<size_t>(bm.width) * bm.height * 4);
        for (size_t k = 0; k < static_cast<size_t>(bm.width) * bm.height; ++k)
        {
            if (bm.color)
                std::copy_n(bm.pixels.data() + k * 4, 4, glyphImage.Rgba.data() + k * 4);
            else
            {
                // The text colour goes into the texels and the coverage into their alpha. The
                // colour's own alpha follows as the tint below, which also fades colour glyphs.
                glyphImage.Rgba[k * 4] = static_cast<uint8_t>(std::lround(Clamp01(g.color.r) * 255));
                glyphImage.Rgba[k * 4 + 1] = static_cast<uint8_t>(std::lround(Clamp01(g.color.g) * 255));
                glyphImage.Rgba[k * 4 + 2] = static_cast<uint8_t>(std::lround(Clamp01(g.color.b) * 255));
                glyphImage.Rgba[k * 4 + 3] = bm.pixels[k];
            }
        }
        auto localPen = Engine::Vector2{origin.x + g.x, origin.y + g.y};
        // The bitmap is in device pixels, but DrawImageRegion applies the transform again, so its
        // sizes are divided by the scale: 32 pixels at scale 2 take up 16 local units.
        Engine::Rect dest{localPen.x + static_cast<float>(bm.left) / scale, localPen.y - static_cast<float>(bm.top) / scale,
                          static_cast<float>(bm.width) / scale, static_cast<float>(bm.height) / scale};
        (void)inv;
        DrawImageRegion(glyphImage, dest, {0, 0, static_cast<float>(bm.width), static_cast<float>(bm.height)}, dest,
                        dest, {0, 0, 0, 0}, {1, 1, 1, g.color.a});
    }
    // A decoration's y is the middle of its line, so half the thickness lies above it.
    for (const auto& d : text.decorations)
        FillRect({origin.x + d.x0, origin.y + d.y - d.thickness / 2, d.x1 - d.x0, d.thickness}, d.color);
}

} // namespace Zenvar::UIElements
