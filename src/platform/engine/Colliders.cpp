/*
 * Implements the collider shapes: their world boxes, their ray tests, and two ready-made collision
 * meshes. Collider::Raycast checks the range and hands over to the shape's RaycastShape, then
 * fills in which collider was hit. Boxes and meshes are tested by moving the ray into local space,
 * while spheres are tested in world space. Enabling a collider registers it with Physics;
 * disabling or destroying it removes it.
 */
#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshCollider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Engine
{

namespace
{

// The world box around a local box under a matrix.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local)
{
    Vector3 center = m.MultiplyPoint3x4(local.center);
    Vector3 e = local.extents;
    // Each world extent adds up the absolute share of the three local ones, which covers the
    // corners without visiting them. Extents (1, 2, 3) turned 90 degrees about z become (2, 1, 3).
    Vector3 extents{std::fabs(m.m00) * e.x + std::fabs(m.m01) * e.y + std::fabs(m.m02) * e.z,
                    std::fabs(m.m10) * e.x + std::fabs(m.m11) * e.y + std::fabs(m.m12) * e.z,
                    std::fabs(m.m20) * e.x + std::fabs(m.m21) * e.y + std::fabs(m.m22) * e.z};
    // The fields are set directly because the two-argument constructor takes a full size and would
    // halve the extents.
    Bounds b;
    b.center = center;
    b.extents = extents;
    return b;
}

// A local direction normal to a surface, taken to world space (inverse transpose).
Vector3 WorldNormal(const Matrix4x4& worldToLocal, Vector3 localNormal)
{
    const Matrix4x4& w = worldToLocal;
    // Multiplies by the transpose, with the matrix columns used as rows. Under a scale of 2 in x,
    // the normal (1, 1, 0) becomes (0.5, 1, 0) before normalizing, which stays perpendicular to
    // the stretched surface.
    return Vector3{w.m00 * localNormal.x + w.m10 * localNormal.y + w.m20 * localNormal.z,
                   w.m01 * localNormal.x + w.m11 * localNormal.y + w.m21 * localNormal.z,
                   w.m02 * localNormal.x + w.m12 * localNormal.y + w.m22 * localNormal.z}
        .Normalized();
}

} // namespace

Transform* RaycastHit::GetTransform() const
{
    return collider ? &collider->GetTransform() : nullptr;
}

std::optional<RaycastHit> Collider::Raycast(const Ray& ray, float maxDistance) const
{
    // Written as a negation so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0))
        return std::nullopt;
    auto hit = RaycastShape(ray, maxDistance);
    if (hit && hit->distance <= maxDistance)
    {
        // Shapes leave this field alone; it is set here for each kind of collider.
        hit->collider = const_cast<Collider*>(this);
        return hit;
    }
    return std::nullopt;
}

Rigidbody* Collider::AttachedRigidbody() const
{
    return GetGameObject().GetComponentInParent<Rigidbody>(true);
}

// Queries never meet a collider that is gone, however it went.
Collider::~Collider()
{
    // Runs even if OnDisable has already unregistered the collider.
    Physics::Unregister(*this);
}

void Collider::OnEnable()
{
    Physics::Register(*this);
}

void Collider::OnDisable()
{
    Physics::Unregister(*this);
}

Bounds BoxCollider::WorldBounds() const
{
    return TransformBounds(GetTransform().LocalToWorldMatrix(), Bounds(_center, _size));
}

// Slab test: each axis gives the stretch of the ray between two opposite faces, and the box is hit
// where the three stretches overlap. From (0, 0, -5) along +z, a unit box is entered at 4.5 and
// left at 5.5, so the distance is 4.5 and the local normal (0, 0, -1).
std::optional<RaycastHit> BoxCollider::RaycastShape(const Ray& ray, float maxDistance) const
{
    const Transform& t = GetTransform();
    Matrix4x4 toLocal = t.WorldToLocalMatrix();
    // The affine map keeps the ray's parameter: a local distance t is the world distance t.
    Vector3 o = toLocal.MultiplyPoint3x4(ray.origin) - _center;
    // Not normalized on purpose: its length carries the scale that keeps local and world distances
    // equal.
    Vector3 d = toLocal.MultiplyVector(ray.direction);
    Vector3 half = _size * 0.5f;
    float tMin = -Physics::Infinity, tMax = Physics::Infinity;
    int axisIn = -1;
    float signIn = 0;
    const float os[3] = {o.x, o.y, o.z};
    const float ds[3] = {d.x, d.y, d.z};
    // A negative size would otherwise swap the faces and make the box impossible to hit.
    const float hs[3] = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to this pair of faces either lies between them and is not limited by
        // them, or misses the box; dividing would be meaningless.
        if (std::fabs(ds[axis]) < 1e-12f)
        {
            if (os[axis] < -hs[axis] || os[axis] > hs[axis])
                return std::nullopt;
            continue;
        }
        float t1 = (-hs[axis] - os[axis]) / ds[axis];
        float t2 = (hs[axis] - os[axis]) / ds[axis];
        // The sign of the face normal the ray enters through: the negative face unless the
        // direction runs down the axis, which is when the two distances swap.
        float sign = -1;
        if (t1 > t2)
        {
            std::swap(t1, t2);
            sign = 1;
        }
        // The latest entry over the axes is the real one, so its axis gives the normal.
        if (t1 > tMin)
        {
            tMin = t1;
            axisIn = axis;
            signIn = sign;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax)
            return std::nullopt;
    }
    // A ray that starts inside the box does not hit it.
    if (axisIn < 0 || tMin < 0 || tMin > maxDistance)
        return std::nullopt;
    Vector3 localNormal;
    (axisIn == 0 ? localNormal.x : axisIn == 1 ? localNormal.y : localNormal.z) = signIn;
    RaycastHit hit;
    hit.distance = tMin;
    hit.point = ray.GetPoint(tMin);
    hit.normal = WorldNormal(toLocal, localNormal);
    return hit;
}

