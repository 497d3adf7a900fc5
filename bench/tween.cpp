// The tween engine's two hot paths: one frame of 5,000 running tweens, and the
// whole life of one tween (created, played, stopped) from a warm pool.

#include "tween/Tween.h"
#include "core/MemberTable.h"
#include "tween/Internals/TweenContext.h"
#include "tween/MemberProvider.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Kiv::Tweening;

namespace
{

// Drives float tweens against a plain struct whose field is found by name through its member
// table. One benchmark steps many running tweens by a fixed time per iteration; the other creates
// and stops a single tween each time. Tweens live in shared engine state, so each benchmark ends
// with a reset before its local targets go away.
struct Slot
{
    float value = 0;

    static const Zenvar::MemberTable<Slot>& StaticMembers()
    {
        static const auto s_members = Zenvar::MemberTable<Slot>().Field("value", &Slot::value, true);
        return s_members;
    }
};

void BM_AdvanceRunningTweens(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Sized once, so no element moves after a tween targets it.
    std::vector<Slot> slots(static_cast<size_t>(count));
    auto provider = FloatMemberProvider<Slot>::Get("value");
    // The huge duration keeps every tween running throughout.
    for (auto& slot : slots)
        Tween::FromTo(provider, slot, 0.0f, 1.0f).Duration(1e9f).EaseInOutCubic().Play();
    for (auto _ : state)
        Internals::TweenContext::Update(UpdateMode::Default, 0.016f, 0.016f);
    benchmark::DoNotOptimize(slots.data());
    state.SetItemsProcessed(state.iterations() * count);
    Tween::Reset();
}
BENCHMARK(BM_AdvanceRunningTweens)->Arg(5000);

void BM_CreatePlayStopOneTween(benchmark::State& state)
{
    Slot slot;
    auto provider = FloatMemberProvider<Slot>::Get("value");
    // Puts one tween through its life before timing starts.
    Tween::To(provider, slot, 1.0f).Play().Stop(false);
    for (auto _ : state)
    {
        Tween tween = Tween::To(provider, slot, 1.0f).Duration(0.25f).EaseOutQuadratic().Play();
        tween.Stop(true);
    }
    benchmark::DoNotOptimize(slot.value);
    Tween::Reset();
}
BENCHMARK(BM_CreatePlayStopOneTween);

} // namespace

BENCHMARK_MAIN();
