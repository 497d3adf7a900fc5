#pragma once

#include <functional>

namespace Zenvar
{

// The process's pool of worker threads. Work posted here runs on a pool thread;
// pool threads have no synchronisation context.
class ThreadPool
{
public:
    // Runs the callback on a pool thread, as is (no flow captured).
    static void Post(std::function<void()> work);

    // Runs the callback on a pool thread with the caller's flow-local value current.
    static void Run(std::function<void()> work);

    static bool IsPoolThread() noexcept;

    static int ThreadCount();
};

} // namespace Zenvar
