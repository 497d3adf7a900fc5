#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/image/Image.h"
#include "platform/uielements/StyleTypes.h"
#include "platform/uielements/VisualElement.h"

#include <memory>

namespace Zenvar::Engine
{
class Texture2D;
class RenderTexture;
} // namespace Zenvar::Engine

namespace Zenvar::UIElements
{

// An element that shows a picture: a decoded image, a readable texture, or a render
// texture read back when painted. A source rectangle (in texels, from the top-left)
// picks a part of it; the scale mode fits that part into the content box, tinted.
// Its size, when not styled, is the source rectangle's.
class Image : public VisualElement
{
public:
    static constexpr const char* ussClassName = "image";

    Image();
    std::string_view TypeName() const override { return "Image"; }

    void SetImage(std::shared_ptr<const Imaging::Image> image);
    void SetTexture(std::shared_ptr<const Engine::Texture2D> texture);
    // Borrowed: the caller keeps the render texture alive while it is shown.
    void SetRenderTexture(Engine::RenderTexture* texture);
    void ClearSource();
    bool HasSource() const;

    // An empty rectangle (the default) shows the whole source.
    Engine::Rect SourceRect() const { return _sourceRect; }
    void SetSourceRect(Engine::Rect rect);
    ScaleMode GetScaleMode() const { return _scaleMode; }
    void SetScaleMode(ScaleMode mode);
    Engine::Color TintColor() const { return _tint; }
    void SetTintColor(Engine::Color tint);

    // The picture as it is painted now (the source rectangle cut out); empty without a source.
    Imaging::Image CurrentPicture() const;

    Engine::Vector2 MeasureContent(float width, MeasureMode widthMode, float height, MeasureMode heightMode) override;
    void PaintContent(Painter& painter) override;

private:
    Imaging::Image SourcePicture() const;
    Engine::Vector2 SourceSize() const;
    void Changed();

    std::shared_ptr<const Imaging::Image> _image;
    std::shared_ptr<const Engine::Texture2D> _texture;
    Engine::RenderTexture* _renderTexture = nullptr;
    Engine::Rect _sourceRect{0, 0, 0, 0};
    ScaleMode _scaleMode = ScaleMode::ScaleToFit;
    Engine::Color _tint = Engine::Color::White();
};

} // namespace Zenvar::UIElements
