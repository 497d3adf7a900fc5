/*
 * Numbers the states of a session and declares their text form.
 */
#pragma once

#include <cstdint>

namespace Zenvar
{

enum class SessionState : int32_t
{
    Starting = 0,
    Started = 1,
    Stopped = 2,
};

const char* ToString(SessionState state);

} // namespace Zenvar
