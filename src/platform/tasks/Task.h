#pragma once

#include "platform/base/Exceptions.h"
#include "platform/tasks/ExecutionFlow.h"
#include "platform/tasks/SynchronizationContext.h"

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zenvar
{

enum class TaskStatus
{
    Running,
    RanToCompletion,
    Faulted,
    Canceled,
};

template <class T = void> class Task;
template <class T = void> class TaskCompletionSource;

namespace Detail
{

// One awaiter of a task: a coroutine to resume where it awaited, or a callback run
// on the completing thread (used by the combinators).
struct Continuation
{
    std::coroutine_handle<> handle;
    SynchronizationContext* context = nullptr;
    std::function<void()> callback;
};

// Resumes a continuation on the thread it awaited from: back through its
// synchronisation context when it had one (inline when the completing thread is
// already on it), on a pool thread otherwise (inline when already on one).
// With `forceAsync` a coroutine is never resumed on the completing thread's stack,
// so a completer that holds a lock cannot re-enter its awaiter.
void RunContinuation(Continuation& continuation, bool forceAsync = false);

// The shared state of a task: any number of awaiters, completion exactly once.
class TaskStateBase
{
public:
    virtual ~TaskStateBase() = default;

    TaskStatus Status() const noexcept { return _status.load(std::memory_order_acquire); }
    bool IsCompleted() const noexcept { return Status() != TaskStatus::Running; }
    std::exception_ptr Exception() const
    {
        std::lock_guard lock(_mutex);
        return _exception;
    }

    // Returns false when the task has already completed (the continuation is then not kept).
    bool AddContinuation(Continuation continuation);

    // Blocks the calling thread until the task completes.
    void Wait() const;

    // Throws the failure of a faulted or cancelled task.
    void ThrowIfFailed() const;

    // Complete with a failure or cancellation; false when already completed.
    bool TryFail(std::exception_ptr exception, bool canceled);

    void SetRunContinuationsAsynchronously() noexcept { _runAsync = true; }

protected:
    // Stores the outcome and wakes every awaiter. `store` runs under the lock.
    template <class Store> bool TryComplete(TaskStatus status, std::exception_ptr exception, Store&& store)
    {
        std::vector<Continuation> continuations;
        {
            std::lock_guard lock(_mutex);
            if (_status.load(std::memory_order_relaxed) != TaskStatus::Running)
                return false;
            store();
            _exception = std::move(exception);
            continuations.swap(_continuations);
            _status.store(status, std::memory_order_release);
        }
        _completed.notify_all();
        for (auto& c : continuations)
            RunContinuation(c, _runAsync);
        return true;
    }

    mutable std::mutex _mutex;
    mutable std::condition_variable _completed;
    std::atomic<TaskStatus> _status{TaskStatus::Running};
    std::exception_ptr _exception;
    std::vector<Continuation> _continuations;
    bool _runAsync = false;
};

template <class T> class TaskState final : public TaskStateBase
{
public:
    bool TrySetResult(T value)
    {
        return TryComplete(TaskStatus::RanToCompletion, nullptr, [&] { _value.emplace(std::move(value)); });
    }

    T Result() const
    {
        ThrowIfFailed();
        std::lock_guard lock(_mutex);
        return *_value;
    }

private:
    std::optional<T> _value;
};

template <> class TaskState<void> final : public TaskStateBase
{
public:
    bool TrySetResult()
    {
        return TryComplete(TaskStatus::RanToCompletion, nullptr, [] {});
    }
    void Result() const { ThrowIfFailed(); }
};

// The state a Task<void> refers to: any task's state, seen without its value.
template <class T> using StateOf = std::conditional_t<std::is_void_v<T>, TaskStateBase, TaskState<T>>;

template <class T> struct TaskAwaiter
{
    std::shared_ptr<StateOf<T>> state;

    bool await_ready() const noexcept { return state->IsCompleted(); }
    bool await_suspend(std::coroutine_handle<> h)
    {
        return state->AddContinuation(Continuation{h, SynchronizationContext::Current(), {}});
    }
    T await_resume() const
    {
        if constexpr (std::is_void_v<T>)
            state->ThrowIfFailed();
        else
            return state->Result();
    }
};

// The awaiter of anything awaitable: gets it from operator co_await or takes it as is.
template <class A> decltype(auto) GetAwaiter(A&& a)
{
    if constexpr (requires { std::forward<A>(a).operator co_await(); })
        return std::forward<A>(a).operator co_await();
    else if constexpr (requires { operator co_await(std::forward<A>(a)); })
        return operator co_await(std::forward<A>(a));
    else
        return std::forward<A>(a);
}

// Marker awaited inside a coroutine to make a value current for the rest of it.
struct EnterFlow
{
    std::shared_ptr<void> value;
};

template <class T> struct FinalAwaiter;

class TaskPromiseBase
{
public:
    TaskPromiseBase() : _flow(ExecutionFlow::Current()), _resumerFlow(_flow) {}

    std::suspend_never initial_suspend() noexcept { return {}; }

    // Wraps every awaiter so that the flow-local value is put back at each resumption
    // and the resumer's value restored at each suspension.
    template <class Inner> struct FlowAwaiter
    {
        Inner inner;
        TaskPromiseBase* promise;
        bool suspended = false;

        bool await_ready() { return inner.await_ready(); }

        template <class H> auto await_suspend(H h)
        {
            using R = decltype(inner.await_suspend(h));
            ExecutionFlow::Set(promise->_resumerFlow);
            suspended = true;
            if constexpr (std::is_same_v<R, bool>)
            {
                bool r = inner.await_suspend(h);
                // Only when not suspended is this frame still ours to touch.
                if (!r)
                    suspended = false;
                return r;
            }
            else
            {
                return inner.await_suspend(h);
            }
        }

        decltype(auto) await_resume()
        {
            if (suspended)
                promise->_resumerFlow = ExecutionFlow::Current();
            ExecutionFlow::Set(promise->_flow);
            return inner.await_resume();
        }
    };

    struct EnterFlowAwaiter
    {
        TaskPromiseBase* promise;
        std::shared_ptr<void> value;
        bool await_ready() const noexcept { return true; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume()
        {
            promise->_flow = value;
            ExecutionFlow::Set(std::move(value));
        }
    };

    EnterFlowAwaiter await_transform(EnterFlow enter) { return {this, std::move(enter.value)}; }

    template <class A> auto await_transform(A&& a)
    {
        using Aw = decltype(GetAwaiter(std::forward<A>(a)));
        using Stored = std::conditional_t<std::is_lvalue_reference_v<Aw>, Aw, std::remove_reference_t<Aw>>;
        return FlowAwaiter<Stored>{GetAwaiter(std::forward<A>(a)), this};
    }

protected:
    template <class> friend struct FinalAwaiter;
    std::shared_ptr<void> _flow;
    std::shared_ptr<void> _resumerFlow;
};

template <class T> class TaskPromise;

template <class T> struct FinalAwaiter
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<TaskPromise<T>> h) noexcept
    {
        auto& promise = h.promise();
        auto state = std::move(promise._state);
        auto resumer = std::move(promise._resumerFlow);
        auto exception = std::move(promise._exception);
        bool canceled = promise._canceled;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        if constexpr (!std::is_void_v<T>)
            value = std::move(promise._value);
        // The frame goes first; only the shared state outlives it.
        h.destroy();
        ExecutionFlow::Set(std::move(resumer));
        if (exception)
            state->TryFail(std::move(exception), canceled);
        else if constexpr (std::is_void_v<T>)
            state->TrySetResult();
        else
            state->TrySetResult(std::move(*value));
    }
    void await_resume() const noexcept {}
};

template <class T> class TaskPromiseCommon : public TaskPromiseBase
{
public:
    Task<T> get_return_object();
    FinalAwaiter<T> final_suspend() noexcept { return {}; }

    void unhandled_exception()
    {
        _exception = std::current_exception();
        try
        {
            throw;
        }
        catch (const OperationCanceledException&)
        {
            _canceled = true;
        }
        catch (...)
        {
        }
    }

protected:
    friend struct FinalAwaiter<T>;
    std::shared_ptr<TaskState<T>> _state = std::make_shared<TaskState<T>>();
    std::exception_ptr _exception;
    bool _canceled = false;
};

template <class T> class TaskPromise final : public TaskPromiseCommon<T>
{
public:
    template <class U> void return_value(U&& value) { _value.emplace(std::forward<U>(value)); }

private:
    friend struct FinalAwaiter<T>;
    std::optional<T> _value;
};

template <> class TaskPromise<void> final : public TaskPromiseCommon<void>
{
public:
    void return_void() noexcept {}
};

} // namespace Detail

