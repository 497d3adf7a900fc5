#pragma once

namespace Zenvar::Engine
{

// Up to four bones influencing one vertex.
struct BoneWeight
{
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
};

} // namespace Zenvar::Engine
