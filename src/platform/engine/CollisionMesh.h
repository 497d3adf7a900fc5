#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <vector>

namespace Zenvar::Engine
{

// The geometry a mesh collider tests against: vertices, triangles as index triples
// (front faces wound clockwise as seen from the front) and optional texture coordinates.
struct CollisionMesh
{
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;
    std::vector<Vector2> uv;

    Bounds LocalBounds() const
    {
        if (vertices.empty())
            return {};
        Vector3 min = vertices[0], max = vertices[0];
        for (auto& v : vertices)
        {
            min = Vector3::Min(min, v);
            max = Vector3::Max(max, v);
        }
        return Bounds::FromMinMax(min, max);
    }

    // An axis-aligned box of the given size around `center`, faces pointing out.
    static CollisionMesh Box(Vector3 center, Vector3 size);
    // A flat rectangle in the XZ plane facing up, with texture coordinates 0..1 across it.
    static CollisionMesh Quad(Vector3 center, float width, float depth);
};

} // namespace Zenvar::Engine
