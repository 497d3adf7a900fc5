#pragma once

#include "platform/engine/Vector2.h"
#include "platform/input/TouchPhase.h"

#include <array>
#include <cstdint>

namespace Zenvar
{

// One finger followed over its life, as the touch manager tracks it: phase, position
// in UI points (origin at the top-left, y downwards), time of its last event and a
// velocity from a least-squares line through its last 100 ms of movement.
class Touch
{
public:
    static constexpr int HistorySize = 20;
    static constexpr int Degree = 1;
    static constexpr int64_t HorizonNanoseconds = 100'000'000;

    struct Movement
    {
        // Nanoseconds; 0 marks an empty entry.
        int64_t EventTime = 0;
        Engine::Vector2 Position;
    };

    int Id() const { return _id; }
    Engine::TouchPhase Phase() const { return _phase; }
    bool IsPrimary() const { return _isPrimary; }
    Engine::Vector2 Position() const { return _position; }
    // Milliseconds.
    int64_t Timestamp() const { return _lastEventTime; }
    bool IsDone() const { return _phase == Engine::TouchPhase::Ended || _phase == Engine::TouchPhase::Canceled; }
    // Whether the touch had an event in the current frame.
    bool WasUpdated() const;

    // Points per second, from the fit; (0, 0) without two recent entries.
    Engine::Vector2 Velocity();
    Engine::Vector2 InitialPosition() const;
    int64_t InitialTimestamp() const;

    void Track(int id, bool primary);
    void Untrack();
    void Cancel() { _phase = Engine::TouchPhase::Canceled; }
    // Time in seconds; position in screen pixels with the origin at the bottom-left.
    void AddEvent(Engine::TouchPhase phase, double time, Engine::Vector2 screenPosition);

    // The fit's confidence (the product of the two determinations) after the last
    // read of Velocity, and its degree (1 for a line, 0 for a single point).
    float EstimatorConfidence() const { return _estimatorConfidence; }
    int EstimatorDegree() const { return _estimatorDegree; }

private:
    void ClearHistory();
    bool Estimate();
    bool SolveLeastSquares(const float* x, const float* y, const float* w, int m, float* outB, float& outDet);

    int32_t _lastFrameUpdated = 0;
    Engine::Vector2 _calculatedVelocity;
    int64_t _lastEventTime = 0;
    int32_t _index = -1;
    std::array<Movement, HistorySize> _history{};

    // Work storage of the fit, kept per touch so that a read allocates nothing.
    float _mA[Degree + 1][HistorySize]{};
    float _mQ[Degree + 1][HistorySize]{};
    float _mR[Degree + 1][Degree + 1]{};
    float _mWY[HistorySize]{};
    float _x[HistorySize]{};
    float _y[HistorySize]{};
    float _w[HistorySize]{};
    float _time[HistorySize]{};
    float _xcoeff[Degree + 1]{};
    float _ycoeff[Degree + 1]{};
    int64_t _estimatorTime = 0;
    int32_t _estimatorDegree = 0;
    float _estimatorConfidence = 0;

    int _id = 0;
    Engine::TouchPhase _phase = Engine::TouchPhase::None;
    bool _isPrimary = false;
    Engine::Vector2 _position;
};

} // namespace Zenvar
