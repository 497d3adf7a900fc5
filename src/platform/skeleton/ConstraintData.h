#pragma once

#include <string>
#include <vector>

namespace Zenvar::Skeletal
{

// A constraint of the skeleton as the data names it: which bones it acts on and
// its target. Skins list the constraints they bring; the pose is not solved by them.
struct ConstraintData
{
    std::string Name;
    int Order = 0;
    std::vector<int> Bones;
    int Target = -1;
};

} // namespace Zenvar::Skeletal
