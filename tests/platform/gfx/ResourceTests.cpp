/*
 * Checks the lifetime, pixel access and error rules of textures, render targets, shaders and
 * meshes. The tests work through public calls and compare pixels kept on the CPU, exception types
 * and, where the wording matters, the exact message. A texture's pixels stay on the CPU until
 * Apply uploads them, and a NativeHandle of 0 shows that no GL name exists. All tests use the one
 * graphics device of the process, whose LiveNames count reveals GL names that were not given back.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/Graphics.h"
#include "platform/gfx/GraphicsException.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture2D.h"
#include "platform/gfx/Texture2DArray.h"
#include "platform/gfx/Texture3D.h"
#include "platform/gfx/TextureExtensions.h"
#include "platform/image/ImageCodec.h"

#include <thread>

using namespace Zenvar;
using namespace Zenvar::Engine;
using namespace Zenvar::Testing;

using GraphicsResources = GfxTest;

TEST_F(GraphicsResources, SecondDeviceIsRefused)
{
    EXPECT_THROW(GraphicsDevice::CreateHeadless(4, 4), InvalidOperationException);
    // The existing device is queried after the refusal, to show that the failed attempt left it
    // working.
    EXPECT_TRUE(Device().IsHeadless());
    EXPECT_FALSE(Device().RendererName().empty());
    EXPECT_EQ(Device().Screen().Width(), 64);
}

// Each format keeps what it stores and reads back with its fixed channels.
TEST_F(GraphicsResources, PixelFormatsStoreTheirChannels)
{
    // The sizes are for 2x2 pixels with no row padding: 4 * 4 = 16 bytes, 4 * 3 = 12 and 4 * 1 =
    // 4. Channels a format does not store read as fixed values: alpha as 255, the colours of
    // Alpha8 as 255, and green and blue of R8 as 0.
    struct Case
    {
        TextureFormat format;
        Color32 expected;
        size_t rawBytes;
    } cases[] = {
        {TextureFormat::RGBA32, {10, 20, 30, 40}, 16},
        {TextureFormat::RGB24, {10, 20, 30, 255}, 12},
        {TextureFormat::R8, {10, 0, 0, 255}, 4},
        {TextureFormat::Alpha8, {255, 255, 255, 40}, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.format));
        Texture2D texture(2, 2, c.format);
        texture.SetPixel32(1, 1, {10, 20, 30, 40});
        EXPECT_EQ(texture.GetPixel32(1, 1), c.expected);
        EXPECT_EQ(texture.GetRawTextureData().size(), c.rawBytes);
        texture.Apply();
        EXPECT_NE(texture.NativeHandle(), 0u);
    }
}

TEST_F(GraphicsResources, NonReadableTextureKeepsNoCopy)
{
    Texture2D texture(4, 4);
    texture.SetName("Icon");
    // The second argument gives up the CPU pixels once they are uploaded, after which both reading
    // and writing pixels are refused.
    texture.Apply(false, true);
    EXPECT_FALSE(texture.IsReadable());
    // A try block is used here because the message, which has to name the texture, is compared as
    // well as the type.
    try
    {
        texture.GetPixels32();
        FAIL();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "Texture 'Icon' is not readable");
    }
    EXPECT_THROW(texture.SetPixel(0, 0, Color::Red()), InvalidOperationException);
}

TEST_F(GraphicsResources, PixelAccessIsBoundsChecked)
{
    Texture2D texture(4, 2);
    // For a 4x2 texture x runs from 0 to 3, so 4 is the first column outside.
    EXPECT_THROW(texture.GetPixel32(4, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(texture.SetPixel32(0, -1, {}), ArgumentOutOfRangeException);
    // One colour short of the 4 * 2 = 8 that the texture needs.
    std::vector<Color32> few(7);
    EXPECT_THROW(texture.SetPixels32(few), ArgumentException);
    std::vector<Color> block(4, Color::Red());
    // A 2x2 block at x = 3 would reach columns 3 and 4. Column 3 is valid, so the next check
    // proves that the whole block is tested before its first pixel is written.
    EXPECT_THROW(texture.SetPixels(3, 0, 2, 2, block), ArgumentOutOfRangeException);
    EXPECT_EQ(texture.GetPixel32(3, 0), Color32(0, 0, 0, 0)) << "a refused block changes nothing";
    // One byte short of the 8 * 4 = 32 bytes of the full texture.
    std::vector<uint8_t> shortData(31);
    EXPECT_THROW(texture.LoadRawTextureData(shortData), ArgumentException);
}

TEST_F(GraphicsResources, LoadImageTurnsRowsBottomUp)
{
    Imaging::Image picture;
    picture.Width = 1;
    picture.Height = 2;
    picture.Rgba = {255, 0, 0, 255, 0, 0, 255, 255}; // red on top, blue below
    std::vector<uint8_t> png = Imaging::ImageCodec::EncodePng(picture);
    // Starts at 1x1 so that the load has to resize the texture to the picture's 1x2.
    Texture2D texture(1, 1);
    ASSERT_TRUE(texture.LoadImage(png));
    EXPECT_EQ(texture.Width(), 1);
    EXPECT_EQ(texture.Height(), 2);
    EXPECT_EQ(texture.GetPixel32(0, 1), Color32(255, 0, 0, 255));
    EXPECT_EQ(texture.GetPixel32(0, 0), Color32(0, 0, 255, 255));
    // Encoding turns the rows back to top first, so the result matches the original file byte for
    // byte.
    EXPECT_EQ(texture.EncodeToPNG(), png);

    // Undecodable data is reported by a false result and not by an exception, and the earlier
    // picture stays in place.
    std::vector<uint8_t> junk = {1, 2, 3};
    EXPECT_FALSE(texture.LoadImage(junk));
    EXPECT_EQ(texture.Height(), 2) << "unchanged by a failed load";
}

TEST_F(GraphicsResources, TemporaryTargetsAreReusedByDescription)
{
    RenderTexture* a = RenderTexture::GetTemporary(16, 8);
    RenderTexture* b = RenderTexture::GetTemporary(16, 8);
    // The first target has not been released yet, so an equal request must not share it.
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    // Once released, it is handed out again for the same size. The test holds it a second time
    // from here on.
    EXPECT_EQ(RenderTexture::GetTemporary(16, 8), a);
    // The format is part of the description too, so a target of the same size in another format is
    // a different one.
    RenderTexture* other = RenderTexture::GetTemporary(16, 8, 0, RenderTextureFormat::ARGBHalf);
    EXPECT_NE(other, a);
    EXPECT_EQ(a->GetFilterMode(), FilterMode::Bilinear);
    EXPECT_EQ(a->GetWrapMode(), TextureWrapMode::Clamp);
    // Each target is held exactly once at this point, a since its second request, so one release
    // each returns them all.
    for (auto* t : {a, b, other})
        RenderTexture::ReleaseTemporary(t);
}

TEST_F(GraphicsResources, DisposedOwnersGiveBackEveryGlName)
{
    // Loading the shader before the baseline is taken keeps the GL names made by loading out of
    // the difference; the shader outlives the block below and would look like a leak.
    Shader::Find("Unlit");
    const int before = Device().LiveNames();
    {
        Texture2D texture(4, 4, TextureFormat::RGBA32, true);
        texture.Apply();
        Texture2DArray frames(2, 2, 2);
        frames.Apply();
        Texture3D grid(2, 2, 2);
        grid.Apply();
        RenderTexture target(8, 8, 24);
        target.Create();
        auto quad = Quad(0, 0, 1, 1);
        Material material(Shader::Find("Unlit"));
        Graphics::SetRenderTarget(&target);
        Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), material);
        EXPECT_GE(Device().LiveNames(), before + 8);
        // Unbinds the target before it is destroyed at the end of the block, so that the current
        // target never refers to a dead object.
        Graphics::SetRenderTarget(nullptr);
    }
    EXPECT_EQ(Device().LiveNames(), before);

    // A released temporary stays in the pool with its GL names, ready for reuse, so the count
    // remains above the baseline until the unused ones are dropped.
    RenderTexture::ReleaseTemporary(RenderTexture::GetTemporary(8, 8));
    EXPECT_GT(Device().LiveNames(), before);
    RenderTexture::ReleaseUnusedTemporaries();
    EXPECT_EQ(Device().LiveNames(), before);
}

TEST_F(GraphicsResources, DisposedTextureRefusesUse)
{
    Texture2D texture(2, 2);
    texture.SetName("Gone");
    texture.Apply();
    texture.Dispose();
    // Dispose gives the GL name back while the object itself still exists. Apply must then throw
    // and not quietly create a new texture.
    EXPECT_EQ(texture.NativeHandle(), 0u);
    EXPECT_THROW(texture.Apply(), ObjectDisposedException);
}

TEST_F(GraphicsResources, ShadersAreFoundOnlyInsideTheirFolder)
{
    EXPECT_NE(Shader::Find("Unlit"), nullptr);
    // The same pointer comes back for the same name, so a shader is not loaded twice.
    EXPECT_EQ(Shader::Find("Unlit"), Shader::Find("Unlit"));
    EXPECT_EQ(Shader::Find("NoSuchShader"), nullptr);
    // A name with a parent step or a leading slash yields null, just like an unknown name, and
    // throws nothing.
    EXPECT_EQ(Shader::Find("../shaders/Unlit"), nullptr);
    EXPECT_EQ(Shader::Find("/etc/passwd"), nullptr);
    EXPECT_EQ(Shader::Find(""), nullptr);
}

TEST_F(GraphicsResources, ShaderDirectivesSetStateAndDefaults)
{
    Shader* shader = Shader::Find("Transparent");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->RenderQueue(), 3000);
    EXPECT_TRUE(shader->DefaultState().Blend);
    EXPECT_EQ(shader->DefaultState().SrcBlend, BlendMode::SrcAlpha);
    // Depth writing is off so that a transparent surface does not hide what is drawn behind it
    // afterwards.
    EXPECT_FALSE(shader->DefaultState().ZWrite);
    Material material(shader);
    // Nothing was set on the material, so the white comes from the shader's default for _Color.
    EXPECT_EQ(material.GetColor(), Color::White());
    // A queue set on the material takes the place of the shader's 3000.
    material.SetRenderQueue(3100);
    EXPECT_EQ(material.GetRenderQueue(), 3100);
    EXPECT_TRUE(material.HasProperty("_Color"));
    EXPECT_FALSE(material.HasProperty("_Nothing"));
}

TEST_F(GraphicsResources, BrokenShadersFailWithTheirLog)
{
    try
    {
        Shader::FromSource("Test/Broken",
                           "#vertex\nvoid main() { gl_Position = nope; }\n#fragment\nvoid main() {}\n");
        FAIL();
    }
    catch (const GraphicsException& e)
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The compiler log after the prefix depends on the driver and is not compared.
        EXPECT_EQ(std::string(e.what()).rfind("Shader 'Test/Broken' does not compile: ", 0), 0u) << e.what();
    }
    try
    {
        Shader::FromSource("Test/Empty", "#pragma queue 2000\n");
        FAIL();
    }
    catch (const GraphicsException& e)
    {
        EXPECT_STREQ(e.what(), "Shader 'Test/Empty' needs a #vertex and a #fragment section");
    }
    // Both sections are present and the expected exception type differs from the cases above: what
    // is refused here is reusing the name of an existing shader.
    EXPECT_THROW(Shader::FromSource("Unlit", "#vertex\n#fragment\n"), InvalidOperationException);
}

TEST_F(GraphicsResources, MeshChannelsAndIndicesAreChecked)
{
    Mesh mesh;
    Vector3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(v);
    Vector2 uv[] = {{0, 0}, {1, 0}};
    // Two coordinates for three vertices: a channel must have one entry for each vertex.
    EXPECT_THROW(mesh.SetUVs(0, uv), ArgumentException);
    EXPECT_THROW(mesh.SetUVs(4, {}), ArgumentOutOfRangeException);
    // With three vertices the valid indices are 0 to 2, so 3 is the first one out of range.
    int outOfRange[] = {0, 1, 3};
    try
    {
        mesh.SetTriangles(outOfRange);
        FAIL();
    }
    catch (const ArgumentException& e)
    {
        EXPECT_STREQ(e.what(),
                     "Failed setting triangles. Some indices are referencing out of bounds vertices.");
    }
    // The number of indices must be a multiple of three.
    int notTriangles[] = {0, 1};
    EXPECT_THROW(mesh.SetTriangles(notTriangles), ArgumentException);
    EXPECT_THROW(mesh.GetTriangles(1), IndexOutOfRangeException);
}

TEST_F(GraphicsResources, FillSolidColorSetsExactlyItsPixels)
{
    Texture2D texture(64, 32);
    TextureExtensions::FillSolidColor(texture, Color::Red());
    int red = 0;
    for (const Color32& c : texture.GetPixels32())
        red += c == Color32(255, 0, 0, 255);
    // Every one of the 64 * 32 = 2048 pixels must match; the comparison adds 1 for each that does.
    EXPECT_EQ(red, 2048);

    // The block starts at (2, 3) and is 4 wide and 5 high, so it covers x 2 to 5 and y 3 to 7. (5,
    // 7) is its last pixel, while (6, 7) and (5, 8) are the first ones outside.
    TextureExtensions::FillSolidColor(texture, 2, 3, 4, 5, Color(0, 0, 1, 1));
    EXPECT_EQ(texture.GetPixel32(2, 3), Color32(0, 0, 255, 255));
    EXPECT_EQ(texture.GetPixel32(5, 7), Color32(0, 0, 255, 255));
    EXPECT_EQ(texture.GetPixel32(6, 7), Color32(255, 0, 0, 255));
    EXPECT_EQ(texture.GetPixel32(5, 8), Color32(255, 0, 0, 255));
    // The fill changes the CPU pixels alone, so a caller has to call Apply before the colour can
    // be drawn.
    EXPECT_EQ(texture.NativeHandle(), 0u) << "nothing is uploaded";
}

// GL calls from another thread would go to no context; they are refused instead.
TEST_F(GraphicsResources, UseOffTheMainThreadIsRefused)
{
    std::string error;
    std::thread worker(
        [&]
        {
            // The exception has to be caught inside the thread, because one that leaves a thread
            // function ends the whole process.
            try
            {
                Texture2D texture(2, 2);
                texture.Apply();
            }
            catch (const InvalidOperationException& e)
            {
                error = e.what();
            }
        });
    // Joining before error is read guarantees that the worker's write is finished and visible
    // here.
    worker.join();
    EXPECT_EQ(error, "Graphics can only be used on the main thread");
}

TEST_F(GraphicsResources, AnimationFramesBecomeArrayLayersBottomUp)
{
    Imaging::AnimatedImage animation;
    animation.Width = 1;
    animation.Height = 2;
    for (uint8_t shade : {10, 20})
    {
        Imaging::Image frame;
        frame.Width = 1;
        frame.Height = 2;
        frame.Rgba = {shade, 0, 0, 255, 0, shade, 0, 255}; // red-ish on top, green-ish below
        animation.Frames.push_back(frame);
    }
    auto texture = Texture2DArray::FromFrames(animation, false, false);
    EXPECT_EQ(texture->Depth(), 2);
    // In the second frame the top pixel is (20, 0, 0) and the bottom one (0, 20, 0). One pixel per
    // row makes the index equal to the row, so the bottom pixel comes first.
    std::vector<Color32> second = texture->GetPixels32(1);
    EXPECT_EQ(second[0], Color32(0, 20, 0, 255)) << "row 0 is the bottom";
    EXPECT_EQ(second[1], Color32(20, 0, 0, 255));
    EXPECT_NE(texture->NativeHandle(), 0u);

    // The second frame no longer has the size of the animation, and all layers of an array must
    // share one size.
    animation.Frames[1].Width = 2;
    EXPECT_THROW(Texture2DArray::FromFrames(animation), ArgumentException);
    // With the default arguments the array keeps no readable copy, unlike the call above that
    // passes false for both.
    EXPECT_FALSE(Texture2DArray::FromFrames({1, 1, {Imaging::Image{1, 1, {1, 2, 3, 4}}}, {0}})->IsReadable());
}
