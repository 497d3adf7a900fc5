#pragma once

#include "platform/uielements/EventBase.h"

namespace Zenvar::UIElements
{

class Panel;

// Sent to each element of a subtree when it joins or leaves a panel.
template <class T> class PanelChangedEventBase : public PooledEvent<T>
{
public:
    Panel* originPanel = nullptr;
    Panel* destinationPanel = nullptr;
    void Reset() { originPanel = destinationPanel = nullptr; }

protected:
    PanelChangedEventBase() : PooledEvent<T>(false, false) {}
};

class AttachToPanelEvent final : public PanelChangedEventBase<AttachToPanelEvent>
{
};
class DetachFromPanelEvent final : public PanelChangedEventBase<DetachFromPanelEvent>
{
};

} // namespace Zenvar::UIElements
