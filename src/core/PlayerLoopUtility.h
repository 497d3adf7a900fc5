#pragma once

#include "platform/base/Delegate.h"

#include <string>

namespace Zenvar
{

// Inserts callbacks into the engine's frame loop.
class PlayerLoopUtility
{
public:
    static constexpr const char* Update = "Update";
    static constexpr const char* EarlyUpdate = "EarlyUpdate";
    static constexpr const char* PreLateUpdate = "PreLateUpdate";
    static constexpr const char* PostLateUpdate = "PostLateUpdate";

    // Appends a sub-step tagged `type` after the existing sub-steps of the first
    // top-level phase named `group`; the loop is written back unchanged when none matches.
    static void Add(const std::string& group, const std::string& type, const Delegate<void()>& update);
    // Removes the first sub-step whose callback equals `update`.
    static void Remove(const Delegate<void()>& update);
};

} // namespace Zenvar
