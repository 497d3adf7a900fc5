/*
 * Paints a UI panel into a render texture that the object owns and creates on demand.
 */
#include "platform/uielements/WorldSpacePanel.h"

#include "platform/gfx/RenderTexture.h"

namespace Zenvar::UIElements
{

WorldSpacePanel::WorldSpacePanel(int width, int height, float scale)
{
    PanelSettings settings;
    settings.scaleMode = PanelScaleMode::ConstantPixelSize;
    settings.scale = scale;
    settings.displayRect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    // At width 800 and scale 2, the panel is 400 units wide.
    settings.referenceResolution = {static_cast<float>(width) / scale, static_cast<float>(height) / scale};
    _panel = std::make_unique<UIElements::Panel>(settings);
}

// Defined here because deleting the texture needs the complete RenderTexture type, which the
// header only forward-declares.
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

bool WorldSpacePanel::Render() { return _presenter.Present(*_panel, &Target()); }

} // namespace Zenvar::UIElements
