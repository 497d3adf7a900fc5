#pragma once

#include "platform/image/Image.h"
#include "platform/uielements/Painter.h"

#include <string>

namespace Zenvar::UIElements
{

class Panel;
class VisualElement;

// Paints element trees with the painter: background colour, background image,
// border, content, then children, under each element's transform, opacity and
// clipping.
class PanelRenderer
{
public:
    // The whole panel at its display size.
    static Imaging::Image Render(Panel& panel);
    static void Paint(VisualElement& element, Painter& painter);
    // One element and its subtree on a transparent picture of its world bounds,
    // at the panel's scale.
    static Imaging::Image Capture(VisualElement& element);
    static bool SavePng(const Imaging::Image& image, const std::string& path);
    // The map from an element's space to its parent's.
    static Affine LocalTransform(const VisualElement& element);
    static Affine WorldTransform(const VisualElement& element);
};

} // namespace Zenvar::UIElements