// A task that starts at once and can be awaited by any number of awaiters.
//
// g++ 12 miscompiles two things inside coroutines, so this code base avoids both:
// temporaries of non-trivial types inside a co_await expression (a braced list, a
// temporary string or record passed to the awaited call: build a named local first),
// and, to be safe, throwing from inside a catch handler (note it, throw after). Awaiting
// resumes the awaiter on the thread it awaited from (see Detail::RunContinuation).
// A coroutine is never destroyed while suspended: cancellation is cooperative.
template <class T> class Task
{
public:
    using promise_type = Detail::TaskPromise<T>;
    using State = Detail::StateOf<T>;

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : _state(std::move(state)) {}

    // Any task can be seen as a Task<void>: same state, no value.
    template <class U, class = std::enable_if_t<std::is_void_v<T> && !std::is_void_v<U>>>
    Task(const Task<U>& other) : _state(other.StateHandle())
    {
    }

    bool IsValid() const noexcept { return static_cast<bool>(_state); }
    TaskStatus Status() const { return _state->Status(); }
    bool IsCompleted() const { return _state->IsCompleted(); }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    std::exception_ptr Exception() const { return _state->Exception(); }

    // Blocks until completion.
    void Wait() const { _state->Wait(); }

    // Blocks until completion, then returns the value or throws the failure.
    decltype(auto) Result() const
    {
        _state->Wait();
        if constexpr (std::is_void_v<T>)
            _state->ThrowIfFailed();
        else
            return _state->Result();
    }

    Detail::TaskAwaiter<T> operator co_await() const noexcept { return {_state}; }

    const std::shared_ptr<State>& StateHandle() const noexcept { return _state; }

    bool operator==(const Task& other) const noexcept { return _state == other._state; }

private:
    std::shared_ptr<State> _state;
};

