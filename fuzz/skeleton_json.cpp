// JSON skeletons and animations-only documents (emotes), read against a small atlas.
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AtlasAttachmentLoader.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonException.h"
#include "platform/skeleton/SkeletonJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Zenvar::Skeletal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Parsed on the first input and reused afterwards. It holds two 8 by 8 regions, a at 0,0 and b
    // at 8,8, so input that names either of them has something to find.
    static auto atlas = Atlas::Parse("p.png\nsize: 64,64\na\n  xy: 0,0\n  size: 8,8\nb\n  xy: 8,8\n  size: 8,8\n", "",
                                     nullptr);
    AtlasAttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try
    {
        // Whatever reads must also pose and animate without faults.
        auto skeletonData = reader.ReadSkeletonData(text);
        Skeleton skeleton(skeletonData);
        auto stateData = std::make_shared<AnimationStateData>(skeletonData);
        AnimationState state(stateData);
        for (const auto& animation : skeletonData->Animations)
        {
            // Every animation goes to track 0 and is applied to the same skeleton, so each starts
            // from the pose the earlier ones left behind.
            state.SetAnimation(0, animation, true);
            state.Update(0.37f);
            state.Apply(skeleton);
        }
        skeleton.UpdateWorldTransform();
        // The same text is read again as an animations-only document against the skeleton it has
        // just defined, which happens only when everything above succeeded.
        reader.ReadAnimations(text, *skeletonData);
    }
    catch (const SkeletonException&)
    {
    }
    return 0;
}
