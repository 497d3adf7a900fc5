/*
 * Keeps the flow value in a thread-local slot; a Scope moves the old value out and must end on the
 * thread that began it.
 */
#include "platform/tasks/ExecutionFlow.h"

namespace Zenvar
{

namespace
{
thread_local std::shared_ptr<void> t_flow;
}

const std::shared_ptr<void>& ExecutionFlow::Current() noexcept { return t_flow; }

void ExecutionFlow::Set(std::shared_ptr<void> value) noexcept { t_flow = std::move(value); }

ExecutionFlow::Scope::Scope(std::shared_ptr<void> value) : _saved(std::move(t_flow)) { t_flow = std::move(value); }

ExecutionFlow::Scope::~Scope() { t_flow = std::move(_saved); }

} // namespace Zenvar
