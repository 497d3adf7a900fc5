#pragma once

#include <memory>

namespace Zenvar
{

// The one flow-local slot of the task machinery. A coroutine of ours captures the
// value current when it starts and puts it back every time it resumes, on whatever
// thread that is; when it suspends, the thread gets back the value its resumer had.
// So a value set inside an asynchronous function never leaks to its caller.
class ExecutionFlow
{
public:
    static const std::shared_ptr<void>& Current() noexcept;
    static void Set(std::shared_ptr<void> value) noexcept;

    // Sets a value for the scope of a synchronous call and restores the old one.
    class Scope
    {
    public:
        explicit Scope(std::shared_ptr<void> value);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<void> _saved;
    };
};

} // namespace Zenvar
