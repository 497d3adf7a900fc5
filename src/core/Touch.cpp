/*
 * Stores a finger's events in a ring of 20 entries and fits a line through the recent ones to get
 * its velocity. Track starts a new life with an empty ring, AddEvent converts and stores an event,
 * and Velocity runs the fit afresh on each read, leaving confidence and degree behind for their
 * getters. Positions are kept in points and history times in nanoseconds.
 */
#include "core/Touch.h"

#include "platform/engine/Time.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zenvar
{

namespace
{

// Seconds to whole milliseconds, truncated; a value out of range (infinite, NaN)
// gives the most negative 64-bit number, as the platform's conversion does.
int64_t ToMilliseconds(double seconds)
{
    double ms = seconds * 1000.0;
    // Written as a negated less-than so that NaN, for which the comparison is false, is caught
    // too.
    if (!(std::fabs(ms) < 9.2e18))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ms);
}

// Wrapping multiplication, as the platform's unchecked arithmetic does.
int64_t ToNanoseconds(int64_t ms)
{
    return static_cast<int64_t>(static_cast<uint64_t>(ms) * 1'000'000ull);
}

float Dot(const float* a, const float* b, int m)
{
    float r = 0;
    for (int h = 0; h < m; ++h)
        r += a[h] * b[h];
    return r;
}

} // namespace

bool Touch::WasUpdated() const { return _lastFrameUpdated == Engine::Time::FrameCount(); }

Engine::Vector2 Touch::InitialPosition() const
{
    // The first event after Track lands in entry 0. If that entry is empty, as before any event or
    // once a stationary one has cleared the ring, the current position stands in.
    return _history[0].EventTime != 0 ? _history[0].Position : _position;
}

int64_t Touch::InitialTimestamp() const
{
    return _history[0].EventTime != 0 ? _history[0].EventTime / 1'000'000 : Timestamp();
}

void Touch::ClearHistory()
{
    // Resetting the times is enough, as readers test them before using a position; _index keeps
    // its place.
    for (auto& m : _history)
        m.EventTime = 0;
}

void Touch::Track(int id, bool primary)
{
    _id = id;
    _isPrimary = primary;
    _lastFrameUpdated = 0;
    _index = -1;
    ClearHistory();
}

void Touch::Untrack()
{
    _index = -1;
    ClearHistory();
    _isPrimary = false;
}

void Touch::AddEvent(Engine::TouchPhase phase, double time, Engine::Vector2 screenPosition)
{
    _lastFrameUpdated = Engine::Time::FrameCount();
    int64_t t = ToMilliseconds(time);
    // A rest drops the movement before it from the velocity. This must come before the new entry
    // is stored, or that would be lost as well.
    if (phase == Engine::TouchPhase::Stationary)
        ClearHistory();
    _phase = phase;
    float s = Engine::Input::DisplayScale();
    // Flips y and scales: at height 2000 and scale 2, the pixel (100, 1800) becomes the point (50,
    // 100).
    _position = {screenPosition.x / s, (static_cast<float>(Engine::Input::ScreenHeight()) - screenPosition.y) / s};
    _index = _index + 1 >= HistorySize ? 0 : _index + 1;
    _lastEventTime = t;
    _history[static_cast<size_t>(_index)] = Movement{ToNanoseconds(t), _position};
}

Engine::Vector2 Touch::Velocity()
{
    Engine::Vector2 v;
    // Coefficient 1 is the slope, in points per second because the fit's times are in seconds.
    if (Estimate() && _estimatorDegree >= 1)
        v = {_xcoeff[1], _ycoeff[1]};
    constexpr float maxValue = std::numeric_limits<float>::max();
    v.x = std::clamp(v.x, -maxValue, maxValue);
    v.y = std::clamp(v.y, -maxValue, maxValue);
    _calculatedVelocity = v;
    return v;
}

