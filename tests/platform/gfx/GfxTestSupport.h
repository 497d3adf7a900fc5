#pragma once

#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/Mesh.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace Zenvar::Testing
{

// One headless device for a test suite; every test starts on the screen target.
class GfxTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static Engine::GraphicsDevice& Device() { return *s_device; }

    // A quad in the z plane from (x0, y0) to (x1, y1), uv 0..1 across it, wound counter-clockwise.
    static std::unique_ptr<Engine::Mesh> Quad(float x0, float y0, float x1, float y1, float z = 0);

private:
    static std::unique_ptr<Engine::GraphicsDevice> s_device;
};

using Rgba = std::array<int, 4>;
Rgba PixelAt(const Imaging::Image& image, int x, int yFromTop);

// The vertex stage of a test shader that draws a quad as it is given: position
// through, uv into `v_uv`.
inline const std::string PassThroughVertex = R"(
#vertex
in vec3 a_Position;
in vec2 a_UV0;
out vec2 v_uv;
void main() { v_uv = a_UV0; gl_Position = vec4(a_Position, 1.0); }
)";

// Opaque pixels as read back.
inline constexpr Rgba Black{0, 0, 0, 255};
inline constexpr Rgba Red{255, 0, 0, 255};
inline constexpr Rgba Green{0, 255, 0, 255};
inline constexpr Rgba Blue{0, 0, 255, 255};
inline constexpr Rgba White{255, 255, 255, 255};

} // namespace Zenvar::Testing
