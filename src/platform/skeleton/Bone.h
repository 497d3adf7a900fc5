#pragma once

#include "platform/skeleton/BoneData.h"

namespace Zenvar::Skeletal
{

// A posed bone: local values set by animations, and the world transform computed
// from them by `Skeleton::UpdateWorldTransform` (a 2x2 matrix A B / C D and the origin).
class Bone
{
public:
    Bone(const BoneData& data, Bone* parent) : _data(data), _parent(parent) { SetToSetupPose(); }

    const BoneData& Data() const { return _data; }
    Bone* Parent() const { return _parent; }

    float X = 0;
    float Y = 0;
    float Rotation = 0;
    float ScaleX = 1;
    float ScaleY = 1;

    float A = 1;
    float B = 0;
    float C = 0;
    float D = 1;
    float WorldX = 0;
    float WorldY = 0;

    void SetToSetupPose();

    // Rotation of the bone's x axis in world space, in degrees.
    float WorldRotationX() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
    void LocalToWorld(float localX, float localY, float& worldX, float& worldY) const;
    void WorldToLocal(float worldX, float worldY, float& localX, float& localY) const;

private:
    const BoneData& _data;
    Bone* _parent;
};

} // namespace Zenvar::Skeletal
