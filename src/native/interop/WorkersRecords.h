#pragma once

// The records that cross the boundary of the native picture library. Layouts are
// fixed (little-endian, 8-byte pointers): callers fill them in place and the library
// reads them as raw memory, so every size and offset is checked at compile time.

#include <cstddef>
#include <cstdint>

namespace Zenvar::Native
{

static_assert(sizeof(void*) == 8, "The records are laid out for 64-bit pointers");

// A decoded picture owned by the library; freed with "ImageFree".
struct NativeImageData
{
    int32_t Width;
    int32_t Height;
    int32_t OffsetX;
    int32_t OffsetY;
    int32_t BytesPerPixel; // 3 or 4
    int32_t FrameCount;    // 0 or less for a still picture
    int32_t* FrameDurations; // milliseconds per frame, or null
    uint8_t* Rgba;         // frames one after another, rows from the top
};
static_assert(sizeof(NativeImageData) == 40);
static_assert(offsetof(NativeImageData, FrameCount) == 20);
static_assert(offsetof(NativeImageData, FrameDurations) == 24);
static_assert(offsetof(NativeImageData, Rgba) == 32);

enum class Encoding : uint32_t
{
    WebP = 0
};

#pragma pack(push, 1)
// The bytes of an encoded picture owned by the library; freed with "EncodeFree".
struct EncodedImage
{
    uint32_t Size;
    uint8_t* Data;
    uint32_t Encoding;
};
#pragma pack(pop)
static_assert(sizeof(EncodedImage) == 16);
static_assert(offsetof(EncodedImage, Data) == 4);
static_assert(offsetof(EncodedImage, Encoding) == 12);

// The document rectangle "SvgLoad" reports.
struct SvgRect
{
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
};
static_assert(sizeof(SvgRect) == 16);

struct Rgba32
{
    uint8_t R;
    uint8_t G;
    uint8_t B;
    uint8_t A;
};
static_assert(sizeof(Rgba32) == 4);

// Draw colour `From` as `To`.
struct ColorSwap
{
    Rgba32 From;
    Rgba32 To;
};
static_assert(sizeof(ColorSwap) == 8);

constexpr int32_t MaxColorSwaps = 32;

struct RectInt32
{
    int32_t XMin;
    int32_t YMin;
    int32_t Width;
    int32_t Height;
};
static_assert(sizeof(RectInt32) == 16);

#pragma pack(push, 1)
// One drawn placeholder of a character side. `AtlasRect` is written by the atlas
// renderer: where the group was placed, in pixels (width or height 0: not placed).
struct RenderGroup
{
    uint64_t Hash;
    int32_t SlotIndex;
    int32_t PlaceholderIndex;
    RectInt32 Rect;
    int32_t OffsetX;
    int32_t OffsetY;
    RectInt32 AtlasRect;
};
#pragma pack(pop)
static_assert(sizeof(RenderGroup) == 56);
static_assert(offsetof(RenderGroup, SlotIndex) == 8);
static_assert(offsetof(RenderGroup, PlaceholderIndex) == 12);
static_assert(offsetof(RenderGroup, Rect) == 16);
static_assert(offsetof(RenderGroup, OffsetX) == 32);
static_assert(offsetof(RenderGroup, OffsetY) == 36);
static_assert(offsetof(RenderGroup, AtlasRect) == 40);

#pragma pack(push, 4)
// One drawn attachment; a replaced attachment has Hash, Svg and Group 0.
struct RenderAttachment
{
    uint64_t Hash;
    void* Svg;
    RenderGroup* Group;
    RectInt32 Rect;
    int32_t ColorSwapCount; // at most MaxColorSwaps
    ColorSwap* ColorSwaps;
};
#pragma pack(pop)
static_assert(sizeof(RenderAttachment) == 52);
static_assert(offsetof(RenderAttachment, Svg) == 8);
static_assert(offsetof(RenderAttachment, Group) == 16);
static_assert(offsetof(RenderAttachment, Rect) == 24);
static_assert(offsetof(RenderAttachment, ColorSwapCount) == 40);
static_assert(offsetof(RenderAttachment, ColorSwaps) == 44);

#pragma pack(push, 4)
// One layer of a layered SVG picture.
struct RasterizeLayer
{
    float PivotX;
    float PivotY;
    void* Svg;
    int32_t PaletteSwapCount;
    ColorSwap* PaletteSwaps;
};
#pragma pack(pop)
static_assert(sizeof(RasterizeLayer) == 28);
static_assert(offsetof(RasterizeLayer, Svg) == 8);
static_assert(offsetof(RasterizeLayer, PaletteSwapCount) == 16);
static_assert(offsetof(RasterizeLayer, PaletteSwaps) == 20);

#pragma pack(push, 1)
struct RenderBackground
{
    Rgba32 Color;
};
struct RenderBounds
{
    int32_t MinX;
    int32_t MinY;
    int32_t MaxX;
    int32_t MaxY;
};
struct RenderShadow
{
    float OffsetX;
    float OffsetY;
    Rgba32 Color;
    int32_t BlurDownSample;
    int32_t BlurIterations;
    uint32_t BlurRadius;
};
// A flat character picture: the groups and attachments of one side, a background,
// an optional frame and an optional shadow.
struct RenderOptions
{
    RenderGroup* Groups;
    int32_t GroupCount;
    RenderAttachment* Attachments;
    int32_t AttachmentCount;
    RenderBackground* Background;
    RenderBounds* Bounds;
    RenderShadow* Shadow;
    int32_t ImageWidth;
    int32_t ImageHeight;
};
#pragma pack(pop)
static_assert(sizeof(RenderBackground) == 4);
static_assert(sizeof(RenderBounds) == 16);
static_assert(sizeof(RenderShadow) == 24);
static_assert(offsetof(RenderShadow, Color) == 8);
static_assert(offsetof(RenderShadow, BlurRadius) == 20);
static_assert(sizeof(RenderOptions) == 56);
static_assert(offsetof(RenderOptions, GroupCount) == 8);
static_assert(offsetof(RenderOptions, Attachments) == 12);
static_assert(offsetof(RenderOptions, AttachmentCount) == 20);
static_assert(offsetof(RenderOptions, Background) == 24);
static_assert(offsetof(RenderOptions, Bounds) == 32);
static_assert(offsetof(RenderOptions, Shadow) == 40);
static_assert(offsetof(RenderOptions, ImageWidth) == 48);
static_assert(offsetof(RenderOptions, ImageHeight) == 52);

} // namespace Zenvar::Native
