/*
 * Converts and adjusts vectors, rectangles and boxes, mostly one component at a time and without
 * shared state. Float-to-int steps go through Mathf, while integer sums that could overflow are
 * done in 64 bits and brought back by Wrap. Rectangles and boxes come in two layouts: most hold a
 * corner and a size, but Engine::Bounds is built from a centre and a size, so conversions must
 * shift by half the size.
 */
#include "core/MathExtensions.h"

#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>

namespace Zenvar
{

using Engine::Mathf;

namespace
{

// Keeps the low 32 bits, so 2147483648 becomes -2147483648. Going through uint32_t gives the wrap
// without signed overflow.
int32_t Wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Counts whole steps of snap and scales back. With snap 0.25, 0.375 is 1.5 steps, which rounds to
// 2 and gives 0.5, while 0.125 is 0.5 steps, which rounds to 0.
float SnapOne(float v, float snap)
{
    return static_cast<float>(Mathf::RoundToInt(static_cast<double>(v / snap))) * snap;
}

} // namespace

Engine::Vector3 MathExtensions::Reciprocal(Engine::Vector3 v)
{
    return {1.0f / v.x, 1.0f / v.y, 1.0f / v.z};
}

Engine::Vector3 MathExtensions::Snap(Engine::Vector3 v, float snap)
{
    return {SnapOne(v.x, snap), SnapOne(v.y, snap), SnapOne(v.z, snap)};
}

float MathExtensions::Snap(float v, float snap)
{
    return SnapOne(v, snap);
}

Engine::Vector3 MathExtensions::SetSignX(Engine::Vector3 v, bool positive)
{
    float a = std::fabs(v.x);
    return {positive ? a : -a, v.y, v.z};
}

Engine::Vector3 MathExtensions::ToVector3(Engine::Vector3Int v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

Engine::Vector3Int MathExtensions::FloorToInt(Engine::Vector3 v)
{
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
}

Engine::Vector3Int MathExtensions::CeilToInt(Engine::Vector3 v)
{
    return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
}

Engine::Vector3Int MathExtensions::RoundToInt(Engine::Vector3 v)
{
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
}

// With 4 divisions, 0.625 gives 2.5 and so cell 2, while 0.875 gives 3.5 and so cell 4.
Engine::Vector3Int MathExtensions::ToGridUnits(Engine::Vector3 v, Engine::Vector3Int d)
{
    return {Mathf::RoundToInt(v.x * static_cast<float>(d.x)),
            Mathf::RoundToInt(v.y * static_cast<float>(d.y)),
            Mathf::RoundToInt(v.z * static_cast<float>(d.z))};
}

// Floors toward minus infinity, so negative values move away from zero: -0.1 with 4 divisions is
// -0.4, floored to -1, giving -0.25. Divisions must not be zero, as they are also the divisor.
Engine::Vector3 MathExtensions::SnapToGrid(Engine::Vector3 v, Engine::Vector3Int d)
{
    auto one = [](float c, int32_t divisions)
    {
        auto f = static_cast<float>(divisions);
        return std::floor(c * f) / f;
    };
    return {one(v.x, d.x), one(v.y, d.y), one(v.z, d.z)};
}

Engine::Vector2Int MathExtensions::ExpandRange(Engine::Vector2Int range, int value)
{
    return {std::min(range.x, value), std::max(range.y, value)};
}

// The upper bound is exclusive, so a bound of 0 on one axis rejects every position.
bool MathExtensions::InBounds(Engine::Vector3Int v, Engine::Vector3Int bounds)
{
    return v.x >= 0 && v.x < bounds.x && v.y >= 0 && v.y < bounds.y && v.z >= 0 && v.z < bounds.z;
}

// A positive angle turns +x toward +y: (1, 0) by a quarter turn gives about (0, 1).
Engine::Vector2 MathExtensions::RotateYaw(Engine::Vector2 v, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Engine::RectInt MathExtensions::ToRectInt(const Engine::Rect& r)
{
    return {Mathf::TruncateToInt(r.x), Mathf::TruncateToInt(r.y), Mathf::TruncateToInt(r.width),
            Mathf::TruncateToInt(r.height)};
}

// Each value is clamped separately before scaling and truncation: on a width of 100, x 0.5 and
// width 0.255 give 50 and 25.
Engine::RectInt MathExtensions::FractionalToRectInt(const Engine::Rect& r, int width, int height)
{
    auto w = static_cast<float>(width);
    auto h = static_cast<float>(height);
    return {Mathf::TruncateToInt(Mathf::Clamp01(r.x) * w), Mathf::TruncateToInt(Mathf::Clamp01(r.y) * h),
            Mathf::TruncateToInt(Mathf::Clamp01(r.width) * w),
            Mathf::TruncateToInt(Mathf::Clamp01(r.height) * h)};
}

// The size grows by twice the amount because the corner moves out by one, which keeps the centre
// in place.
Engine::Rect MathExtensions::Expand(const Engine::Rect& r, float amount)
{
    return {r.x - amount, r.y - amount, r.width + 2 * amount, r.height + 2 * amount};
}

Engine::Rect MathExtensions::ExpandVertical(const Engine::Rect& r, float amount)
{
    return {r.x, r.y - amount, r.width, r.height + 2 * amount};
}

Engine::Rect MathExtensions::ExpandHorizontal(const Engine::Rect& r, float amount)
{
    return {r.x - amount, r.y, r.width + 2 * amount, r.height};
}

// Both edges of each rectangle compete for minimum and maximum. With a at x 5, width -3 (edges 5
// and 2) and b at x 4, width 4 (edges 4 and 8), the result is x 2, width 6.
Engine::RectInt MathExtensions::Encapsulate(const Engine::RectInt& a, const Engine::RectInt& b)
{
    int64_t xMin = std::min({int64_t{a.x}, a.xMax(), int64_t{b.x}, b.xMax()});
    int64_t xMax = std::max({int64_t{a.x}, a.xMax(), int64_t{b.x}, b.xMax()});
    int64_t yMin = std::min({int64_t{a.y}, a.yMax(), int64_t{b.y}, b.yMax()});
    int64_t yMax = std::max({int64_t{a.y}, a.yMax(), int64_t{b.y}, b.yMax()});
    return {Wrap(xMin), Wrap(yMin), Wrap(xMax - xMin), Wrap(yMax - yMin)};
}

Engine::Bounds MathExtensions::Offset(const Engine::Bounds& box, Engine::Vector3 offset)
{
    return Engine::Bounds(box.center + offset, box.Size());
}

// The threshold absorbs float noise: with the default, a minimum of 0.999999 floors to 1 instead
// of 0, and a maximum of 2.000001 ceils to 2 instead of 3.
Engine::BoundsInt MathExtensions::ToBoundsInt(const Engine::Bounds& box, float threshold)
{
    Engine::Vector3 t{threshold, threshold, threshold};
    Engine::Vector3Int min = FloorToInt(box.Min() + t);
    Engine::Vector3Int max = CeilToInt(box.Max() - t);
    return {min, {Wrap(int64_t{max.x} - min.x), Wrap(int64_t{max.y} - min.y), Wrap(int64_t{max.z} - min.z)}};
}

Engine::BoundsInt MathExtensions::Expand(const Engine::BoundsInt& box, int size)
{
    const auto& p = box.position;
    const auto& s = box.size;
    return {{Wrap(int64_t{p.x} - size), Wrap(int64_t{p.y} - size), Wrap(int64_t{p.z} - size)},
            {Wrap(int64_t{s.x} + 2 * int64_t{size}), Wrap(int64_t{s.y} + 2 * int64_t{size}),
             Wrap(int64_t{s.z} + 2 * int64_t{size})}};
}

Engine::Bounds MathExtensions::ToBounds(const Engine::BoundsInt& box)
{
    Engine::Vector3 position = ToVector3(box.position);
    Engine::Vector3 size = ToVector3(box.size);
    // Position is the minimum corner, so half the size is added to reach the centre: position 0
    // and size 3 give 1.5.
    return Engine::Bounds(position + size * 0.5f, size);
}

// An even value drops by one, so 4 gives 3, while 5 stays.
int MathExtensions::OddFloor(int value)
{
    return IsOdd(value) ? value : Wrap(int64_t{value} - 1);
}

// The result lies in -3 to 3 and keeps the angle's sign: 450 leaves 90 and gives 1, 179 also gives
// 1, and -90 gives -1.
int MathExtensions::AngleToCardinalIncrement(float angle)
{
    int degrees = Mathf::RoundToInt(static_cast<double>(angle));
    return degrees % 360 / 90;
}

} // namespace Zenvar
