#pragma once

#include "platform/base/Delegate.h"

#include <string>
#include <vector>

namespace Zenvar::Engine
{

// One step of the frame loop: a named phase or sub-step with its callback and its own sub-steps.
struct PlayerLoopSystem
{
    std::string type;
    Delegate<void()> updateDelegate;
    std::vector<PlayerLoopSystem> subSystemList;
};

// The frame loop as a tree: top-level phases in order, each with its sub-steps.
class PlayerLoop
{
public:
    static PlayerLoopSystem GetDefaultPlayerLoop();
    static PlayerLoopSystem GetCurrentPlayerLoop();
    static void SetPlayerLoop(const PlayerLoopSystem& loop);

    // Names of the top-level phases and of the engine's own sub-steps.
    static constexpr const char* TimeUpdate = "TimeUpdate";
    static constexpr const char* Initialization = "Initialization";
    static constexpr const char* EarlyUpdate = "EarlyUpdate";
    static constexpr const char* FixedUpdate = "FixedUpdate";
    static constexpr const char* PreUpdate = "PreUpdate";
    static constexpr const char* Update = "Update";
    static constexpr const char* PreLateUpdate = "PreLateUpdate";
    static constexpr const char* PostLateUpdate = "PostLateUpdate";

    static constexpr const char* ScriptRunBehaviourUpdate = "ScriptRunBehaviourUpdate";
    static constexpr const char* ScriptRunDelayedDynamicFrameRate = "ScriptRunDelayedDynamicFrameRate";
    static constexpr const char* ScriptRunDelayedTasks = "ScriptRunDelayedTasks";
    static constexpr const char* ScriptRunBehaviourFixedUpdate = "ScriptRunBehaviourFixedUpdate";
    static constexpr const char* ScriptRunBehaviourLateUpdate = "ScriptRunBehaviourLateUpdate";
    static constexpr const char* FinishFrameRendering = "FinishFrameRendering";
    static constexpr const char* PhysicsFixedUpdate = "PhysicsFixedUpdate";
    static constexpr const char* DestroyPendingObjects = "DestroyPendingObjects";
    static constexpr const char* ScriptRunEndOfFrame = "ScriptRunEndOfFrame";
};

} // namespace Zenvar::Engine
