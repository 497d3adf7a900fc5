#pragma once

#include <string>
#include <string_view>

namespace Kiv::Tweening
{

// Numbers for shader property names, for the providers that are keyed by property
// id: the graphics platform names its properties by string, so the ids are handed
// out here, one per name for the rest of the run. Main thread only.
class ShaderPropertyIds
{
public:
    static int PropertyToId(std::string_view name);
    // The name of an id made by PropertyToId; empty for any other number.
    static const std::string& NameOf(int id);
};

} // namespace Kiv::Tweening
