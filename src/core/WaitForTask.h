#pragma once

#include "platform/engine/Routine.h"
#include "platform/tasks/Task.h"

#include <exception>
#include <memory>

namespace Zenvar
{

// Lets a routine resumed each frame wait for a task: it keeps waiting until the task
// has completed, then tells whether it succeeded.
class WaitForTask : public Engine::CustomYieldInstruction
{
public:
    explicit WaitForTask(Task<> task);

    bool KeepWaiting() const override;
    bool IsSuccessful() const;
    std::exception_ptr Exception() const;
    const Task<>& GetTask() const { return _task; }

private:
    struct Outcome;
    Task<> _task;
    std::shared_ptr<Outcome> _outcome;
    Task<> _exceptionTask;
};

template <class T> class WaitForTaskOf : public WaitForTask
{
public:
    explicit WaitForTaskOf(Task<T> task) : WaitForTask(Task<>(task)), _typed(std::move(task)) {}
    // The task's value; a failed task raises its failure here.
    T Result() const { return _typed.Result(); }

private:
    Task<T> _typed;
};

// Lets a routine wait until its owner sets IsDone.
class WaitForDone : public Engine::CustomYieldInstruction
{
public:
    bool KeepWaiting() const override { return !_isDone; }
    bool IsDone() const { return _isDone; }
    void SetIsDone(bool done) { _isDone = done; }

private:
    bool _isDone = false;
};

} // namespace Zenvar
