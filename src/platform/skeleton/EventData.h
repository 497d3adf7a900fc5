#pragma once

#include <memory>
#include <string>

namespace Zenvar::Skeletal
{

// A named event of the skeleton with its default values.
struct EventData
{
    std::string Name;
    int Int = 0;
    float Float = 0;
    std::string String;
};

// One firing of an event at a time of an animation; the values may differ from the defaults.
struct Event
{
    std::shared_ptr<const EventData> Data;
    float Time = 0;
    int Int = 0;
    float Float = 0;
    std::string String;
};

} // namespace Zenvar::Skeletal
