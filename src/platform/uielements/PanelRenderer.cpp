/*
 * Walks an element tree and draws it through a painter, turning resolved styles and layout
 * rectangles into transforms, radii and clips. Paint is the recursive core: Render starts it at
 * the panel's root and Capture at one element, each after validating the panel's layout and
 * pushing a base transform. Paint adds an element's own transform itself, so callers supply only
 * what lies above it.
 */
#include "platform/uielements/PanelRenderer.h"

#include "platform/image/ImageCodec.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/UIResources.h"
#include "platform/uielements/VisualElement.h"

#include <cmath>
#include <fstream>

namespace Zenvar::UIElements
{

namespace
{
// Lengths that hold no value count as 0; 50 percent of a base of 80 gives 40.
float Resolve(const Length& l, float base)
{
    if (!l.IsValue())
        return 0;
    return l.unit == LengthUnit::Percent ? l.value * base / 100.0f : l.value;
}
} // namespace

Affine PanelRenderer::LocalTransform(const VisualElement& e)
{
    const auto& s = e.ResolvedStyle();
    auto r = e.LayoutNode().rect;
    float ox = Resolve(s.transformOriginX, r.width), oy = Resolve(s.transformOriginY, r.height);
    float tx = Resolve(s.translateX, r.width), ty = Resolve(s.translateY, r.height);
    // The rightmost factor applies first: the origin moves to zero, then scale, rotation and the
    // move into the parent. For a 100 by 50 box at (10, 20) with a centred origin, scale 2 and no
    // rotation or translation, corner (0, 0) goes to (-50, -25), (-100, -50) and finally (-40,
    // -5).
    return Affine::Translate(r.x + tx + ox, r.y + ty + oy) * Affine::Rotate(s.rotateDegrees) *
           Affine::Scale(s.scale.x, s.scale.y) * Affine::Translate(-ox, -oy);
}

Affine PanelRenderer::WorldTransform(const VisualElement& e)
{
    Affine t = LocalTransform(e);
    for (auto* p = e.Parent(); p; p = p->Parent())
        t = LocalTransform(*p) * t;
    return t;
}

void PanelRenderer::Paint(VisualElement& e, Painter& painter)
{
    const auto& s = e.ResolvedStyle();
    // These cases drop the whole subtree, while a hidden visibility below skips only the element's
    // own drawing and still visits its children.
    if (s.display == DisplayStyle::None || std::isnan(s.width) || s.opacity <= 0)
        return;
    auto r = e.LayoutNode().rect;
    Engine::Rect box{0, 0, r.width, r.height};
    // Percent radii use the shorter side, so 50 percent on a 100 by 40 box gives 20.
    float shortest = std::min(r.width, r.height);
    CornerRadii radii = {Resolve(s.borderTopLeftRadius, shortest), Resolve(s.borderTopRightRadius, shortest),
                         Resolve(s.borderBottomRightRadius, shortest), Resolve(s.borderBottomLeftRadius, shortest)};
    painter.PushTransform(LocalTransform(e));
    painter.PushOpacity(s.opacity);
    if (s.visibility == Visibility::Visible)
    {
        painter.FillRoundedRect(box, radii, s.backgroundColor);
        if (!s.backgroundImage.empty())
            if (auto image = UIResources::LoadImage(s.backgroundImage))
                painter.DrawImage(*image, box, radii, s.backgroundImageTintColor, s.backgroundScaleMode,
                                  {s.sliceLeft, s.sliceTop, s.sliceRight, s.sliceBottom});
        painter.DrawBorder(box, radii, {s.borderLeftWidth, s.borderTopWidth, s.borderRightWidth, s.borderBottomWidth},
                           {s.borderLeftColor, s.borderTopColor, s.borderRightColor, s.borderBottomColor});
        e.PaintContent(painter);
    }
    bool clip = e.ClipsContent();
    // Pushed after the element's own drawing, so the clip limits only the children.
    if (clip)
        painter.PushClip(box, radii);
    for (auto& child : e.HierarchyChildren())
        Paint(*child, painter);
    if (clip)
        painter.PopClip();
    painter.PopOpacity();
    painter.PopTransform();
}

Imaging::Image PanelRenderer::Render(Panel& panel)
{
    panel.ValidateLayout();
    auto rect = panel.DisplayRect();
    Painter painter(static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height)));
    painter.Clear(panel.Settings().clearColor);
    float scale = panel.Scale();
    painter.PushTransform(Affine::Scale(scale, scale));
    Paint(panel.VisualTree(), painter);
    return std::move(painter.Target());
}

Imaging::Image PanelRenderer::Capture(VisualElement& e)
{
    float scale = 1;
    if (auto* panel = e.GetPanel())
    {
        panel->ValidateLayout();
        scale = panel->Scale();
    }
    auto bound = e.WorldBound();
    if (std::isnan(bound.width))
        return {};
    // The small subtraction keeps float noise from adding a pixel: 100.0004 stays 100, while 100.3
    // becomes 101.
    int w = static_cast<int>(std::ceil(bound.width * scale - 0.001f));
    int h = static_cast<int>(std::ceil(bound.height * scale - 0.001f));
    Painter painter(w, h);
    Affine parent;
    // Collects ancestor transforms only; ancestor opacity and clipping do not reach the capture.
    for (auto* p = e.Parent(); p; p = p->Parent())
        parent = LocalTransform(*p) * parent;
    painter.PushTransform(Affine::Scale(scale, scale) * Affine::Translate(-bound.x, -bound.y) * parent);
    Paint(e, painter);
    return std::move(painter.Target());
}

bool PanelRenderer::SavePng(const Imaging::Image& image, const std::string& path)
{
    if (image.Width <= 0 || image.Height <= 0)
        return false;
    auto png = Imaging::ImageCodec::EncodePng(image);
    // If the open fails, the write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

} // namespace Zenvar::UIElements
