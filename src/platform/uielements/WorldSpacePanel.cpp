#include "platform/uielements/WorldSpacePanel.h"

#include "platform/gfx/Graphics.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Texture2D.h"
#include "platform/uielements/PanelRenderer.h"

#include <cstring>

namespace Zenvar::UIElements
{

WorldSpacePanel::WorldSpacePanel(int width, int height, float scale)
{
    PanelSettings settings;
    settings.scaleMode = PanelScaleMode::ConstantPixelSize;
    settings.scale = scale;
    settings.displayRect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    settings.referenceResolution = {static_cast<float>(width) / scale, static_cast<float>(height) / scale};
    _panel = std::make_unique<UIElements::Panel>(settings);
}

WorldSpacePanel::~WorldSpacePanel() = default;

Engine::RenderTexture& WorldSpacePanel::Target()
{
    if (!_target)
    {
        auto rect = _panel->DisplayRect();
        _target = std::make_unique<Engine::RenderTexture>(static_cast<int>(rect.width), static_cast<int>(rect.height));
        _target->Create();
    }
    return *_target;
}

bool WorldSpacePanel::Render()
{
    _panel->Update();
    if (_painted && _panel->RepaintVersion() == _paintedVersion)
        return false;
    auto image = PanelRenderer::Render(*_panel);
    _paintedVersion = _panel->RepaintVersion();
    _painted = true;
    auto& target = Target();
    if (!_upload)
        _upload = std::make_unique<Engine::Texture2D>(image.Width, image.Height, Engine::TextureFormat::RGBA32, false);
    // Textures hold rows from the bottom; the painter's picture rows from the top.
    std::vector<uint8_t> rows(image.Rgba.size());
    size_t stride = static_cast<size_t>(image.Width) * 4;
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(image.Height - 1 - y) * stride,
                    image.Rgba.data() + static_cast<size_t>(y) * stride, stride);
    _upload->LoadRawTextureData(rows);
    _upload->Apply(false);
    Engine::Graphics::Blit(_upload.get(), &target);
    return true;
}

} // namespace Zenvar::UIElements
