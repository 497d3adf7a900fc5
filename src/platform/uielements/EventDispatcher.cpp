#include "platform/uielements/EventDispatcher.h"

#include "platform/uielements/VisualElement.h"

#include <memory>
#include <vector>

namespace Zenvar::UIElements
{

namespace
{

struct PathNode
{
    VisualElement* element;
    std::shared_ptr<VisualElement> keepAlive;
    bool enabled;
};

// One path buffer per nesting level, reused, so that a dispatch allocates nothing
// once the buffers have grown. Each buffer has its own allocation: a nested dispatch
// that adds a level must not move the buffers of the levels in progress.
std::vector<std::unique_ptr<std::vector<PathNode>>>& Paths()
{
    static std::vector<std::unique_ptr<std::vector<PathNode>>> paths;
    return paths;
}

int s_depth = 0;

struct DepthScope
{
    DepthScope() { ++s_depth; }
    ~DepthScope() { --s_depth; }
};

} // namespace

int EventDispatcher::Depth() { return s_depth; }

void EventDispatcher::Dispatch(EventBase& e, VisualElement* target)
{
    if (!target)
        return;
    DepthScope scope;
    auto& paths = Paths();
    while (paths.size() < static_cast<size_t>(s_depth))
        paths.push_back(std::make_unique<std::vector<PathNode>>());
    auto& path = *paths[static_cast<size_t>(s_depth - 1)];
    path.clear();
    for (VisualElement* el = target; el; el = el->Parent())
        path.push_back(PathNode{el, el->weak_from_this().lock(), true});
    // Root first; enabled in hierarchy computed on the way down.
    bool enabled = true;
    for (size_t i = path.size(); i-- > 0;)
    {
        enabled = enabled && path[i].element->EnabledSelf();
        path[i].enabled = enabled;
    }
    const bool skipDisabled = e.IgnoresDisabled();

    e.SetTarget(target);
    e.MarkDispatched();

    if (e.TricklesDown())
    {
        for (size_t i = path.size(); i-- > 1;)
        {
            auto& node = path[i];
            if (!node.element->HasTrickleDownHandlers() || (skipDisabled && !node.enabled))
                continue;
            e.SetCurrentTarget(node.element);
            e.SetPhase(PropagationPhase::TrickleDown);
            node.element->InvokeCallbacks(e, PropagationPhase::TrickleDown);
            if (e.IsPropagationStopped())
                break;
        }
    }

    if (!e.IsPropagationStopped() && !(skipDisabled && !path[0].enabled))
    {
        e.SetCurrentTarget(target);
        e.SetPhase(PropagationPhase::AtTarget);
        target->InvokeCallbacks(e, PropagationPhase::AtTarget);
    }

    if (e.Bubbles() && !e.IsPropagationStopped())
    {
        for (size_t i = 1; i < path.size(); ++i)
        {
            auto& node = path[i];
            if (!node.element->HasBubbleUpHandlers() || (skipDisabled && !node.enabled))
                continue;
            e.SetCurrentTarget(node.element);
            e.SetPhase(PropagationPhase::BubbleUp);
            node.element->InvokeCallbacks(e, PropagationPhase::BubbleUp);
            if (e.IsPropagationStopped())
                break;
        }
    }

    if (!e.IsDefaultPrevented() && !(skipDisabled && !path[0].enabled))
    {
        e.SetCurrentTarget(target);
        e.SetPhase(PropagationPhase::DefaultActionAtTarget);
        target->InvokeDefaultAction(e);
    }
    e.SetCurrentTarget(nullptr);
    e.SetPhase(PropagationPhase::None);
    // Let go of the elements now: a callback may have removed the last owner.
    path.clear();
}

} // namespace Zenvar::UIElements
