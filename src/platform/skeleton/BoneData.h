#pragma once

#include <string>

namespace Zenvar::Skeletal
{

// One bone of the setup pose. Bones are stored parents first, so a bone's parent
// index is always smaller than its own.
struct BoneData
{
    int Index = 0;
    std::string Name;
    int Parent = -1;
    float Length = 0;
    float X = 0;
    float Y = 0;
    float Rotation = 0; // degrees, counter-clockwise
    float ScaleX = 1;
    float ScaleY = 1;
};

} // namespace Zenvar::Skeletal
