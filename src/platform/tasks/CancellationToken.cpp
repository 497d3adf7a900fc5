/*
 * Keeps callbacks in a state shared by source, tokens and registrations, and runs them when the
 * source is cancelled. Register, Cancel and both Dispose methods change the list under one mutex,
 * but callbacks run and are destroyed outside it, so they may use the token themselves.
 */
#include "platform/tasks/CancellationToken.h"

#include <algorithm>
#include <exception>

namespace Zenvar
{

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept
{
    if (this != &other)
    {
        // Gives up the callback held so far before taking over the other one.
        Dispose();
        _state = std::move(other._state);
        _id = other._id;
        other._state.reset();
        other._id = 0;
    }
    return *this;
}

void CancellationRegistration::Dispose() noexcept
{
    if (auto state = _state.lock())
    {
        std::function<void()> removed;
        {
            std::lock_guard lock(state->mutex);
            auto& cbs = state->callbacks;
            auto it = std::find_if(cbs.begin(), cbs.end(), [this](const auto& e) { return e.first == _id; });
            // Once Cancel has taken the list the id is no longer found: Dispose then neither stops
            // the callback nor waits for it.
            if (it != cbs.end())
            {
                removed = std::move(it->second);
                cbs.erase(it);
            }
        }
        // The callback (and what it captured) is released outside the lock.
    }
    _state.reset();
    _id = 0;
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const
{
    if (!_state)
        return {};
    {
        std::unique_lock lock(_state->mutex);
        // Cancel sets the flag and takes the list under this same mutex, so a callback is either
        // in that list or run below, not both and not neither.
        if (!_state->cancelled.load(std::memory_order_relaxed))
        {
            uint64_t id = _state->nextId++;
            _state->callbacks.emplace_back(id, std::move(callback));
            return CancellationRegistration(_state, id);
        }
    }
    callback();
    return {};
}

void CancellationTokenSource::Cancel()
{
    std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
    {
        std::lock_guard lock(_state->mutex);
        if (_state->cancelled.load(std::memory_order_relaxed))
            return;
        _state->cancelled.store(true, std::memory_order_release);
        callbacks.swap(_state->callbacks);
    }
    // A throwing callback does not keep the others from running; the first exception is rethrown
    // at the end and later ones are dropped.
    std::exception_ptr first;
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it)
    {
        try
        {
            it->second();
        }
        catch (...)
        {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void CancellationTokenSource::Dispose()
{
    // Declared outside the lock's scope so that whatever the callbacks captured is destroyed after
    // unlocking.
    std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
    {
        std::lock_guard lock(_state->mutex);
        callbacks.swap(_state->callbacks);
    }
}

} // namespace Zenvar
