/*
 * Holds a float rectangle as a corner and a size and works out the far edges on demand: (10, 20,
 * 30, 40) ends at x 40 and y 60. Nothing checks the sign of the size, so a negative width puts
 * xMax() below xMin().
 */
#pragma once

#include "platform/engine/Vector2.h"

namespace Zenvar::Engine
{

// A rectangle of floats: (x, y) is the minimum corner.
struct Rect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_)
    {
    }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 Position() const { return {x, y}; }
    Vector2 Size() const { return {width, height}; }

    friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
};

} // namespace Zenvar::Engine
