#pragma once

#include "platform/engine/Color.h"

#include <vector>

namespace Zenvar::Engine
{

struct GradientColorKey
{
    Color color;
    float time = 0;
};

struct GradientAlphaKey
{
    float alpha = 1;
    float time = 0;
};

// A colour gradient given by its colour keys and alpha keys. A new gradient runs
// from opaque white to opaque white.
class Gradient
{
public:
    Gradient()
        : _colorKeys{{Color::White(), 0.0f}, {Color::White(), 1.0f}}, _alphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}}
    {
    }

    const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }
    void SetColorKeys(std::vector<GradientColorKey> keys) { _colorKeys = std::move(keys); }
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys) { _alphaKeys = std::move(keys); }
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys)
    {
        _colorKeys = std::move(colorKeys);
        _alphaKeys = std::move(alphaKeys);
    }

private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
};

} // namespace Zenvar::Engine
