/*
 * Shows a picture held in one of three kinds of source and paints the whole of it or a part.
 * Setting a source drops the previous one, so at most one of the three members is set at a time.
 * Layout asks for a size through MeasureContent, which needs the source's dimensions but not its
 * pixels. Painting goes through CurrentPicture, which builds a top-down RGBA copy and cuts the
 * source rectangle out of it.
 */
#include "platform/uielements/Image.h"

#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Texture2D.h"
#include "platform/uielements/Painter.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::UIElements
{

Image::Image()
{
    AddToClassList(ussClassName);
    SetRequiresMeasureFunction(true);
}

void Image::Changed()
{
    MarkDirtyLayout();
    MarkDirtyRepaint();
}

void Image::SetImage(std::shared_ptr<const Imaging::Image> image)
{
    ClearSource();
    _image = std::move(image);
    Changed();
}

void Image::SetTexture(std::shared_ptr<const Engine::Texture2D> texture)
{
    ClearSource();
    _texture = std::move(texture);
    Changed();
}

void Image::SetRenderTexture(Engine::RenderTexture* texture)
{
    ClearSource();
    _renderTexture = texture;
    Changed();
}

void Image::ClearSource()
{
    _image.reset();
    _texture.reset();
    _renderTexture = nullptr;
    Changed();
}

bool Image::HasSource() const { return _image || _texture || _renderTexture; }

void Image::SetSourceRect(Engine::Rect rect)
{
    _sourceRect = rect;
    Changed();
}

// The mode plays no part in MeasureContent, so a repaint is enough. SetSourceRect has to redo the
// layout because its rectangle is also the natural size.
void Image::SetScaleMode(ScaleMode mode)
{
    _scaleMode = mode;
    MarkDirtyRepaint();
}

void Image::SetTintColor(Engine::Color tint)
{
    _tint = tint;
    MarkDirtyRepaint();
}

// Returns a full copy of the pixels, whichever source is set. A texture that is not readable
// yields an empty picture even though HasSource is true.
Imaging::Image Image::SourcePicture() const
{
    if (_image)
        return *_image;
    Imaging::Image out;
    if (_texture && _texture->IsReadable())
    {
        // Texture rows run from the bottom; pictures from the top.
        auto pixels = _texture->GetPixels32();
        out.Width = _texture->Width();
        out.Height = _texture->Height();
        out.Rgba.resize(static_cast<size_t>(out.Width) * out.Height * 4);
        for (int y = 0; y < out.Height; ++y)
            for (int x = 0; x < out.Width; ++x)
            {
                // Flips the rows: with a height of 4, output row 0 takes texture row 3.
                const auto& c = pixels[static_cast<size_t>(out.Height - 1 - y) * out.Width + x];
                uint8_t* p = out.Rgba.data() + (static_cast<size_t>(y) * out.Width + x) * 4;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        return out;
    }
    if (_renderTexture)
        return _renderTexture->ReadPixels();
    return out;
}

Engine::Vector2 Image::SourceSize() const
{
    // A rectangle with a positive area decides the size, even before a source is set.
    if (_sourceRect.width > 0 && _sourceRect.height > 0)
        return {_sourceRect.width, _sourceRect.height};
    if (_image)
        return {static_cast<float>(_image->Width), static_cast<float>(_image->Height)};
    if (_texture)
        return {static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height())};
    if (_renderTexture)
        return {static_cast<float>(_renderTexture->Width()), static_cast<float>(_renderTexture->Height())};
    return {0, 0};
}

Imaging::Image Image::CurrentPicture() const
{
    Imaging::Image full = SourcePicture();
    if (full.Width == 0 || full.Height == 0 || !(_sourceRect.width > 0 && _sourceRect.height > 0))
        return full;
    // The part of the rectangle that lies on the picture.
    const int x0 = std::clamp(static_cast<int>(std::floor(_sourceRect.x)), 0, full.Width);
    const int y0 = std::clamp(static_cast<int>(std::floor(_sourceRect.y)), 0, full.Height);
    // The edges round outwards, so an x of 10.5 with a width of 4 covers texels 10 up to 15. The
    // lower bound of x0 keeps the width from going negative when the rectangle lies off the
    // picture.
    const int x1 = std::clamp(static_cast<int>(std::ceil(_sourceRect.x + _sourceRect.width)), x0, full.Width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(_sourceRect.y + _sourceRect.height)), y0, full.Height);
    Imaging::Image part;
    part.Width = x1 - x0;
    part.Height = y1 - y0;
    part.Rgba.resize(static_cast<size_t>(part.Width) * part.Height * 4);
    for (int y = 0; y < part.Height; ++y)
        std::copy_n(full.Pixel(x0, y0 + y), static_cast<size_t>(part.Width) * 4,
                    part.Rgba.data() + static_cast<size_t>(y) * part.Width * 4);
    return part;
}

// The axes are handled separately: a 200x100 source with a width of AtMost 120 and an undefined
// height measures 120x100. Keeping the proportions is left to the scale mode when painting.
Engine::Vector2 Image::MeasureContent(float width, MeasureMode widthMode, float height, MeasureMode heightMode)
{
    auto size = SourceSize();
    float w = widthMode == MeasureMode::Exactly ? width : size.x;
    float h = heightMode == MeasureMode::Exactly ? height : size.y;
    if (widthMode == MeasureMode::AtMost)
        w = std::min(w, width);
    if (heightMode == MeasureMode::AtMost)
        h = std::min(h, height);
    return {w, h};
}

void Image::PaintContent(Painter& painter)
{
    if (!HasSource())
        return;
    auto picture = CurrentPicture();
    // Reached with a source set when its texture is not readable or the source rectangle lies off
    // the picture.
    if (picture.Width == 0 || picture.Height == 0)
        return;
    painter.DrawImage(picture, ContentRect(), {0, 0, 0, 0}, _tint, _scaleMode, {0, 0, 0, 0});
}

} // namespace Zenvar::UIElements
