/*
 * Runs a frame by walking a tree of player loop systems, whose default steps measure time, update
 * the scene, resume routines, drain posted callbacks and render. Two function-local statics hold
 * the state: one for time, which the Time getters read, and one for the loop, its routines and its
 * settings. Initialize must run on the main thread before the first Step, because the delayed-task
 * step uses the context it creates. Each Step takes the current tree and runs its phases in order,
 * repeating the fixed phase as accumulated time requires.
 */
#include "platform/engine/EngineLoop.h"

#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneRuntime.h"
#include "platform/engine/Time.h"
#include "platform/tasks/Clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Zenvar::Engine
{

namespace
{

struct TimeState
{
    // The two counters are atomic; the times and flags below are plain fields with no lock.
    std::atomic<int> frameCount{0};
    std::atomic<int> renderedFrameCount{0};
    double time = 0;
    double unscaledTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double fixedAccumulator = 0;
    bool inFixedStep = false;
    bool started = false;
    std::chrono::nanoseconds lastFrameAt{0};
    std::chrono::nanoseconds startedAt{0};
};

struct LoopState
{
    // Guards only the loop pointer. A published tree is const and is replaced whole, so a reader
    // that holds the pointer needs no lock.
    std::mutex loopMutex;
    std::shared_ptr<const PlayerLoopSystem> loop;
    std::unique_ptr<MainThreadContext> mainContext;
    std::thread::id mainThread;
    Delegate<void()> render;
    bool renderingEnabled = true;
    std::vector<std::shared_ptr<RoutineHandle>> routines;
    int targetFrameRate = -1;
    int renderFrameInterval = 1;
    int vSyncCount = 0;
};

TimeState& T()
{
    static TimeState t;
    return t;
}

LoopState& L()
{
    static LoopState l;
    return l;
}

void UpdateTime()
{
    auto& t = T();
    auto now = Clock::Now();
    // The first frame sets its own baseline and therefore measures a delta of zero.
    if (!t.started)
    {
        t.started = true;
        t.startedAt = now;
        t.lastFrameAt = now;
    }
    float unscaled = std::chrono::duration<float>(now - t.lastFrameAt).count();
    t.lastFrameAt = now;
    t.unscaledDeltaTime = unscaled;
    t.unscaledTime += unscaled;
    // The cap is applied before the scale. After a one-second stall with the default cap of 1/3
    // and a scale of 2, deltaTime is about 0.667 while unscaledDeltaTime is 1.
    t.deltaTime = std::min(unscaled, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;
    t.frameCount.fetch_add(1);
}

} // namespace

struct RoutineRunner
{
    static void Resume(RoutineHandle& handle)
    {
        // Marked before the routine runs, so that the frame's later routine pass will not resume
        // it a second time.
        handle._ranInFrame = T().frameCount.load();
        try
        {
            handle.MoveNext();
        }
        catch (...)
        {
            // The exception ends here, so one failing routine does not keep the others from
            // running.
            Debug::LogException(std::current_exception());
        }
    }

    static void Run(bool endOfFrame)
    {
        // Routines can start or stop others while they run, which changes the live list. The copy
        // keeps the iteration valid and the handles alive; a routine started meanwhile is not in
        // it.
        auto routines = L().routines;
        int frame = T().frameCount.load();
        for (auto& handle : routines)
        {
            if (handle->IsDone())
                continue;
            bool atEnd = dynamic_cast<const WaitForEndOfFrame*>(handle->WaitingOn()) != nullptr;
            if (endOfFrame)
            {
                // The frame mark is not tested here: a routine that ran earlier in this frame and
                // then yielded WaitForEndOfFrame still resumes at the end of the same frame.
                if (atEnd)
                    Resume(*handle);
                continue;
            }
            // Once per frame: a routine that started or ran in this frame waits for the next.
            if (atEnd || handle->_ranInFrame == frame || handle->IsWaiting())
                continue;
            Resume(*handle);
        }
        // Finished routines are removed from the live list, not the copy, so that those started
        // during the pass are kept.
        auto& list = L().routines;
        list.erase(std::remove_if(list.begin(), list.end(), [](auto& h) { return h->IsDone(); }), list.end());
    }
};

namespace
{

void RunRoutines()
{
    RoutineRunner::Run(false);
}

void RunEndOfFrame()
{
    RoutineRunner::Run(true);
}

void RunFixedBehaviours()
{
    SceneRuntime::RunFixedUpdate();
}

void RunBehaviours()
{
    SceneRuntime::RunUpdate();
}

void RunPhysics()
{
    Physics::Simulate();
}

void RunLateBehaviours()
{
    SceneRuntime::RunLateUpdate();
}

void RunDestroys()
{
    SceneRuntime::RunPendingDestroys();
}

void RunDelayedTasks()
{
    L().mainContext->Drain([](std::exception_ptr e) { Debug::LogException(e); });
}

void FinishFrameRendering()
{
    auto& l = L();
    if (!l.renderingEnabled || !EngineLoop::WillCurrentFrameRender())
        return;
    if (l.render)
        l.render();
    // The frame counts as rendered even when no render callback is set.
    T().renderedFrameCount.fetch_add(1);
}

void RunSystem(const PlayerLoopSystem& system)
{
    // Depth first: a system's own delegate runs before its children, which run in list order.
    if (system.updateDelegate)
        system.updateDelegate();
    for (auto& sub : system.subSystemList)
        RunSystem(sub);
}

} // namespace

PlayerLoopSystem PlayerLoop::GetDefaultPlayerLoop()
{
    auto phase = [](const char* name, std::vector<PlayerLoopSystem> subs = {}) {
        return PlayerLoopSystem{name, {}, std::move(subs)};
    };
    auto step = [](const char* name, void (*fn)() = nullptr)
    {
        PlayerLoopSystem s{name, {}, {}};
        // Without a function the delegate stays empty, and RunSystem then goes straight to the
        // children.
        if (fn)
            s.updateDelegate = Delegate<void()>(fn);
        return s;
    };
    PlayerLoopSystem root{"PlayerLoop", {}, {}};
    // The order matters. Time comes first so that later phases see this frame's delta, physics
    // follows the fixed behaviours, pending destroys run before rendering, and end-of-frame
    // routines resume after it.
    root.subSystemList = {
        phase(TimeUpdate, {step("WaitForLastPresentationAndUpdateTime", &UpdateTime)}),
        phase(Initialization),
        phase(EarlyUpdate),
        phase(FixedUpdate, {step(ScriptRunBehaviourFixedUpdate, &RunFixedBehaviours),
                            step(PhysicsFixedUpdate, &RunPhysics)}),
        phase(PreUpdate),
        phase(Update, {step(ScriptRunBehaviourUpdate, &RunBehaviours),
                       step(ScriptRunDelayedDynamicFrameRate, &RunRoutines),
                       step(ScriptRunDelayedTasks, &RunDelayedTasks)}),
        phase(PreLateUpdate, {step(ScriptRunBehaviourLateUpdate, &RunLateBehaviours)}),
        phase(PostLateUpdate, {step(DestroyPendingObjects, &RunDestroys),
                               step(FinishFrameRendering, &Engine::FinishFrameRendering),
                               step(ScriptRunEndOfFrame, &RunEndOfFrame)}),
    };
    return root;
}

PlayerLoopSystem PlayerLoop::GetCurrentPlayerLoop()
{
    auto& l = L();
    std::lock_guard lock(l.loopMutex);
    if (!l.loop)
        l.loop = std::make_shared<const PlayerLoopSystem>(GetDefaultPlayerLoop());
    // Callers get a copy, so edits take effect only once passed to SetPlayerLoop.
    return *l.loop;
}

void PlayerLoop::SetPlayerLoop(const PlayerLoopSystem& loop)
{
    auto& l = L();
    std::lock_guard lock(l.loopMutex);
    // A Step in progress holds the previous tree, so a new loop applies from the next Step.
    l.loop = std::make_shared<const PlayerLoopSystem>(loop);
}

void EngineLoop::Initialize()
{
    auto& l = L();
    l.mainThread = std::this_thread::get_id();
    // A context already created by MainContext is kept, along with callbacks posted to it.
    if (!l.mainContext)
        l.mainContext = std::make_unique<MainThreadContext>();
    SynchronizationContext::SetCurrent(l.mainContext.get());
    {
        std::lock_guard lock(l.loopMutex);
        l.loop = std::make_shared<const PlayerLoopSystem>(PlayerLoop::GetDefaultPlayerLoop());
    }
    auto& t = T();
    t.frameCount = 0;
    t.renderedFrameCount = 0;
    t.time = t.unscaledTime = 0;
    t.deltaTime = t.unscaledDeltaTime = 0;
    t.timeScale = 1;
    t.fixedAccumulator = 0;
    // Makes the next UpdateTime take a new baseline, so time between two runs is not counted as a
    // frame.
    t.started = false;
    l.renderingEnabled = true;
    l.render = {};
    l.targetFrameRate = -1;
    l.renderFrameInterval = 1;
    l.vSyncCount = 0;
}

void EngineLoop::Shutdown()
{
    auto& l = L();
    SceneManager::UnloadAll();
    Physics::Reset();
    l.routines.clear();
    // Callbacks still queued run now, so that nothing posted is silently lost.
    if (l.mainContext)
    {
        // Loops because a callback may post another while it is being drained.
        while (l.mainContext->PendingCount() > 0)
            RunDelayedTasks();
    }
    if (SynchronizationContext::Current() == l.mainContext.get())
        SynchronizationContext::SetCurrent(nullptr);
    // Cleared last, so IsMainThread still holds for the unloading and the callbacks above.
    l.mainThread = {};
}

bool EngineLoop::IsInitialized()
{
    return L().mainThread != std::thread::id{};
}

bool EngineLoop::IsMainThread()
{
    return std::this_thread::get_id() == L().mainThread;
}

MainThreadContext& EngineLoop::MainContext()
{
    auto& l = L();
    if (!l.mainContext)
        l.mainContext = std::make_unique<MainThreadContext>();
    return *l.mainContext;
}

void EngineLoop::Step()
{
    std::shared_ptr<const PlayerLoopSystem> loop;
    {
        auto& l = L();
        std::lock_guard lock(l.loopMutex);
        if (!l.loop)
            l.loop = std::make_shared<const PlayerLoopSystem>(PlayerLoop::GetDefaultPlayerLoop());
        // The shared pointer keeps this tree alive for the whole frame, and the lock is released
        // before any system runs, so a system may call SetPlayerLoop without deadlock.
        loop = l.loop;
    }
    auto& t = T();
    for (auto& phase : loop->subSystemList)
    {
        if (phase.type == PlayerLoop::FixedUpdate)
        {
            // Unspent time carries over to later frames: from an empty accumulator, a delta of
            // 0.05 with a step of 0.02 runs two steps and leaves about 0.01.
            t.fixedAccumulator += t.deltaTime;
            int steps = 0;
            // Bounds the catch-up work in one frame. With the defaults, 1/3 divided by 0.02 is
            // about 16.7, which gives at most 17 steps.
            int maxSteps = static_cast<int>(t.maximumDeltaTime / t.fixedDeltaTime) + 1;
            while (t.fixedAccumulator >= t.fixedDeltaTime && steps < maxSteps)
            {
                t.fixedAccumulator -= t.fixedDeltaTime;
                t.inFixedStep = true;
                RunSystem(phase);
                t.inFixedStep = false;
                ++steps;
            }
            continue;
        }
        RunSystem(phase);
    }
}

void EngineLoop::SetRenderCallback(Delegate<void()> render)
{
    L().render = std::move(render);
}

void EngineLoop::SetRenderingEnabled(bool enabled)
{
    L().renderingEnabled = enabled;
}

std::shared_ptr<RoutineHandle> EngineLoop::StartRoutine(Routine routine)
{
    auto handle = std::make_shared<RoutineHandle>(std::move(routine));
    RoutineRunner::Resume(*handle);
    // A routine that finishes or throws before its first yield is not listed; the caller gets a
    // handle that is already done.
    if (!handle->IsDone())
        L().routines.push_back(handle);
    return handle;
}

void EngineLoop::StopRoutine(const std::shared_ptr<RoutineHandle>& handle)
{
    if (!handle)
        return;
    // The flag is needed besides the removal, because a pass in progress may hold the handle in
    // its copy and would otherwise still resume it.
    handle->_stopped = true;
    auto& list = L().routines;
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
}

size_t EngineLoop::RunningRoutineCount()
{
    return L().routines.size();
}

int EngineLoop::TargetFrameRate()
{
    return L().targetFrameRate;
}
void EngineLoop::SetTargetFrameRate(int framesPerSecond)
{
    L().targetFrameRate = framesPerSecond;
}
int EngineLoop::RenderFrameInterval()
{
    return L().renderFrameInterval;
}
void EngineLoop::SetRenderFrameInterval(int interval)
{
    L().renderFrameInterval = interval < 1 ? 1 : interval;
}
bool EngineLoop::WillCurrentFrameRender()
{
    int interval = L().renderFrameInterval;
    // With an interval of 3, frame 6 renders while frames 7 and 8 do not.
    return interval <= 1 || T().frameCount.load() % interval == 0;
}
int EngineLoop::VSyncCount()
{
    return L().vSyncCount;
}
void EngineLoop::SetVSyncCount(int count)
{
    L().vSyncCount = count < 0 ? 0 : count;
}
std::chrono::nanoseconds EngineLoop::FramePeriod()
{
    int rate = L().targetFrameRate;
    if (rate <= 0)
        return std::chrono::nanoseconds{0};
    // Integer division drops the fraction: 60 frames per second gives 16,666,666 nanoseconds.
    return std::chrono::nanoseconds{1'000'000'000LL / rate};
}

int Time::FrameCount()
{
    return T().frameCount.load();
}
int Time::RenderedFrameCount()
{
    return T().renderedFrameCount.load();
}
double Time::TimeSinceStart()
{
    return T().time;
}
float Time::DeltaTime()
{
    return T().inFixedStep ? T().fixedDeltaTime * T().timeScale : T().deltaTime;
}
double Time::UnscaledTime()
{
    return T().unscaledTime;
}
float Time::UnscaledDeltaTime()
{
    return T().unscaledDeltaTime;
}
double Time::RealtimeSinceStartup()
{
    auto& t = T();
    // Before the first frame there is no start time to measure from.
    if (!t.started)
        return 0;
    return std::chrono::duration<double>(Clock::Now() - t.startedAt).count();
}
float Time::TimeScale()
{
    return T().timeScale;
}
void Time::SetTimeScale(float scale)
{
    // A negative scale becomes 0, which stops scaled time while unscaled time goes on.
    T().timeScale = scale < 0 ? 0 : scale;
}
float Time::FixedDeltaTime()
{
    return T().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds)
{
    // Zero and negative values are ignored, since Step divides by this value and subtracts it to
    // work off the accumulator.
    if (seconds > 0)
        T().fixedDeltaTime = seconds;
}
float Time::MaximumDeltaTime()
{
    return T().maximumDeltaTime;
}
bool Time::InFixedTimeStep()
{
    return T().inFixedStep;
}

} // namespace Zenvar::Engine
