#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace Zenvar::Engine
{

// What a routine can wait on besides the next frame: it is resumed once per frame
// after KeepWaiting() turns false.
class CustomYieldInstruction
{
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool KeepWaiting() const = 0;
};

// Holds a routine back for a span of scaled frame time. A span of 0 still resumes it in
// the next frame, never at once.
class WaitForSeconds : public CustomYieldInstruction
{
public:
    explicit WaitForSeconds(float seconds);
    bool KeepWaiting() const override;

private:
    double _until;
};

// The same on unscaled time.
class WaitForSecondsRealtime : public CustomYieldInstruction
{
public:
    explicit WaitForSecondsRealtime(float seconds);
    bool KeepWaiting() const override;

private:
    double _until;
};

// Resumes the routine at the end of the current frame, after rendering.
class WaitForEndOfFrame : public CustomYieldInstruction
{
public:
    bool KeepWaiting() const override { return true; }
};

// Holds a routine back while (or until) a condition holds.
class WaitWhile : public CustomYieldInstruction
{
public:
    explicit WaitWhile(std::function<bool()> condition) : _condition(std::move(condition)) {}
    bool KeepWaiting() const override { return _condition(); }

private:
    std::function<bool()> _condition;
};

class WaitUntil : public CustomYieldInstruction
{
public:
    explicit WaitUntil(std::function<bool()> condition) : _condition(std::move(condition)) {}
    bool KeepWaiting() const override { return !_condition(); }

private:
    std::function<bool()> _condition;
};

// A routine resumed once per frame by the engine: `co_yield nullptr` waits for the
// next frame; `co_yield instruction` waits until the instruction stops waiting.
class Routine
{
public:
    struct promise_type
    {
        const CustomYieldInstruction* waitingOn = nullptr;
        std::exception_ptr exception;

        Routine get_return_object()
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            waitingOn = nullptr;
            return {};
        }
        std::suspend_always yield_value(const CustomYieldInstruction& instruction) noexcept
        {
            waitingOn = &instruction;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Runs the routine until its next yield; false once it has finished.
    bool MoveNext();
    bool IsDone() const { return !_handle || _handle.done(); }
    // Whether the instruction it waits on still holds it back.
    bool IsWaiting() const;
    // What it waits on, or null while it waits for the next frame.
    const CustomYieldInstruction* WaitingOn() const;

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : _handle(h) {}
    std::coroutine_handle<promise_type> _handle;
};

} // namespace Zenvar::Engine
