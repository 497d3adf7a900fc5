#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Zenvar
{

namespace Detail
{
struct CancellationState
{
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    uint64_t nextId = 1;
    std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
};
} // namespace Detail

// Removes its callback from the token when disposed or destroyed.
class CancellationRegistration
{
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<Detail::CancellationState> state, uint64_t id)
        : _state(std::move(state)), _id(id)
    {
    }
    CancellationRegistration(CancellationRegistration&& other) noexcept { *this = std::move(other); }
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Dispose(); }

    void Dispose() noexcept;

private:
    std::weak_ptr<Detail::CancellationState> _state;
    uint64_t _id = 0;
};

class CancellationToken
{
public:
    // The token that is never cancelled.
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const noexcept
    {
        return _state && _state->cancelled.load(std::memory_order_acquire);
    }
    bool CanBeCanceled() const noexcept { return static_cast<bool>(_state); }

    // How many callbacks wait on the token (diagnostics: finished waits leave none behind).
    size_t RegisteredCallbackCount() const
    {
        if (!_state)
            return 0;
        std::lock_guard lock(_state->mutex);
        return _state->callbacks.size();
    }

    // Runs the callback when the token is cancelled, on the cancelling thread; at once,
    // on the calling thread, when it already is.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

    bool operator==(const CancellationToken& other) const { return _state == other._state; }

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<Detail::CancellationState> state) : _state(std::move(state)) {}
    std::shared_ptr<Detail::CancellationState> _state;
};

class CancellationTokenSource
{
public:
    CancellationTokenSource() : _state(std::make_shared<Detail::CancellationState>()) {}

    CancellationToken Token() const { return CancellationToken(_state); }
    bool IsCancellationRequested() const noexcept { return _state->cancelled.load(std::memory_order_acquire); }

    // Runs the registered callbacks synchronously on this thread, the last registered first.
    void Cancel();

    // Drops the callbacks that were never run.
    void Dispose();

private:
    std::shared_ptr<Detail::CancellationState> _state;
};

} // namespace Zenvar
