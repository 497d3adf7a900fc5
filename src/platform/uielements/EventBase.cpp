/*
 * Numbers event types from 1 upwards and supplies the start-up clock for event timestamps.
 */
#include "platform/uielements/EventBase.h"

#include "platform/engine/Time.h"

namespace Zenvar::UIElements
{

int64_t EventBase::NextTypeId()
{
    static int64_t next = 0;
    return ++next;
}

double EventBase::Now() { return Engine::Time::RealtimeSinceStartup(); }

} // namespace Zenvar::UIElements
