#pragma once

#include <cstdint>
#include <memory>

namespace Zenvar::Engine
{
class RenderTexture;
class Texture2D;
} // namespace Zenvar::Engine

namespace Zenvar::UIElements
{

class Panel;

// Shows a panel through the graphics layer: the painter's picture is uploaded
// into a texture and copied to a render texture or to the screen, so a window,
// a headless run and a render texture get the same pixels.
class PanelPresenter
{
public:
    PanelPresenter();
    ~PanelPresenter();
    PanelPresenter(const PanelPresenter&) = delete;
    PanelPresenter& operator=(const PanelPresenter&) = delete;

    // Updates the panel and, when it changed since the last call (or `force`),
    // paints it and copies it to `target` (null: the screen). Returns whether it painted.
    bool Present(Panel& panel, Engine::RenderTexture* target, bool force = false);

private:
    std::unique_ptr<Engine::Texture2D> _upload;
    uint64_t _paintedVersion = 0;
    bool _painted = false;
};

} // namespace Zenvar::UIElements
