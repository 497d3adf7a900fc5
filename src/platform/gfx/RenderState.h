/*
 * Plain values describing how a material draws, with defaults that suit an opaque surface.
 */
#pragma once

namespace Zenvar::Engine
{

enum class BlendMode
{
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha,
};

enum class CompareFunction
{
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always,
};

enum class CullMode
{
    Off,
    Front,
    Back,
};

// Fixed-function state a material draws with.
struct RenderState
{
    bool Blend = false;
    // One and Zero give source * 1 + destination * 0, so turning Blend on alone still overwrites
    // the target.
    BlendMode SrcBlend = BlendMode::One;
    BlendMode DstBlend = BlendMode::Zero;
    bool ZWrite = true;
    CompareFunction ZTest = CompareFunction::LessEqual;
    CullMode Cull = CullMode::Back;

    friend bool operator==(const RenderState&, const RenderState&) = default;
};

// The render queues of the opaque and transparent passes.
namespace RenderQueue
{
// RenderPipeline splits at 2500: queues up to AlphaTest sort near to far, Transparent and Overlay
// far to near.
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
} // namespace RenderQueue

} // namespace Zenvar::Engine
