#pragma once

#include "platform/uielements/EventBase.h"

#include <string>
#include <vector>

namespace Zenvar::UIElements
{

// A style transition of one or more properties: created, started (after its delay),
// finished, cancelled. Sent to the element only.
template <class T> class TransitionEventBase : public PooledEvent<T>
{
public:
    std::vector<std::string> stylePropertyNames;
    double elapsedTime = 0;
    void Reset()
    {
        stylePropertyNames.clear();
        elapsedTime = 0;
    }

protected:
    TransitionEventBase() : PooledEvent<T>(false, false) {}
};

class TransitionRunEvent final : public TransitionEventBase<TransitionRunEvent>
{
};
class TransitionStartEvent final : public TransitionEventBase<TransitionStartEvent>
{
};
class TransitionEndEvent final : public TransitionEventBase<TransitionEndEvent>
{
};
class TransitionCancelEvent final : public TransitionEventBase<TransitionCancelEvent>
{
};

} // namespace Zenvar::UIElements
