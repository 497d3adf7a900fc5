/*
 * Draws floats, integers and points from one shared random source. Each draw goes through the
 * source held in S(), which is the built-in generator until SetSource() puts another in. With the
 * built-in one, the same seed and the same order of calls repeat the same results. Nothing here
 * locks.
 */
#include "platform/engine/Random.h"

#include "platform/engine/Mathf.h"

#include <cmath>

namespace Zenvar::Engine
{

namespace
{

// Xorshift128 seeded through a linear congruential step, as small engines do.
class XorShiftSource final : public IRandomSource
{
public:
    explicit XorShiftSource(uint32_t seed) { Seed(seed); }
    void Seed(uint32_t seed)
    {
        // Adding i keeps the state from being all zeros, where the generator would be stuck at 0:
        // seed 0 gives _s[1] = 1.
        _s[0] = seed;
        for (int i = 1; i < 4; ++i)
            _s[i] = 1812433253u * (_s[i - 1] ^ (_s[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
    uint32_t NextUInt() override
    {
        uint32_t t = _s[0] ^ (_s[0] << 11);
        _s[0] = _s[1];
        _s[1] = _s[2];
        _s[2] = _s[3];
        _s[3] = _s[3] ^ (_s[3] >> 19) ^ t ^ (t >> 8);
        return _s[3];
    }

private:
    uint32_t _s[4];
};

struct RandomState
{
    // Declared before `source`, whose initialiser copies it.
    std::shared_ptr<XorShiftSource> builtIn = std::make_shared<XorShiftSource>(0x5EED1234u);
    std::shared_ptr<IRandomSource> source = builtIn;
};

RandomState& S()
{
    static RandomState s;
    return s;
}

} // namespace

void Random::InitState(int32_t seed)
{
    auto& s = S();
    s.builtIn->Seed(static_cast<uint32_t>(seed));
    s.source = s.builtIn;
}

void Random::SetSource(std::shared_ptr<IRandomSource> source)
{
    auto& s = S();
    s.source = source ? std::move(source) : std::shared_ptr<IRandomSource>(s.builtIn);
}

float Random::Value()
{
    // 24 bits give every float step of 0..1 with both ends reachable.
    return static_cast<float>(S().source->NextUInt() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max)
{
    if (min > max)
        std::swap(min, max);
    return min + (max - min) * Value();
}

int32_t Random::Range(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    // Widened first because the full span does not fit in int32_t: -2147483648 to 2147483647 gives
    // 4294967295.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(min + static_cast<int64_t>(S().source->NextUInt() % span));
}

Vector2 Random::InsideUnitCircle()
{
    float angle = Range(0.0f, 2 * Mathf::PI);
    // Area grows with the square of the radius, so without the root the points would crowd the
    // centre.
    float radius = std::sqrt(Value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

} // namespace Zenvar::Engine
