#pragma once

#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelPresenter.h"

#include <memory>

namespace Zenvar::Engine
{
class RenderTexture;
class Texture2D;
} // namespace Zenvar::Engine

namespace Zenvar::UIElements
{

// A panel shown in the world: painted by the same painter as every panel and
// copied into a render texture that the world's materials can sample.
class WorldSpacePanel
{
public:
    // The target's size in pixels; the panel's units are pixels / scale.
    WorldSpacePanel(int width, int height, float scale = 1);
    ~WorldSpacePanel();
    WorldSpacePanel(const WorldSpacePanel&) = delete;
    WorldSpacePanel& operator=(const WorldSpacePanel&) = delete;

    UIElements::Panel& Panel() { return *_panel; }
    // Needs a graphics device; made on first use.
    Engine::RenderTexture& Target();
    // Updates the panel, and paints and copies it when anything changed since the last copy.
    // Returns whether it painted.
    bool Render();

private:
    std::unique_ptr<UIElements::Panel> _panel;
    std::unique_ptr<Engine::RenderTexture> _target;
    PanelPresenter _presenter;
};

} // namespace Zenvar::UIElements
