// A pointer move dispatched through a 30-deep element tree, and one gesture-manager
// update with 10 tracked recognizers.
#include "core/Async.h"
#include "core/GestureManager.h"
#include "core/GestureRecognizer.h"
#include "core/GestureEvents.h"
#include "core/LongPressGesture.h"
#include "core/TapGesture.h"
#include "core/TouchManager.h"
#include "platform/engine/Debug.h"
#include "platform/engine/EngineLoop.h"
#include "platform/input/Input.h"
#include "platform/input/PointerId.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelEventHandler.h"
#include "platform/uielements/PointerEvents.h"
#include "platform/tasks/Clock.h"
#include "platform/uielements/VisualElement.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// Measures a pointer move through 30 nested elements and a gesture update with ten tracked
// recognizers. Both begin with a Runtime, which replaces the clock by a manual one, then starts
// the engine loop, Async and the input state; its destructor takes them down again and restores
// the clock last. Nest builds the element chain for both. Counters filled by callbacks are checked
// after the loops, so that a setup in which the events go nowhere is reported as an error and not
// as a fast result.
struct Runtime
{
    Runtime()
    {
        Engine::Debug::SetConsoleOutput(false);
        // Time stands still, so that no gesture times out while it is measured.
        clock = std::make_shared<ManualClock>();
        // Set before the loop and Async start, so that neither begins on the real time.
        Clock::Set(clock);
        Engine::EngineLoop::Initialize();
        Async::Load();
        Engine::Input::Reset();
        Engine::Input::SetScreenSize(390, 844);
        Engine::Input::SetSimulateTouchWithMouse(false);
    }
    ~Runtime()
    {
        Engine::Input::Reset();
        Async::Unload().Wait();
        Engine::EngineLoop::Shutdown();
        // Comes last, so that the unloading above still runs on the manual clock.
        Clock::Reset();
    }
    // Kept under its own type because the gesture benchmark moves the time forward by hand.
    std::shared_ptr<ManualClock> clock;
};

// Each element fills its parent, so that the deepest one is under every point.
std::vector<VisualElement*> Nest(VisualElement& root, int depth)
{
    // Holds plain pointers from the outermost element to the deepest. The tree owns the elements,
    // so the list is usable only while the root keeps them.
    std::vector<VisualElement*> chain;
    VisualElement* parent = &root;
    for (int i = 0; i < depth; ++i)
    {
        auto e = std::make_shared<VisualElement>();
        e->Style().SetPosition(Position::Absolute);
        e->Style().SetLeft(Length::Px(0));
        e->Style().SetTop(Length::Px(0));
        e->Style().SetWidth(Length::Percent(100));
        e->Style().SetHeight(Length::Percent(100));
        parent->Add(e);
        parent = e.get();
        chain.push_back(e.get());
    }
    return chain;
}

void BM_PointerMoveThrough30DeepTree(benchmark::State& state)
{
    Runtime runtime;
    Panel panel;
    auto chain = Nest(panel.VisualTree(), 30);
    int heard = 0;
    CallbackEventHandler::Callback<PointerMoveEvent> down([&](PointerMoveEvent&) { ++heard; });
    CallbackEventHandler::Callback<PointerMoveEvent> up([&](PointerMoveEvent&) { ++heard; });
    // Every level listens on the way down and on the way up.
    for (auto* e : chain)
    {
        e->RegisterCallback<PointerMoveEvent>(down, TrickleDown::TrickleDown);
        e->RegisterCallback<PointerMoveEvent>(up);
    }
    // The percentage sizes need a layout pass before a point can be matched to the elements.
    panel.ValidateLayout();
    auto& input = panel.EventHandler();
    float x = 100;
    for (auto _ : state)
    {
        // Goes up by one to 201 and then back to 100, so that a move never repeats the position
        // before it.
        x = x > 200 ? 100 : x + 1;
        input.PointerMove(Engine::PointerId::mousePointerId, {x, 300});
    }
    // One move calls two callbacks on each of 30 elements, which makes 60. Fewer means that not
    // even one move passed through the whole tree.
    if (heard < 60)
        state.SkipWithError("the move did not reach the tree");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointerMoveThrough30DeepTree);

// Binds the touch manager to its end before the gesture manager starts. The pointers are taken by
// value, so the coroutine keeps both managers alive while it is suspended.
Task<> BindBoth(AsyncContext ctx, std::shared_ptr<TouchManager> touches, std::shared_ptr<GestureManager> gestures)
{
    auto first = touches->BindAsync(ctx);
    co_await first;
    auto second = gestures->BindAsync(ctx);
    co_await second;
}

void BM_GestureManagerUpdateWith10TrackedRecognizers(benchmark::State& state)
{
    Runtime runtime;
    auto touches = std::make_shared<TouchManager>();
    auto gestures = std::make_shared<GestureManager>();
    auto bind = Async::Run([=](AsyncContext ctx) { return BindBoth(ctx, touches, gestures); });
    // Binding needs the engine loop to run, so it is stepped here by hand. The limit of 100 keeps
    // a bind that never completes from hanging the program.
    for (int i = 0; i < 100 && !bind.IsCompleted(); ++i)
        Engine::EngineLoop::Step();
    {
        // The inner block destroys the panel with its elements before the managers are unbound
        // below.
        Panel panel;
        panel.EventHandler().ConnectToInput();
        auto chain = Nest(panel.VisualTree(), 10);
        for (auto* e : chain)
        {
            auto r = std::make_shared<GestureRecognizer>(false);
            r->Add(std::make_shared<TapGesture>()).Add(std::make_shared<LongPressGesture>());
            // Since the elements cover one another, a single touch lies over all ten, and each
            // brings its own recognizer. This is where the expected count of 10 comes from.
            e->AddManipulator(r);
        }
        panel.ValidateLayout();
        // Away from time 0, where a repeated phase would not be recorded.
        runtime.clock->AdvanceMilliseconds(1000);
        Engine::EngineLoop::Step();
        // The finger stays down until after the loop, because the recognizers must remain tracked
        // while they are measured.
        Engine::Input::TouchDown(0, {150, 300});
        Engine::EngineLoop::Step();
        Engine::EngineLoop::Step();
        if (gestures->TrackedCount() != 10)
            state.SkipWithError("recognizers were not tracked");
        int progress = 0;
        CallbackEventHandler::Callback<LongPressPossibleEvent> onProgress(
            [&](LongPressPossibleEvent&) { ++progress; });
        // Registered only after the setup steps, so progress made there does not count towards the
        // check after the loop.
        chain.front()->RegisterCallback<LongPressPossibleEvent>(onProgress);
        for (auto _ : state)
        {
            // One refresh of the same frame: the touch manager announces, the
            // manager runs every tracked recognizer's chain.
            touches->UpdateImmediately(true);
        }
        if (gestures->TrackedCount() != 10)
            state.SkipWithError("recognizers were untracked during the run");
        // Each update runs ten long presses, whose progress bubbles to the outermost.
        if (progress < 10 * static_cast<int>(state.iterations()))
            state.SkipWithError("the chains did not run on every update");
        Engine::Input::TouchUp(0, {150, 300});
        // Lets the release be handled while the panel still exists.
        Engine::EngineLoop::Step();
    }
    // Unbinds in the reverse order of BindBoth.
    gestures->Unbind();
    touches->Unbind();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GestureManagerUpdateWith10TrackedRecognizers);

} // namespace

BENCHMARK_MAIN();
