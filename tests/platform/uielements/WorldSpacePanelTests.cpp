/*
 * Compares panels drawn on a graphics device with PanelRenderer's image of the same panel, byte
 * for byte. One test goes through a render texture, the other through the device's screen. Both
 * need a headless device first and are skipped where none can be created.
 */
#include "platform/base/Exceptions.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/uielements/PanelPresenter.h"
#include "platform/uielements/PanelRenderer.h"
#include "platform/uielements/VisualElement.h"
#include "platform/uielements/WorldSpacePanel.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::UIElements;

TEST(WorldSpacePanels, RenderTextureShowsThePaintersPixels)
{
    // Declared before the panel, so it is destroyed after it; locals are released in reverse
    // order.
    std::unique_ptr<Engine::GraphicsDevice> device;
    try
    {
        device = Engine::GraphicsDevice::CreateHeadless(64, 48);
    }
    catch (const std::exception& e)
    {
        GTEST_SKIP() << "no headless graphics device: " << e.what();
    }
    WorldSpacePanel world(80, 40);
    auto box = std::make_shared<VisualElement>();
    box->Style().SetFromText("width", "30px");
    box->Style().SetFromText("height", "20px");
    box->Style().SetFromText("background-color", "#ff8000");
    box->Style().SetFromText("border-radius", "6px");
    world.Panel().VisualTree().Add(box);
    // Render reports whether it painted. The second call finds no change and returns false, while
    // the colour change further down makes it paint again.
    EXPECT_TRUE(world.Render());
    EXPECT_FALSE(world.Render()) << "nothing changed, nothing painted";
    auto fromTexture = world.Target().ReadPixels();
    auto fromPainter = PanelRenderer::Render(world.Panel());
    ASSERT_EQ(fromTexture.Width, 80);
    ASSERT_EQ(fromTexture.Height, 40);
    EXPECT_EQ(fromTexture.Rgba, fromPainter.Rgba);
    // This pixel lies well inside the 30 by 20 box, clear of its 6 px corners, so it shows the
    // plain fill: ff is 255 and 80 is 128. Pixel (0, 0) falls outside the corner's curve and stays
    // transparent.
    EXPECT_EQ(fromTexture.Pixel(10, 10)[0], 255);
    EXPECT_EQ(fromTexture.Pixel(10, 10)[1], 128);
    EXPECT_EQ(fromTexture.Pixel(0, 0)[3], 0) << "rounded corner";
    box->Style().SetFromText("background-color", "#0000ff");
    EXPECT_TRUE(world.Render());
    EXPECT_EQ(world.Target().ReadPixels().Pixel(10, 10)[2], 255);
}

TEST(WorldSpacePanels, ScreenShowsTheSamePixelsAsAHeadlessCapture)
{
    std::unique_ptr<Engine::GraphicsDevice> device;
    try
    {
        device = Engine::GraphicsDevice::CreateHeadless(64, 48);
    }
    catch (const std::exception& e)
    {
        GTEST_SKIP() << "no headless graphics device: " << e.what();
    }
    PanelSettings settings;
    // The display area equals the device's 64 by 48 size, which the size checks below depend on.
    settings.displayRect = {0, 0, 64, 48};
    Panel panel(settings);
    auto box = std::make_shared<VisualElement>();
    box->Style().SetFromText("margin", "5px");
    box->Style().SetFromText("height", "30px");
    box->Style().SetFromText("border-width", "2px");
    box->Style().SetFromText("border-color", "#00ff00");
    box->Style().SetFromText("border-radius", "8px");
    // A half-transparent fill under an opaque border makes blending part of the comparison, not
    // just coverage.
    box->Style().SetFromText("background-color", "rgba(255, 0, 0, 0.5)");
    panel.VisualTree().Add(box);
    PanelPresenter presenter;
    EXPECT_TRUE(presenter.Present(panel, nullptr));
    auto screen = device->Screen().ReadPixels();
    auto painted = PanelRenderer::Render(panel);
    ASSERT_EQ(screen.Width, painted.Width);
    ASSERT_EQ(screen.Height, painted.Height);
    EXPECT_EQ(screen.Rgba, painted.Rgba);
}
