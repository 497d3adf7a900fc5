/*
 * Keeps a list of registered panels and hooks one step into the engine's player loop that updates
 * them. Install and Uninstall edit a copy of the loop and set it back only when something changed,
 * so repeating either is harmless. Registration is independent of the step: panels may be listed
 * before it is installed.
 */
#include "platform/uielements/PanelUpdater.h"

#include "platform/engine/PlayerLoop.h"
#include "platform/uielements/Panel.h"

#include <algorithm>
#include <vector>

namespace Zenvar::UIElements
{

namespace
{
// Built on first use, so it is ready even for a call made during static initialisation.
std::vector<Panel*>& Panels()
{
    static std::vector<Panel*> panels;
    return panels;
}

bool RemoveStep(Engine::PlayerLoopSystem& system)
{
    bool removed = false;
    auto& list = system.subSystemList;
    auto before = list.size();
    std::erase_if(list, [](const Engine::PlayerLoopSystem& s) { return s.type == PanelUpdater::StepName; });
    removed = list.size() != before;
    for (auto& s : list)
        removed |= RemoveStep(s);
    return removed;
}

bool HasStep(const Engine::PlayerLoopSystem& system)
{
    for (auto& s : system.subSystemList)
        if (s.type == PanelUpdater::StepName || HasStep(s))
            return true;
    return false;
}
} // namespace

void PanelUpdater::Install()
{
    auto loop = Engine::PlayerLoop::GetCurrentPlayerLoop();
    if (HasStep(loop))
        return;
    for (auto& phase : loop.subSystemList)
        if (phase.type == Engine::PlayerLoop::PostLateUpdate)
        {
            Engine::PlayerLoopSystem step;
            step.type = StepName;
            step.updateDelegate = Delegate<void()>(&PanelUpdater::UpdateAll);
            // Placed first, so panels update before the other steps of this phase.
            phase.subSystemList.insert(phase.subSystemList.begin(), std::move(step));
            Engine::PlayerLoop::SetPlayerLoop(loop);
            return;
        }
}

void PanelUpdater::Uninstall()
{
    auto loop = Engine::PlayerLoop::GetCurrentPlayerLoop();
    if (RemoveStep(loop))
        Engine::PlayerLoop::SetPlayerLoop(loop);
}

bool PanelUpdater::IsInstalled() { return HasStep(Engine::PlayerLoop::GetCurrentPlayerLoop()); }

void PanelUpdater::UpdateAll()
{
    // A copy: an update may create or destroy panels.
    auto panels = Panels();
    // Looking each panel up in the live list skips those unregistered during the pass; newly
    // registered ones wait for the next pass.
    for (auto* p : panels)
        if (std::find(Panels().begin(), Panels().end(), p) != Panels().end())
            p->Update();
}

// A panel already listed is not added again, so it gets one update per pass.
void PanelUpdater::Register(Panel& panel)
{
    if (std::find(Panels().begin(), Panels().end(), &panel) == Panels().end())
        Panels().push_back(&panel);
}

void PanelUpdater::Unregister(Panel& panel) { std::erase(Panels(), &panel); }

} // namespace Zenvar::UIElements
