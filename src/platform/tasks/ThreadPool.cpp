/*
 * Runs callbacks on a fixed set of worker threads that share one locked queue. Post queues the
 * work as is, while Run wraps it so that the caller's flow value is current during the call. The
 * pool is made by the first Post, Run or ThreadCount and joined when statics are destroyed.
 */
#include "platform/tasks/ThreadPool.h"

#include "platform/tasks/ExecutionFlow.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Zenvar
{

namespace
{

thread_local bool t_isPoolThread = false;

class Pool
{
public:
    Pool()
    {
        // hardware_concurrency may return 0 when it cannot tell, so 0 or 2 gives 4 threads, and 16
        // gives 16.
        int count = std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
        _threads.reserve(count);
        for (int i = 0; i < count; ++i)
            _threads.emplace_back([this] { Loop(); });
    }

    ~Pool()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        for (auto& t : _threads)
            t.join();
    }

    void Post(std::function<void()> work)
    {
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(std::move(work));
        }
        _wake.notify_one();
    }

    int Count() const { return static_cast<int>(_threads.size()); }

private:
    void Loop()
    {
        t_isPoolThread = true;
        for (;;)
        {
            std::function<void()> work;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
                // Woken with an empty queue means stopping; work still queued at shutdown is run
                // before the threads leave.
                if (_queue.empty())
                    return;
                work = std::move(_queue.front());
                _queue.pop_front();
            }
            // Cleared before and after the call, so a value left set by one callback does not
            // reach the next.
            ExecutionFlow::Set(nullptr);
            // A pool callback has nobody to report to; the runtime's own work catches its failures.
            try
            {
                work();
            }
            catch (...)
            {
            }
            ExecutionFlow::Set(nullptr);
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

Pool& Instance()
{
    static Pool pool;
    return pool;
}

} // namespace

void ThreadPool::Post(std::function<void()> work) { Instance().Post(std::move(work)); }

void ThreadPool::Run(std::function<void()> work)
{
    // The flow is read here, on the caller's thread; inside the lambda it would be the worker's,
    // which Loop has cleared.
    Instance().Post([flow = ExecutionFlow::Current(), work = std::move(work)] {
        ExecutionFlow::Scope scope(flow);
        work();
    });
}

bool ThreadPool::IsPoolThread() noexcept { return t_isPoolThread; }

int ThreadPool::ThreadCount() { return Instance().Count(); }

} // namespace Zenvar
