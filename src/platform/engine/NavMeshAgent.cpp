/*
 * Walks an agent along the corners of a path, keeping a simulated position that is copied to the
 * transform only while position updates are on. SetDestination plans a path and hands it to
 * SetPath, and Update then advances corner by corner, braking toward the end. While _hasPath is
 * true, _corner must index an existing corner, so Arrive and ResetPath clear path, flag and index
 * together. A corner that starts an off-mesh link halts the walk until CompleteOffMeshLink runs.
 */
#include "platform/engine/NavMeshAgent.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/NavMesh.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Engine
{

namespace
{

// Closer than this to a corner counts as there.
constexpr float CornerReach = 1e-3f;

} // namespace

void NavMeshAgent::OnEnable()
{
    // Snaps to the mesh once, on the first enabling, unless Warp has already placed the agent.
    // With no mesh in reach the object's own position is kept.
    if (!_positioned)
    {
        _position = GetTransform().Position();
        _positioned = true;
        if (auto hit = NavMesh::SamplePosition(_position, std::max(_height, 1.0f), _areaMask))
            _position = hit->position;
    }
}

// When planning fails, the path being followed stays in force.
bool NavMeshAgent::SetDestination(Vector3 target)
{
    NavMeshPath path;
    if (!NavMesh::CalculatePath(_position, target, _areaMask, path))
        return false;
    if (!SetPath(path))
        return false;
    // SetPath has just stored the last corner as the destination; the requested point replaces it,
    // and for a partial path the two differ.
    _destination = target;
    return true;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (path.Status() == NavMeshPathStatus::PathInvalid || path.Corners().empty())
    {
        ResetPath();
        return false;
    }
    _path = path;
    _hasPath = true;
    _onLink = false;
    // The first corner is where the agent stands.
    _corner = _path._corners.size() > 1 ? 1 : 0;
    _destination = _path._corners.back();
    return true;
}

void NavMeshAgent::ResetPath()
{
    _path.ClearCorners();
    _hasPath = false;
    _onLink = false;
    _corner = 0;
    _velocity = Vector3::Zero();
}

// Measures along the path, not straight to its end: from (0, 0, 0) through corners (3, 0, 0) and
// (3, 0, 4) it gives 3 + 4 = 7.
float NavMeshAgent::RemainingDistance() const
{
    if (!_hasPath)
        return 0;
    auto& corners = _path._corners;
    float distance = Vector3::Distance(_position, corners[_corner]);
    for (size_t i = _corner + 1; i < corners.size(); ++i)
        distance += Vector3::Distance(corners[i - 1], corners[i]);
    return distance;
}

void NavMeshAgent::SetIsStopped(bool stopped)
{
    _isStopped = stopped;
    if (stopped)
        _velocity = Vector3::Zero();
}

Vector3 NavMeshAgent::SteeringTarget() const
{
    return _hasPath ? _path._corners[_corner] : _position;
}

bool NavMeshAgent::Warp(Vector3 position)
{
    // Sampled before anything changes, so a failed warp leaves path and position as they were.
    auto hit = NavMesh::SamplePosition(position, std::max(_height, 1.0f), _areaMask);
    if (!hit)
        return false;
    ResetPath();
    _position = hit->position;
    _positioned = true;
    if (_updatePosition)
        GetTransform().SetPosition(_position);
    return true;
}

bool NavMeshAgent::IsOnNavMesh() const
{
    auto hit = NavMesh::SamplePosition(_position, 0.5f, NavMesh::AllAreas);
    return hit.has_value();
}

OffMeshLinkData NavMeshAgent::CurrentOffMeshLinkData() const
{
    if (!_onLink)
        return {};
    return {true, _linkStart, _linkEnd};
}

// Puts the agent on the link's end and moves _corner there from the link's start, so the next
// Update finds that corner already reached.
void NavMeshAgent::CompleteOffMeshLink()
{
    if (!_onLink)
        return;
    _onLink = false;
    _position = _linkEnd;
    if (_updatePosition)
        GetTransform().SetPosition(_position);
    // The corner after the link's end, or arrival when the link ended the path.
    if (_corner + 1 < _path._corners.size())
        ++_corner;
    else
        Arrive();
}

void NavMeshAgent::Arrive()
{
    _hasPath = false;
    _path.ClearCorners();
    _corner = 0;
    _velocity = Vector3::Zero();
}

void NavMeshAgent::Update()
{
    if (!_hasPath || _isStopped || _onLink)
        return;
    float dt = Time::DeltaTime();
    if (dt <= 0)
        return;
    // A reference into _path: Arrive empties it, so it must not be indexed afterwards.
    auto& corners = _path._corners;

    // Corners already reached are passed; a reached corner that starts a link stops the agent there.
    while (Vector3::Distance(_position, corners[_corner]) <= CornerReach)
    {
        if (_path.StartsLink(_corner) && _corner + 1 < corners.size())
        {
            _onLink = true;
            _linkStart = corners[_corner];
            _linkEnd = corners[_corner + 1];
            _velocity = Vector3::Zero();
            if (_autoTraverse)
                CompleteOffMeshLink();
            return;
        }
        if (_corner + 1 >= corners.size())
        {
            Arrive();
            return;
        }
        ++_corner;
    }

    float remaining = RemainingDistance();
    bool lastLeg = _corner + 1 >= corners.size();
    if (lastLeg && remaining <= _stoppingDistance)
    {
        Arrive();
        return;
    }

    // Braking so as to stop at the stopping distance from the end.
    float toStop = std::max(0.0f, remaining - _stoppingDistance);
    // From v * v = 2 * a * s: with acceleration 8 and 0.25 left to go the speed is at most 2, and
    // with 1 left it would be 4, capped by _speed.
    float desiredSpeed = std::min(_speed, std::sqrt(2 * _acceleration * toStop));
    float currentSpeed = _velocity.Magnitude();
    float speed = currentSpeed < desiredSpeed ? std::min(desiredSpeed, currentSpeed + _acceleration * dt)
                                              : std::max(desiredSpeed, currentSpeed - _acceleration * dt);
    // The loop above ends only when this corner is farther than CornerReach, so the division by
    // cornerDistance cannot be by zero.
    Vector3 toCorner = corners[_corner] - _position;
    float cornerDistance = toCorner.Magnitude();
    Vector3 direction = toCorner / cornerDistance;
    // A step ends at the corner at the latest; the rest of the frame's movement is dropped, not
    // carried round the bend.
    float step = std::min(speed * dt, cornerDistance);
    _velocity = direction * speed;
    _position = cornerDistance - step <= CornerReach ? corners[_corner] : _position + direction * step;
    // Arriving here zeroes the velocity, so the rotation below is skipped. With a stopping
    // distance of 0, the corner loop of the next Update detects arrival instead.
    if (lastLeg && _stoppingDistance > 0 && Vector3::Distance(_position, corners.back()) <= _stoppingDistance)
    {
        Arrive();
    }

    Transform& t = GetTransform();
    if (_updatePosition)
        t.SetPosition(_position);
    // Height is dropped so that the object turns on slopes without tilting, and a near-zero vector
    // is skipped because it gives no direction to face.
    Vector3 flat{_velocity.x, 0, _velocity.z};
    if (_updateRotation && flat.SqrMagnitude() > 1e-8f)
        t.SetRotation(
            Quaternion::RotateTowards(t.Rotation(), Quaternion::LookRotation(flat), _angularSpeed * dt));
}

} // namespace Zenvar::Engine
