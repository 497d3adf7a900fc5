/*
 * Fills rectangles through `SetPixel`, which checks each pixel. A rectangle that runs outside the
 * texture therefore throws midway, with the pixels before that point already changed; an empty one
 * does nothing.
 */
#include "platform/gfx/TextureExtensions.h"

#include "platform/gfx/Texture2D.h"

namespace Zenvar::Engine
{

void TextureExtensions::FillSolidColor(Texture2D& texture, int x, int y, int width, int height,
                                       const Color& color)
{
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            texture.SetPixel(x + i, y + j, color);
}

void TextureExtensions::FillSolidColor(Texture2D& texture, const Color& color)
{
    FillSolidColor(texture, 0, 0, texture.Width(), texture.Height(), color);
}

} // namespace Zenvar::Engine
