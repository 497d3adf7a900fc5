/*
 * Keeps one headless 64 by 48 device for a whole suite, puts the render target back to the screen
 * around each test, and supplies quads and pixel reads.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/Graphics.h"
#include "platform/gfx/RenderTexture.h"

namespace Zenvar::Testing
{

using namespace Engine;

std::unique_ptr<GraphicsDevice> GfxTest::s_device;

void GfxTest::SetUpTestSuite()
{
    s_device = GraphicsDevice::CreateHeadless(64, 48);
}

void GfxTest::TearDownTestSuite()
{
    s_device.reset();
}

void GfxTest::SetUp()
{
    RenderTexture::SetActive(nullptr);
    // The same size as the device, so that one unit is one pixel.
    Graphics::LoadPixelMatrix(64, 48);
    // Warm the device's own objects so that they do not count as a test's leak.
    Graphics::WhiteTexture();
    Graphics::BlitMaterial();
}

void GfxTest::TearDown()
{
    // The screen becomes the target first, so that no temporary is still active when the unused
    // ones are released.
    RenderTexture::SetActive(nullptr);
    RenderTexture::ReleaseUnusedTemporaries();
}

std::unique_ptr<Mesh> GfxTest::Quad(float x0, float y0, float x1, float y1, float z)
{
    auto mesh = std::make_unique<Mesh>();
    Vector3 v[] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    Vector2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int tri[] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(v);
    mesh->SetUVs(0, uv);
    mesh->SetTriangles(tri);
    return mesh;
}

Rgba PixelAt(const Imaging::Image& image, int x, int yFromTop)
{
    const uint8_t* p = image.Pixel(x, yFromTop);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace Zenvar::Testing
