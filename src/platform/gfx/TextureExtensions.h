#pragma once

#include "platform/engine/Color.h"

namespace Zenvar::Engine
{

class Texture2D;

// Pixel filling of textures; the pixels are not uploaded (the caller applies).
class TextureExtensions
{
public:
    // Every pixel of the rectangle starting at (x, y), column by column.
    static void FillSolidColor(Texture2D& texture, int x, int y, int width, int height, const Color& color);
    // The whole texture.
    static void FillSolidColor(Texture2D& texture, const Color& color);
};

} // namespace Zenvar::Engine
