// Text atlases from downloaded skeleton definitions.
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonException.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A SkeletonException is the accepted answer to malformed text; any other exception escapes
    // and stops the fuzzer. FlipV runs only on an atlas that parsed.
    try
    {
        auto atlas = Zenvar::Skeletal::Atlas::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "",
                                                    nullptr);
        atlas->FlipV();
    }
    catch (const Zenvar::Skeletal::SkeletonException&)
    {
    }
    return 0;
}
