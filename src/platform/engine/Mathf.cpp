/*
 * Advances a damped spring by one time step, with the same scheme for floats and vectors. The
 * caller keeps currentVelocity between calls, as each step reads and replaces it.
 */
#include "platform/engine/Mathf.h"

#include "platform/engine/Vector3.h"

#include <algorithm>

namespace Zenvar::Engine
{

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Padé approximation of exp(-x), exact enough for frame-sized steps.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Caps the speed by limiting the gap the spring sees: maxSpeed 10 and smoothTime 0.5 allow at
    // most 5.
    change = Clamp(change, -maxChange, maxChange);
    // The spring heads for this nearer point, while originalTarget is kept for the overshoot test.
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Going from 0 to 10, an output of 10.2 makes both sides true and is set back to 10.
    if ((originalTarget - current > 0.0f) == (output > originalTarget))
    {
        output = originalTarget;
        currentVelocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTarget = target;
    // Limits the length rather than each axis, which keeps the direction.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    Vector3 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Never past the target.
    if (Dot(originalTarget - current, output - originalTarget) > 0)
    {
        // A positive dot product means the step ended beyond the target as seen from `current`.
        output = originalTarget;
        currentVelocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : Zero();
    }
    return output;
}

} // namespace Zenvar::Engine
