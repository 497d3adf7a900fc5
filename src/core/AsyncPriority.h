#pragma once

namespace Zenvar
{

// Queued work of a lower value is served first.
enum class AsyncPriority : int
{
    High = 0,
    Default = 1,
    Low = 2,
};

struct AsyncPriorityExtensions
{
    static constexpr int AsyncPriorityCount = 3;
};

} // namespace Zenvar
