// Posing a 60-bone skeleton from an animation, as each character does every frame.
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AtlasAttachmentLoader.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonJson.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Zenvar::Skeletal;

namespace
{

// Generates a skeleton with two animations as JSON text, loads it through the ordinary reader and
// times posing it. Each iteration advances the animation clock, applies the keys to the bones and
// then computes world transforms, in that order, because the last step builds on the poses set
// before it. One benchmark plays a single animation; the other holds two in a mix.
std::string SixtyBones()
{
    std::string bones = R"([{"name":"b0"})";
    std::string timelines;
    for (int i = 1; i < 60; ++i)
    {
        // Parents form a binary tree: b59 hangs from b29, then b14, b6, b2 and the root b0.
        // Rotations wrap below 90, so b13 gets 91 % 90 = 1.
        bones += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string((i - 1) / 2) +
                 R"(","x":3,"rotation":)" + std::to_string(i * 7 % 90) + "}";
        // Only b1 to b59 get timelines; the comma is left out before the first.
        timelines += std::string(i > 1 ? "," : "") + "\"b" + std::to_string(i) +
                     R"(":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":30,"curve":[0.25,0,0.75,1]},{"time":1,"angle":0}],)"
                     R"("translate":[{"time":0,"x":0},{"time":1,"x":2}],"scale":[{"time":0,"x":1,"y":1},{"time":1,"x":1.2,"y":0.9}]})";
    }
    bones += "]";
    return R"({"bones":)" + bones + R"(,"animations":{"idle":{"bones":{)" + timelines +
           R"(}},"walk":{"bones":{)" + timelines + "}}}}";
}

void BM_ApplyAnimationSixtyBones(benchmark::State& state)
{
    auto atlas = Atlas::Parse("", "", nullptr);
    AtlasAttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    std::shared_ptr<SkeletonData> data = reader.ReadSkeletonData(SixtyBones());
    Skeleton skeleton(data);
    AnimationState animation(std::make_shared<AnimationStateData>(data));
    animation.SetAnimation(0, "idle", true);
    for (auto _ : state)
    {
        // Keys span one second, so 60 iterations pass through them once.
        animation.Update(1.0f / 60);
        animation.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        benchmark::DoNotOptimize(skeleton.Bones().back()->WorldX);
    }
}
BENCHMARK(BM_ApplyAnimationSixtyBones);

// The same while two animations mix, the costlier case.
void BM_ApplyMixingSixtyBones(benchmark::State& state)
{
    auto atlas = Atlas::Parse("", "", nullptr);
    AtlasAttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    std::shared_ptr<SkeletonData> data = reader.ReadSkeletonData(SixtyBones());
    Skeleton skeleton(data);
    auto stateData = std::make_shared<AnimationStateData>(data);
    // Must precede the SetAnimation calls. At 1/60 per iteration, a mix this long outlasts the
    // run.
    stateData->SetDefaultMix(1e9f);
    AnimationState animation(stateData);
    animation.SetAnimation(0, "idle", true);
    // Same track as idle, so walk replaces it and starts the mix.
    animation.SetAnimation(0, "walk", true);
    for (auto _ : state)
    {
        animation.Update(1.0f / 60);
        animation.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        benchmark::DoNotOptimize(skeleton.Bones().back()->WorldX);
    }
}
BENCHMARK(BM_ApplyMixingSixtyBones);

} // namespace

BENCHMARK_MAIN();
