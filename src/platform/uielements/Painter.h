#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/image/Image.h"
#include "platform/uielements/StyleTypes.h"

#include <array>
#include <vector>

namespace Zenvar::UIElements
{

struct TextLayoutResult;

// A 2D affine map: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Affine
{
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }
    static Affine Rotate(float degrees);
    // this ∘ other: other applies first.
    Affine operator*(const Affine& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
                b * o.e + d * o.f + f};
    }
    Engine::Vector2 Apply(Engine::Vector2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Affine Inverse() const;
    // Length scale of the map (for anti-aliasing widths).
    float UniformScale() const;
};

// Radii of a box's corners: top-left, top-right, bottom-right, bottom-left.
using CornerRadii = std::array<float, 4>;

// The one painter of the UI: draws into an RGBA picture on the CPU, the same way
// for a window, a headless run and a render texture, so pixels are identical.
// Coordinates are in UI units mapped to pixels by the current transform.
class Painter
{
public:
    Painter(int width, int height);

    Imaging::Image& Target() { return _target; }
    const Imaging::Image& Target() const { return _target; }
    void Clear(Engine::Color color);

    void PushTransform(const Affine& local);
    void PopTransform();
    const Affine& Transform() const { return _transforms.back(); }
    // Clips to a rectangle in local units (its device bounding box), with rounded
    // corners when radii are given.
    void PushClip(Engine::Rect local, CornerRadii radii = {0, 0, 0, 0});
    void PopClip();
    // Everything drawn until the matching pop is composed as one group at this
    // opacity (overlapping children do not show through each other).
    void PushOpacity(float opacity);
    void PopOpacity();

    void FillRect(Engine::Rect rect, Engine::Color color) { FillRoundedRect(rect, {0, 0, 0, 0}, color); }
    void FillRoundedRect(Engine::Rect rect, CornerRadii radii, Engine::Color color);
    // Border widths and colours: left, top, right, bottom.
    void DrawBorder(Engine::Rect rect, CornerRadii radii, std::array<float, 4> widths,
                    std::array<Engine::Color, 4> colors);
    // An image into a box, clipped to the box's rounded corners.
    void DrawImage(const Imaging::Image& image, Engine::Rect rect, CornerRadii radii, Engine::Color tint,
                   ScaleMode mode, std::array<int, 4> slices /* left, top, right, bottom */);
    // Text laid out with TextLayout, its origin at `origin`.
    void DrawText(const TextLayoutResult& text, Engine::Vector2 origin);

    // Pixels drawn so far (for tests of what a call touched).
    size_t PixelsTouched() const { return _touched; }

private:
    struct DeviceBox
    {
        int x0, y0, x1, y1;
    };
    DeviceBox Bounds(Engine::Rect local) const;
    void Blend(int x, int y, float r, float g, float b, float a);
    void DrawImageRegion(const Imaging::Image& image, Engine::Rect dest, Engine::Rect source, Engine::Rect clip,
                         Engine::Rect roundBox, CornerRadii radii, Engine::Color tint);

    Imaging::Image _target;
    std::vector<Affine> _transforms;
    std::vector<DeviceBox> _clips;
    struct RoundedClip
    {
        Affine inverse;
        float scale;
        Engine::Rect rect;
        CornerRadii radii;
    };
    std::vector<RoundedClip> _roundedClips;
    std::vector<bool> _clipIsRounded;
    struct Layer
    {
        float opacity = 1;
        bool own = false; // drawn into a layer of its own
        Imaging::Image pixels;
    };
    Imaging::Image& Canvas() { return _layers.empty() ? _target : _layers.back().pixels; }
    std::vector<Layer> _opacityStack;
    std::vector<Layer> _layers;
    size_t _touched = 0;
};

} // namespace Zenvar::UIElements
