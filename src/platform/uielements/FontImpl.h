#pragma once

// The FreeType and HarfBuzz state behind a Font, shared by the font and the text
// layout inside this library only.

#include "platform/uielements/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <unordered_map>

namespace Zenvar::UIElements
{

struct Font::Impl
{
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    bool color = false;
    float strikePpem = 0; // bitmap-only fonts: the size of their one strike
    float currentSize = -1;
    mutable std::unordered_map<uint64_t, GlyphBitmap> glyphs;

    // Sets the face to a pixel size; returns the factor from face units at that
    // setting to the requested size (1 for scalable fonts).
    float SetSize(float size)
    {
        if (size == currentSize)
            return strikePpem > 0 ? size / strikePpem : 1.0f;
        currentSize = size;
        if (strikePpem > 0)
        {
            FT_Select_Size(face, 0);
            hb_ft_font_changed(hb);
            return size / strikePpem;
        }
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
        hb_ft_font_changed(hb);
        return 1.0f;
    }
};

} // namespace Zenvar::UIElements
