#pragma once

namespace Zenvar::Engine
{

// Points of a camera's render where passes of render features run.
enum class RenderPassEvent
{
    BeforeRendering = 0,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    AfterRendering = 1000,
};

} // namespace Zenvar::Engine
