#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NavMeshPath.h"
#include "platform/engine/Vector3.h"

namespace Zenvar::Engine
{

// The off-mesh link an agent stands at.
struct OffMeshLinkData
{
    bool valid = false;
    Vector3 startPos;
    Vector3 endPos;
};

// Moves its object along paths on the navigation mesh: accelerates up to its speed,
// brakes to stop at its stopping distance, and stops at off-mesh links until the caller
// completes them (unless it traverses them itself). Its object's rotation follows its
// velocity unless that is switched off.
class NavMeshAgent : public Component
{
public:
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    float Acceleration() const { return _acceleration; }
    void SetAcceleration(float acceleration) { _acceleration = acceleration; }
    float AngularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) { _angularSpeed = degreesPerSecond; }
    float StoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float distance) { _stoppingDistance = distance; }
    float Radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }
    float Height() const { return _height; }
    void SetHeight(float height) { _height = height; }
    int AreaMask() const { return _areaMask; }
    void SetAreaMask(int mask) { _areaMask = mask; }
    bool UpdateRotation() const { return _updateRotation; }
    void SetUpdateRotation(bool update) { _updateRotation = update; }
    bool UpdatePosition() const { return _updatePosition; }
    void SetUpdatePosition(bool update) { _updatePosition = update; }
    bool AutoTraverseOffMeshLink() const { return _autoTraverse; }
    void SetAutoTraverseOffMeshLink(bool automatic) { _autoTraverse = automatic; }

    // Plans from where the agent is; false when no path can be found.
    bool SetDestination(Vector3 target);
    Vector3 Destination() const { return _destination; }
    // Takes a path made elsewhere; false for an invalid one.
    bool SetPath(const NavMeshPath& path);
    void ResetPath();
    bool HasPath() const { return _hasPath; }
    const NavMeshPath& Path() const { return _path; }
    float RemainingDistance() const;

    bool IsStopped() const { return _isStopped; }
    void SetIsStopped(bool stopped);
    Vector3 Velocity() const { return _velocity; }
    // Where the agent is in its own simulation (the object follows when it updates position).
    Vector3 NextPosition() const { return _position; }
    Vector3 SteeringTarget() const;

    // Moves to the nearest point of the mesh at once, forgetting the path; false when the
    // point is not near the mesh.
    bool Warp(Vector3 position);
    bool IsOnNavMesh() const;

    bool IsOnOffMeshLink() const { return _onLink; }
    OffMeshLinkData CurrentOffMeshLinkData() const;
    // Ends the traversal: the agent is at the link's end and goes on along its path.
    void CompleteOffMeshLink();

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Arrive();

    float _speed = 3.5f;
    float _acceleration = 8;
    float _angularSpeed = 120;
    float _stoppingDistance = 0;
    float _radius = 0.5f;
    float _height = 2;
    int _areaMask = -1;
    bool _updateRotation = true;
    bool _updatePosition = true;
    bool _autoTraverse = false;

    NavMeshPath _path;
    bool _hasPath = false;
    size_t _corner = 0;
    Vector3 _destination;
    bool _isStopped = false;
    Vector3 _velocity;
    Vector3 _position;
    bool _positioned = false;
    bool _onLink = false;
    Vector3 _linkStart;
    Vector3 _linkEnd;
};

} // namespace Zenvar::Engine
