/*
 * Both methods fetch the engine's current loop, edit its phases locally and hand the whole loop
 * back through SetPlayerLoop, without which the edit would have no effect.
 */
#include "core/PlayerLoopUtility.h"

#include "platform/engine/PlayerLoop.h"

namespace Zenvar
{

void PlayerLoopUtility::Add(const std::string& group, const std::string& type, const Delegate<void()>& update)
{
    auto loop = Engine::PlayerLoop::GetCurrentPlayerLoop();
    for (auto& phase : loop.subSystemList)
    {
        if (phase.type == group)
        {
            phase.subSystemList.push_back(Engine::PlayerLoopSystem{type, update, {}});
            break;
        }
    }
    Engine::PlayerLoop::SetPlayerLoop(loop);
}

void PlayerLoopUtility::Remove(const Delegate<void()>& update)
{
    auto loop = Engine::PlayerLoop::GetCurrentPlayerLoop();
    for (auto& phase : loop.subSystemList)
    {
        for (auto it = phase.subSystemList.begin(); it != phase.subSystemList.end(); ++it)
        {
            // Only sub-steps directly under a phase are compared. Erasing invalidates the
            // iterator, so the method returns at once.
            if (it->updateDelegate == update)
            {
                phase.subSystemList.erase(it);
                Engine::PlayerLoop::SetPlayerLoop(loop);
                return;
            }
        }
    }
}

} // namespace Zenvar