Vector3 SphereCollider::WorldCenter() const
{
    return GetTransform().TransformPoint(_center);
}

float SphereCollider::WorldRadius() const
{
    Vector3 s = GetTransform().LossyScale();
    // The largest axis scale is used so that the shape stays a sphere: radius 0.5 under scale (1,
    // 2, -3) gives 1.5.
    return _radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::WorldBounds() const
{
    float r = WorldRadius();
    return Bounds(WorldCenter(), Vector3(2 * r, 2 * r, 2 * r));
}

// Solves t² + 2bt + cc = 0 for the nearer root. The t² factor is taken as 1, so the ray direction
// must have unit length. From 5 units in front of a sphere of radius 1, b = -5 and cc = 24, the
// discriminant is 1 and t = 4.
std::optional<RaycastHit> SphereCollider::RaycastShape(const Ray& ray, float maxDistance) const
{
    Vector3 c = WorldCenter();
    float r = WorldRadius();
    Vector3 m = ray.origin - c;
    float b = Vector3::Dot(m, ray.direction);
    float cc = m.SqrMagnitude() - r * r;
    // Inside (cc <= 0) or pointing away: no hit.
    if (cc <= 0 || b > 0)
        return std::nullopt;
    float discriminant = b * b - cc;
    if (discriminant < 0)
        return std::nullopt;
    float t = -b - std::sqrt(discriminant);
    if (t < 0 || t > maxDistance)
        return std::nullopt;
    RaycastHit hit;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = (hit.point - c).Normalized();
    return hit;
}

Bounds MeshCollider::WorldBounds() const
{
    // Without a mesh the box shrinks to a point at the object's position.
    if (!_mesh)
        return Bounds(GetTransform().Position(), Vector3::Zero());
    return TransformBounds(GetTransform().LocalToWorldMatrix(), _mesh->LocalBounds());
}

// Tests each triangle in turn and keeps the nearest hit, solving for the distance and the weights
// u and v of the second and third corner. The cost grows with the number of triangles.
std::optional<RaycastHit> MeshCollider::RaycastShape(const Ray& ray, float maxDistance) const
{
    if (!_mesh)
        return std::nullopt;
    const CollisionMesh& mesh = *_mesh;
    const Transform& t = GetTransform();
    Matrix4x4 toLocal = t.WorldToLocalMatrix();
    Vector3 o = toLocal.MultiplyPoint3x4(ray.origin);
    Vector3 d = toLocal.MultiplyVector(ray.direction);
    bool backfaces = Physics::QueriesHitBackfaces();
    size_t vertexCount = mesh.vertices.size();
    // Texture coordinates are used only when there is one per vertex; otherwise the hit keeps its
    // default.
    bool hasUv = mesh.uv.size() == vertexCount;

    std::optional<RaycastHit> best;
    // Starts at the range limit and shrinks with each hit, so one comparison checks both range and
    // nearness. At equal distances the later triangle wins.
    float bestT = maxDistance;
    // The bound leaves out an incomplete group of indices at the end.
    for (size_t tri = 0; tri + 2 < mesh.triangles.size(); tri += 3)
    {
        int32_t i0 = mesh.triangles[tri], i1 = mesh.triangles[tri + 1], i2 = mesh.triangles[tri + 2];
        // Indices outside the vertex list are skipped, not read.
        if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(i0) >= vertexCount ||
            static_cast<size_t>(i1) >= vertexCount || static_cast<size_t>(i2) >= vertexCount)
            continue;
        Vector3 v0 = mesh.vertices[i0], v1 = mesh.vertices[i1], v2 = mesh.vertices[i2];
        Vector3 e1 = v1 - v0, e2 = v2 - v0;
        Vector3 p = Vector3::Cross(d, e2);
        float det = Vector3::Dot(e1, p);
        // The ray runs parallel to the triangle, or the triangle has no area.
        if (std::fabs(det) < 1e-12f)
            continue;
        float inv = 1.0f / det;
        Vector3 s = o - v0;
        float u = Vector3::Dot(s, p) * inv;
        if (u < 0 || u > 1)
            continue;
        Vector3 q = Vector3::Cross(s, e1);
        float v = Vector3::Dot(d, q) * inv;
        if (v < 0 || u + v > 1)
            continue;
        float distance = Vector3::Dot(e2, q) * inv;
        if (distance < 0 || distance > bestT)
            continue;
        // Front faces are wound clockwise seen from the front: their normal is e1 x e2.
        Vector3 normal = WorldNormal(toLocal, Vector3::Cross(e1, e2));
        // The normal points out of the front side, so a non-negative product means the ray comes
        // from behind or grazes the surface.
        if (!backfaces && Vector3::Dot(normal, ray.direction) >= 0)
            continue;
        RaycastHit hit;
        hit.distance = distance;
        hit.point = ray.GetPoint(distance);
        hit.normal = normal;
        // Counts position in the index list, skipped triangles included.
        hit.triangleIndex = static_cast<int>(tri / 3);
        hit.barycentricCoordinate = {1 - u - v, u, v};
        if (hasUv)
            hit.textureCoord = mesh.uv[i0] * (1 - u - v) + mesh.uv[i1] * u + mesh.uv[i2] * v;
        best = hit;
        bestT = distance;
    }
    return best;
}