template <class T> class TaskCompletionSource
{
public:
    // A source is a handle: copies complete the same task.
    explicit TaskCompletionSource(bool runContinuationsAsynchronously = false)
        : _state(std::make_shared<Detail::TaskState<T>>())
    {
        if (runContinuationsAsynchronously)
            _state->SetRunContinuationsAsynchronously();
    }

    Task<T> GetTask() const { return Task<T>(_state); }

    template <class... U> bool TrySetResult(U&&... value) const
    {
        return _state->TrySetResult(std::forward<U>(value)...);
    }
    bool TrySetException(std::exception_ptr e) const { return _state->TryFail(std::move(e), false); }
    bool TrySetCanceled(std::exception_ptr e = nullptr) const
    {
        if (!e)
            e = std::make_exception_ptr(TaskCanceledException());
        return _state->TryFail(std::move(e), true);
    }

    template <class... U> void SetResult(U&&... value) const
    {
        if (!TrySetResult(std::forward<U>(value)...))
            throw InvalidOperationException("An attempt was made to transition a task to a final state when it had "
                                            "already completed.");
    }

private:
    std::shared_ptr<Detail::TaskState<T>> _state;
};

namespace Detail
{
template <class T> Task<T> TaskPromiseCommon<T>::get_return_object()
{
    if constexpr (std::is_void_v<T>)
        return Task<T>(std::static_pointer_cast<TaskStateBase>(_state));
    else
        return Task<T>(_state);
}
} // namespace Detail

// Awaited inside a coroutine: makes `value` the flow-local value for the rest of it.
inline Detail::EnterFlow EnterFlow(std::shared_ptr<void> value) { return {std::move(value)}; }

} // namespace Zenvar
