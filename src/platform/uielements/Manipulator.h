#pragma once

namespace Zenvar::UIElements
{

class VisualElement;

// A behaviour attached to one element: it registers its callbacks on its target when
// attached and removes them when detached or moved to another target.
class Manipulator
{
public:
    virtual ~Manipulator() = default;

    VisualElement* Target() const { return _target; }
    void SetTarget(VisualElement* target)
    {
        if (_target == target)
            return;
        if (_target)
            UnregisterCallbacksFromTarget();
        _target = target;
        if (_target)
            RegisterCallbacksOnTarget();
    }

protected:
    virtual void RegisterCallbacksOnTarget() = 0;
    virtual void UnregisterCallbacksFromTarget() = 0;

private:
    friend class CallbackEventHandler;
    // The target is going away: forget it without touching it.
    void Orphan() { _target = nullptr; }
    VisualElement* _target = nullptr;
};

} // namespace Zenvar::UIElements
