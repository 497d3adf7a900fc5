#pragma once

#include "platform/engine/Color32.h"
#include "platform/gfx/Texture.h"

#include <span>
#include <vector>

namespace Zenvar::Engine
{

// A readable RGBA32 volume (the light grid); x fastest, then y, then z.
class Texture3D : public Texture
{
public:
    Texture3D(int width, int height, int depth);

    int Depth() const { return _depth; }
    uint32_t NativeTarget() const override;

    void SetPixels32(std::span<const Color32> colors);
    const std::vector<Color32>& GetPixels32() const { return _data; }
    void SetPixel(int x, int y, int z, Color32 color);
    Color32 GetPixel(int x, int y, int z) const;
    void Apply();

private:
    size_t Index(int x, int y, int z) const;
    int _depth;
    std::vector<Color32> _data;
};

} // namespace Zenvar::Engine
