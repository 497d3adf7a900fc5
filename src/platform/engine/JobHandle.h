#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <span>

namespace Zenvar::Engine
{

// A parallel loop scheduled on the thread pool. Complete() waits for it, running
// batches itself meanwhile so that a wait never depends on a free pool thread.
class JobHandle
{
public:
    struct State;

    JobHandle() = default;
    explicit JobHandle(std::shared_ptr<State> state) : _state(std::move(state)) {}

    bool IsCompleted() const;
    // Waits; rethrows the first failure of the loop body.
    void Complete();

private:
    std::shared_ptr<State> _state;
};

// Runs `body(index)` for 0..length-1 in batches of `batchSize` indices on the pool.
class ParallelFor
{
public:
    static JobHandle Schedule(int length, int batchSize, std::function<void(int)> body);

    // The loop over a raw buffer: body(index, element).
    template <class T>
    static JobHandle Schedule(std::span<T> buffer, int batchSize, std::function<void(int, T&)> body)
    {
        return Schedule(static_cast<int>(buffer.size()), batchSize,
                        [buffer, body = std::move(body)](int i) { body(i, buffer[static_cast<size_t>(i)]); });
    }

    // Schedules and waits.
    static void Run(int length, int batchSize, std::function<void(int)> body)
    {
        Schedule(length, batchSize, std::move(body)).Complete();
    }
};

} // namespace Zenvar::Engine