// Builds 24 vertices and 12 triangles. Corners are not shared between faces, so each face has its
// own full set of texture coordinates.
CollisionMesh CollisionMesh::Box(Vector3 center, Vector3 size)
{
    CollisionMesh mesh;
    Vector3 h = size * 0.5f;
    // Four corners per face, each seen from outside as (bottom-left, top-left, top-right,
    // bottom-right), so that (0,1,2) and (0,2,3) wind clockwise from the front.
    auto face = [&](Vector3 n, Vector3 up, Vector3 right)
    {
        Vector3 c = center + Vector3::Scale(n, h);
        Vector3 u = Vector3::Scale(up, h), r = Vector3::Scale(right, h);
        // Taken before the insertion, so the second face starts at 4 and uses 4, 5, 6 and 4, 6, 7.
        int32_t base = static_cast<int32_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {c - r - u, c - r + u, c + r + u, c + r - u});
        mesh.uv.insert(mesh.uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // In each call the cross product of `up` and `right` must equal the normal, as in y × -x = z
    // for the second face; otherwise the face is wound inwards.
    face({0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    face({0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    face({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    face({-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    face({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    face({0, -1, 0}, {0, 0, -1}, {1, 0, 0});
    return mesh;
}

CollisionMesh CollisionMesh::Quad(Vector3 center, float width, float depth)
{
    CollisionMesh mesh;
    float w = width * 0.5f, d = depth * 0.5f;
    // Lies flat in the xz plane and is wound to face +y, so rays from below hit it only when
    // backface hits are on.
    mesh.vertices = {center + Vector3(-w, 0, -d), center + Vector3(-w, 0, d), center + Vector3(w, 0, d),
                     center + Vector3(w, 0, -d)};
    mesh.uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    return mesh;
}

} // namespace Zenvar::Engine
