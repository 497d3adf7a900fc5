/*
 * Runs the engine's loop for tests on a clock that moves only when told to, and records what the
 * engine logs meanwhile. A step moves the manual clock first and then runs one loop frame, so work
 * in that frame meets the new time. The waiting helpers repeat such steps until a condition holds
 * or a budget runs out. Log lines arrive through a registered handler and are stored under a
 * mutex, which the readers take too.
 */
#include "support/EngineHarness.h"

#include <algorithm>

namespace Zenvar::Testing
{

LogCapture::LogCapture() : _handler(this, &LogCapture::OnLog)
{
    Engine::Debug::SetConsoleOutput(false);
    Engine::Debug::AddHandler(_handler);
}

LogCapture::~LogCapture()
{
    // The handler points at this object, so it is unregistered before the members it writes to are
    // destroyed.
    Engine::Debug::RemoveHandler(_handler);
    Engine::Debug::SetConsoleOutput(true);
}

void LogCapture::OnLog(Engine::LogType type, const std::string& line)
{
    std::lock_guard lock(_mutex);
    _lines.emplace_back(type, line);
}

std::vector<std::pair<Engine::LogType, std::string>> LogCapture::Lines() const
{
    std::lock_guard lock(_mutex);
    return _lines;
}

bool LogCapture::Contains(const std::string& text) const
{
    std::lock_guard lock(_mutex);
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](auto& l) { return l.second.find(text) != std::string::npos; });
}

size_t LogCapture::Count(Engine::LogType type) const
{
    std::lock_guard lock(_mutex);
    return std::count_if(_lines.begin(), _lines.end(), [&](auto& l) { return l.first == type; });
}

void LogCapture::Clear()
{
    std::lock_guard lock(_mutex);
    _lines.clear();
}

// Members are built in declaration order: clock, log capture, runtime. The capture therefore
// outlives the runtime and also gets lines logged while it starts and stops.
EngineHarness::EngineHarness()
    : _clock(std::make_shared<ManualClock>()), _runtime(std::make_unique<Runtime>(Runtime::Options{_clock}))
{
}

EngineHarness::~EngineHarness() = default;

void EngineHarness::Step(int frames, int millisecondsPerFrame)
{
    for (int i = 0; i < frames; ++i)
    {
        _clock->AdvanceMilliseconds(millisecondsPerFrame);
        Engine::EngineLoop::Step();
    }
}

bool EngineHarness::StepUntil(const std::function<bool()>& done, int maxFrames)
{
    constexpr int FrameMilliseconds = 16;
    using RealClock = std::chrono::steady_clock;
    const auto started = RealClock::now();
    auto lastAdvance = started;
    // Paced, the budget is the real time the frames would have covered: frames that
    // only run posted work take no time, so counting them would end the wait early.
    const auto budget = std::chrono::milliseconds(static_cast<long long>(maxFrames) * FrameMilliseconds);
    for (int i = 0; _paced ? RealClock::now() - started < budget : i < maxFrames; ++i)
    {
        if (done())
            return true;
        // With nothing queued, waits up to 20 ms for posted work; a frame then runs either way.
        if (Engine::EngineLoop::MainContext().PendingCount() == 0)
            Engine::EngineLoop::MainContext().WaitForWork(std::chrono::milliseconds(20));
        if (!_paced)
        {
            Step();
            continue;
        }
        // Whole milliseconds of real time since the clock last moved, at most a frame's.
        const auto now = RealClock::now();
        const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastAdvance).count();
        const int advance = static_cast<int>(std::min<long long>(real, FrameMilliseconds));
        // Keeps the unused fraction: after 5.7 ms the clock moves 5 and 0.7 counts next time.
        // After 40 ms it moves 16 and the other 24 are dropped.
        if (advance > 0)
            lastAdvance = real > FrameMilliseconds ? now : lastAdvance + std::chrono::milliseconds(advance);
        Step(1, advance);
    }
    // The last frame may have met the condition after the loop's last check.
    return done();
}

bool EngineHarness::RunUntilComplete(const AsyncContext& ctx, int maxFrames)
{
    auto task = ctx.GetTask();
    if (!task.IsValid())
        return true;
    return StepUntil([&] { return task.IsCompleted(); }, maxFrames);
}

} // namespace Zenvar::Testing
