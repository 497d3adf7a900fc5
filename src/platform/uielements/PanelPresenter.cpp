/*
 * Updates a panel, paints it into an image in memory, flips the rows into a texture of the same
 * size and blits that. A paint is skipped while the panel's repaint version equals the one
 * remembered from the last paint. That memory belongs to the presenter, not to a panel or target,
 * so a caller that switches either passes force to be sure of a picture.
 */
#include "platform/uielements/PanelPresenter.h"

#include "platform/gfx/Graphics.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Texture2D.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelRenderer.h"

#include <cstring>
#include <vector>

namespace Zenvar::UIElements
{

PanelPresenter::PanelPresenter() = default;
PanelPresenter::~PanelPresenter() = default;

bool PanelPresenter::Present(Panel& panel, Engine::RenderTexture* target, bool force)
{
    panel.Update();
    if (!force && _painted && panel.RepaintVersion() == _paintedVersion)
        return false;
    auto image = PanelRenderer::Render(panel);
    // Read after Render, so a version change made while painting counts as already painted.
    _paintedVersion = panel.RepaintVersion();
    _painted = true;
    if (image.Width <= 0 || image.Height <= 0)
        return true;
    if (!_upload || _upload->Width() != image.Width || _upload->Height() != image.Height)
        _upload = std::make_unique<Engine::Texture2D>(image.Width, image.Height, Engine::TextureFormat::RGBA32, false);
    // Textures hold rows from the bottom; the painter's picture rows from the top.
    std::vector<uint8_t> rows(image.Rgba.size());
    size_t stride = static_cast<size_t>(image.Width) * 4;
    // In a picture three rows high, row 0 lands in row 2.
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(image.Height - 1 - y) * stride,
                    image.Rgba.data() + static_cast<size_t>(y) * stride, stride);
    _upload->LoadRawTextureData(rows);
    _upload->Apply(false);
    Engine::Graphics::Blit(_upload.get(), target);
    return true;
}

} // namespace Zenvar::UIElements
