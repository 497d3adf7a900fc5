#pragma once

#include <string>

namespace Zenvar::Skeletal
{

struct AtlasPage;

// A named rectangle of a page. Sizes are in page pixels; the offsets and the
// original size describe whitespace trimmed away when the atlas was packed.
struct AtlasRegion
{
    std::string Name;
    AtlasPage* Page = nullptr;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    float U = 0;
    float V = 0;
    float U2 = 0;
    float V2 = 0;
    float OffsetX = 0;
    float OffsetY = 0;
    int OriginalWidth = 0;
    int OriginalHeight = 0;
    // 0 or 90: a region stored turned by 90 degrees clockwise in its page.
    int Degrees = 0;
    int Index = -1;

    bool Rotate() const { return Degrees == 90; }
};

} // namespace Zenvar::Skeletal
