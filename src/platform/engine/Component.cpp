/*
 * Ties a component's switch, destruction and routines to the scene runtime and the frame loop. The
 * component keeps handles to its unfinished routines so that its destructor can stop them along
 * with its own registration.
 */
#include "platform/engine/Component.h"

#include "platform/engine/EngineLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneRuntime.h"

#include <algorithm>

namespace Zenvar::Engine
{

Component::~Component()
{
    SceneRuntime::Unregister(*this);
    for (auto& handle : _routines)
        EngineLoop::StopRoutine(handle);
}

Transform& Component::GetTransform() const
{
    return _gameObject->GetTransform();
}

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    // The switch is stored above even when nothing is woken or disabled here, as on an object that
    // is inactive or a component being destroyed.
    if (!_gameObject || !_gameObject->ActiveInHierarchy() || _destroying)
        return;
    if (enabled)
        SceneRuntime::Wake(*this);
    else
        SceneRuntime::Disable(*this);
}

void Component::Destroy()
{
    Engine::Destroy(this);
}

std::shared_ptr<RoutineHandle> Component::StartRoutine(Routine routine)
{
    if (!_enabledInScene || _destroyPending)
    {
        // Nothing runs on a component that is asleep or going; the routine is dropped unstarted.
        return std::make_shared<RoutineHandle>(Routine{});
    }
    // Finished routines are dropped here, so the list stays as long as what runs.
    std::erase_if(_routines, [](auto& h) { return h->IsDone(); });
    auto handle = EngineLoop::StartRoutine(std::move(routine));
    // The loop has already run the routine to its first yield, so a short one may be finished and
    // needs no tracking.
    if (!handle->IsDone())
        _routines.push_back(handle);
    return handle;
}

void Component::StopRoutine(const std::shared_ptr<RoutineHandle>& handle)
{
    if (!handle)
        return;
    EngineLoop::StopRoutine(handle);
    std::erase(_routines, handle);
}

void Component::StopAllRoutines()
{
    auto routines = std::move(_routines);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    _routines.clear();
    for (auto& handle : routines)
        EngineLoop::StopRoutine(handle);
}

} // namespace Zenvar::Engine
