#pragma once

namespace Zenvar::UIElements
{

class Panel;

// Runs every live panel's frame work (scheduler, styles, layout, geometry events)
// once per engine frame, as a step at the start of the post-late-update phase,
// after scripts have changed the trees and before the frame is rendered.
class PanelUpdater
{
public:
    static constexpr const char* StepName = "UIElementsUpdate";
    // Adds the step to the engine's current frame loop (once).
    static void Install();
    static void Uninstall();
    static bool IsInstalled();
    // Updates every registered panel now.
    static void UpdateAll();

    static void Register(Panel& panel);
    static void Unregister(Panel& panel);
};

} // namespace Zenvar::UIElements
