#pragma once

#include "core/GestureState.h"
#include "core/GestureUpdatePhase.h"
#include "core/IModule.h"
#include "core/Module.h"
#include "core/TouchManager.h"

#include <vector>

namespace Zenvar
{

namespace UIElements
{
class VisualElement;
}

class GestureRecognizer;

// Drives the tracked gesture recognizers with the touch manager's updates, in the
// order in which they saw the pointer-down, and keeps the touches captured by the
// recognizer that has the best claim. Loads after the touch manager.
class GestureManager final : public Module<GestureManager>, public IModule
{
public:
    GestureManager();
    ~GestureManager() override;

    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    // On a pointer-down on the recognizer's element.
    void Track(GestureRecognizer& recognizer);
    // The recognizer is going away or leaves its element: it is dropped without a step.
    void Forget(GestureRecognizer& recognizer);

    int TrackedCount() const { return static_cast<int>(_tracked.size()); }

private:
    void OnTouchesUpdated(Touch* primary, TouchManager::TouchSegment touches);
    GestureState Step(GestureRecognizer& recognizer, GestureUpdatePhase phase);
    void Untrack(GestureRecognizer* keep);
    void CaptureTouches(UIElements::VisualElement* element, bool force);
    void ReleaseTouches(UIElements::VisualElement* element);
    TouchManager* Touches() const;

    std::vector<GestureRecognizer*> _tracked;
    TouchManager::TouchesUpdatedHandler _onTouchesUpdated;
    TouchManager* _touchManager = nullptr;
};

} // namespace Zenvar