bool Touch::Estimate()
{
    _estimatorTime = 0;
    _estimatorDegree = 0;
    _estimatorConfidence = 0;
    for (int i = 0; i <= Degree; ++i)
        _xcoeff[i] = _ycoeff[i] = 0;
    if (_index < 0)
        return false;

    const Movement& newest = _history[static_cast<size_t>(_index)];
    int m = 0;
    int index = _index;
    while (m < HistorySize)
    {
        const Movement& movement = _history[static_cast<size_t>(index)];
        if (movement.EventTime == 0)
            break;
        int64_t age = newest.EventTime - movement.EventTime;
        if (age > HorizonNanoseconds)
            break;
        _x[m] = movement.Position.x;
        _y[m] = movement.Position.y;
        _w[m] = 1.0f;
        // Zero for the newest sample and negative for older ones, so coefficient 0 is the fitted
        // position at the newest event. Positions 0, 5 and 10 at -0.02, -0.01 and 0 s give a slope
        // of 500.
        _time[m] = static_cast<float>(-age) / 1'000'000'000.0f;
        ++m;
        index = index == 0 ? HistorySize - 1 : index - 1;
    }
    if (m == 0)
        return false;

    if (m >= 2)
    {
        float xdet = 0, ydet = 0;
        if (SolveLeastSquares(_time, _x, _w, m, _xcoeff, xdet) && SolveLeastSquares(_time, _y, _w, m, _ycoeff, ydet))
        {
            _estimatorTime = newest.EventTime;
            _estimatorDegree = Degree;
            _estimatorConfidence = xdet * ydet;
            return true;
        }
    }
    // A single point, or samples too close to fit.
    _xcoeff[0] = _x[0];
    _ycoeff[0] = _y[0];
    for (int i = 1; i <= Degree; ++i)
        _xcoeff[i] = _ycoeff[i] = 0;
    _estimatorDegree = 0;
    _estimatorConfidence = 1;
    return true;
}

// Weighted polynomial fit by QR decomposition with Gram-Schmidt orthogonalisation.
bool Touch::SolveLeastSquares(const float* x, const float* y, const float* w, int m, float* outB, float& outDet)
{
    constexpr int n = Degree + 1;
    for (int h = 0; h < m; ++h)
    {
        _mA[0][h] = w[h];
        for (int i = 1; i < n; ++i)
            _mA[i][h] = _mA[i - 1][h] * x[h];
    }
    for (int j = 0; j < n; ++j)
    {
        for (int h = 0; h < m; ++h)
            _mQ[j][h] = _mA[j][h];
        for (int i = 0; i < j; ++i)
        {
            float dot = Dot(_mQ[j], _mQ[i], m);
            for (int h = 0; h < m; ++h)
                _mQ[j][h] -= dot * _mQ[i][h];
        }
        float norm = std::sqrt(Dot(_mQ[j], _mQ[j], m));
        // Almost nothing is left of this column once the earlier ones are taken out, as when all
        // samples share one time; dividing by such a norm would give meaningless coefficients.
        if (norm < 0.000001f)
            return false;
        float invNorm = 1.0f / norm;
        for (int h = 0; h < m; ++h)
            _mQ[j][h] *= invNorm;
        for (int i = 0; i < n; ++i)
            _mR[j][i] = i < j ? 0 : Dot(_mQ[j], _mA[i], m);
    }
    for (int h = 0; h < m; ++h)
        _mWY[h] = y[h] * w[h];
    // R is upper triangular, so the highest coefficient is solved first and each lower one
    // subtracts those already found.
    for (int i = n - 1; i >= 0; --i)
    {
        outB[i] = Dot(_mQ[i], _mWY, m);
        for (int k = n - 1; k > i; --k)
            outB[i] -= _mR[i][k] * outB[k];
        outB[i] /= _mR[i][i];
    }

    float ymean = 0;
    for (int h = 0; h < m; ++h)
        ymean += y[h];
    ymean /= static_cast<float>(m);
    float sserr = 0, sstot = 0;
    for (int h = 0; h < m; ++h)
    {
        float err = y[h] - outB[0];
        float term = 1;
        for (int i = 1; i < n; ++i)
        {
            term *= x[h];
            err -= term * outB[i];
        }
        sserr += w[h] * w[h] * err * err;
        float var = y[h] - ymean;
        sstot += w[h] * w[h] * var * var;
    }
    // The share of the variance that the line explains. An axis that hardly moved gives 1, which
    // avoids a division by zero and leaves the other axis to decide the product.
    outDet = sstot > 0.000001f ? 1.0f - sserr / sstot : 1.0f;
    return true;
}

} // namespace Zenvar
