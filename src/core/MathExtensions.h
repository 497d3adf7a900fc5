#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/BoundsInt.h"
#include "platform/engine/Rect.h"
#include "platform/engine/RectInt.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector2Int.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector3Int.h"

namespace Zenvar
{

// Helpers over vectors, integer grids, rectangles, boxes and angles. Every
// rounding named "round" goes half to even in double precision; conversions of
// values that do not fit an int give the smallest int instead of undefined
// behaviour; integer arithmetic wraps in 32 bits.
struct MathExtensions
{
    static Engine::Vector3 Reciprocal(Engine::Vector3 v);
    static Engine::Vector3 Snap(Engine::Vector3 v, float snap = 0.25f);
    static float Snap(float v, float snap = 0.25f);

    static Engine::Vector3 ZeroX(Engine::Vector3 v) { return {0, v.y, v.z}; }
    static Engine::Vector3 ZeroY(Engine::Vector3 v) { return {v.x, 0, v.z}; }
    static Engine::Vector3 ZeroZ(Engine::Vector3 v) { return {v.x, v.y, 0}; }
    static Engine::Vector3 ZeroXZ(Engine::Vector3 v) { return {0, v.y, 0}; }
    static Engine::Vector3Int ZeroX(Engine::Vector3Int v) { return {0, v.y, v.z}; }
    static Engine::Vector3Int ZeroY(Engine::Vector3Int v) { return {v.x, 0, v.z}; }
    static Engine::Vector3Int ZeroZ(Engine::Vector3Int v) { return {v.x, v.y, 0}; }

    static Engine::Vector3 SetX(Engine::Vector3 v, float x) { return {x, v.y, v.z}; }
    static Engine::Vector3 SetY(Engine::Vector3 v, float y) { return {v.x, y, v.z}; }
    static Engine::Vector3 SetZ(Engine::Vector3 v, float z) { return {v.x, v.y, z}; }
    static Engine::Vector3 SetXZ(Engine::Vector3 v, float x, float z) { return {x, v.y, z}; }
    static Engine::Vector3 SetSignX(Engine::Vector3 v, bool positive);

    static Engine::Vector2 ToXY(Engine::Vector3 v) { return {v.x, v.y}; }
    static Engine::Vector3 ToXYZ(Engine::Vector2 v) { return {v.x, v.y, 0}; }
    static Engine::Vector3 FromXYToXZ(Engine::Vector2 v) { return {v.x, 0, v.y}; }
    static Engine::Vector2 ToXZ(Engine::Vector3 v) { return {v.x, v.z}; }
    static Engine::Vector2Int ToXZ(Engine::Vector3Int v) { return {v.x, v.z}; }

    // Each component floored.
    static Engine::Vector3Int ToVector3Int(Engine::Vector3 v) { return FloorToInt(v); }
    static Engine::Vector3 ToVector3(Engine::Vector3Int v);
    static Engine::Vector3Int FloorToInt(Engine::Vector3 v);
    static Engine::Vector3Int CeilToInt(Engine::Vector3 v);
    static Engine::Vector3Int RoundToInt(Engine::Vector3 v);
    // Each component times its cells per unit, rounded half to even.
    static Engine::Vector3Int ToGridUnits(Engine::Vector3 v, Engine::Vector3Int gridDivisions);
    // Each component: floor(component x divisions) / divisions.
    static Engine::Vector3 SnapToGrid(Engine::Vector3 v, Engine::Vector3Int gridDivisions);
    // Each component halved, truncating toward zero.
    static Engine::Vector2Int Half(Engine::Vector2Int v) { return {v.x / 2, v.y / 2}; }
    static Engine::Vector3Int Half(Engine::Vector3Int v) { return {v.x / 2, v.y / 2, v.z / 2}; }
    // A range held as (low, high) widened to hold `value`.
    static Engine::Vector2Int ExpandRange(Engine::Vector2Int range, int value);
    // 0 <= v < bounds on every axis.
    static bool InBounds(Engine::Vector3Int v, Engine::Vector3Int bounds);
    // Rotated by `angle` radians.
    static Engine::Vector2 RotateYaw(Engine::Vector2 v, float angle);

    static Engine::RectInt ToRectInt(const Engine::Rect& r);
    // A rectangle in 0..1 units scaled to a width x height pixel grid.
    static Engine::RectInt FractionalToRectInt(const Engine::Rect& r, int width, int height);
    static Engine::Rect Expand(const Engine::Rect& r, float amount);
    static Engine::Rect ExpandVertical(const Engine::Rect& r, float amount);
    static Engine::Rect ExpandHorizontal(const Engine::Rect& r, float amount);
    // The smallest rectangle holding both; each one's extent runs from the smaller to
    // the larger of its two edges, so negative sizes are allowed.
    static Engine::RectInt Encapsulate(const Engine::RectInt& a, const Engine::RectInt& b);

    static Engine::Bounds Offset(const Engine::Bounds& box, Engine::Vector3 offset);
    // Minimum corner floor(min + threshold), maximum corner ceil(max - threshold).
    static Engine::BoundsInt ToBoundsInt(const Engine::Bounds& box, float roundingThreshold = 0.00001f);
    static Engine::BoundsInt Expand(const Engine::BoundsInt& box, int size);
    static Engine::Bounds ToBounds(const Engine::BoundsInt& box);

    // The truncated remainder is 1: negative odd numbers are not odd here.
    static bool IsOdd(int value) { return value % 2 == 1; }
    static int OddFloor(int value);
    static float CardinalIncrementToAngle(int increment) { return static_cast<float>(increment) * 90.0f; }
    // Whole degrees (half to even), remainder by 360 (truncated), divided by 90 (truncated).
    static int AngleToCardinalIncrement(float angle);
};

} // namespace Zenvar
