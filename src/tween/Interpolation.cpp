/*
 * Computes the in-between values of integer and quaternion tweens. The integer functions mix in
 * floating point, round up on request, and leave the way back to the integer type to ClampToRange.
 * SlerpUnclamped stands apart and returns a unit quaternion unless the mix has almost no length.
 */
#include "tween/Interpolation.h"

#include <cmath>
#include <limits>

namespace Kiv::Tweening::Interpolation
{

namespace
{
template <class T, class F> T ClampToRange(F value, T fallback)
{
    // NaN fails both comparisons below and casting it to an integer is undefined, so it is
    // answered with the fallback, which the callers set to `from`.
    if (std::isnan(value))
        return fallback;
    // The limits as the float type sees them: max() + 1 is a power of two, exact in F.
    const F upper = static_cast<F>(std::numeric_limits<T>::max());
    const F lower = static_cast<F>(std::numeric_limits<T>::min());
    if (value >= upper)
        return std::numeric_limits<T>::max();
    if (value <= lower)
        return std::numeric_limits<T>::min();
    // The cast cuts towards zero: 2.5 becomes 2 and -2.5 becomes -2.
    return static_cast<T>(value);
}
} // namespace

int32_t Int(int32_t from, int32_t to, float t, bool roundUp)
{
    // The difference in a wider type: a 32-bit one would wrap for far-apart values.
    const auto difference = static_cast<float>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
    float value = difference * t + static_cast<float>(from);
    if (roundUp)
        value = std::ceil(value);
    return ClampToRange<int32_t>(value, from);
}

int64_t Long(int64_t from, int64_t to, float t, bool roundUp)
{
    // In 128 bits the difference cannot wrap, even between the smallest and the largest int64_t.
    const auto difference = static_cast<double>(static_cast<__int128>(to) - static_cast<__int128>(from));
    double value = difference * static_cast<double>(t) + static_cast<double>(from);
    if (roundUp)
        value = std::ceil(value);
    return ClampToRange<int64_t>(value, from);
}

uint32_t UInt(uint32_t from, uint32_t to, float t, bool roundUp)
{
    float value;
    // Taking the smaller from the larger keeps the unsigned difference from wrapping: from 10 to 4
    // at 0.25 gives 0.75 * 6 + 4 = 8.5, so 8, or 9 when rounding up.
    if (from < to)
        value = static_cast<float>(to - from) * t + static_cast<float>(from);
    else
        value = (1.0f - t) * static_cast<float>(from - to) + static_cast<float>(to);
    if (roundUp)
        value = std::ceil(value);
    return ClampToRange<uint32_t>(value, from);
}

uint64_t ULong(uint64_t from, uint64_t to, float t, bool roundUp)
{
    double value;
    const double td = t;
    if (from < to)
        value = static_cast<double>(to - from) * td + static_cast<double>(from);
    else
        value = (1.0 - td) * static_cast<double>(from - to) + static_cast<double>(to);
    if (roundUp)
        value = std::ceil(value);
    return ClampToRange<uint64_t>(value, from);
}

Zenvar::Engine::Quaternion SlerpUnclamped(const Zenvar::Engine::Quaternion& from,
                                          const Zenvar::Engine::Quaternion& to, float t)
{
    using Zenvar::Engine::Quaternion;
    Quaternion b = to;
    float cosine = Quaternion::Dot(from, b);
    // q and -q are the same rotation, so a negative dot product means that the negated end lies
    // nearer.
    if (cosine < 0)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    float wa;
    float wb;
    // Close to 1 the sine below nears zero and the division by it would lose its precision.
    if (cosine > 0.9995f)
    {
        // Nearly the same rotation: a straight blend, normalized below.
        wa = 1.0f - t;
        wb = t;
    }
    else
    {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    Quaternion q{wa * from.x + wb * b.x, wa * from.y + wb * b.y, wa * from.z + wb * b.z,
                 wa * from.w + wb * b.w};
    const float length = std::sqrt(Quaternion::Dot(q, q));
    if (length > 1e-12f)
        q = {q.x / length, q.y / length, q.z / length, q.w / length};
    return q;
}

} // namespace Kiv::Tweening::Interpolation
