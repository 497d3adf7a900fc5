/*
 * Draws small scenes into off-screen render targets, reads the pixels back and compares them with
 * expected colours. The usual path is that Begin binds a RenderTexture, loads a projection of one
 * unit per pixel and clears, a mesh is drawn with a Material, and ReadPixels returns an image
 * whose row 0 is the top. Drawing coordinates count upward from the bottom, so height h in a
 * 16-pixel target is looked up in row 15 - h. The bound target, the projection and the global
 * shader properties are shared state, so the order of these calls matters, and the tests that set
 * _Color or _Gone globally remove them again.
 */
#include "GfxTestSupport.h"

#include "platform/engine/Color.h"
#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/GraphicsException.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MaterialPropertyBlock.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture2D.h"
#include "platform/gfx/Texture2DArray.h"
#include "platform/gfx/Texture3D.h"

#include <png.h>

#include <cstring>

using namespace Zenvar;
using namespace Zenvar::Engine;
using namespace Zenvar::Testing;

namespace
{

// Leaves the _TEXTURE keyword off, so the colour alone decides the result. Each call builds a new
// Material, so a colour set in one test does not reach another.
Material UnlitColor(const Color& color)
{
    Material material(Shader::Find("Unlit"));
    material.SetColor(color);
    return material;
}

// Takes a plain Texture, so a Texture2D or a RenderTexture can be passed. The caller keeps
// ownership and normally has to keep the texture alive until the draw; DestroyedTextureReadsAsNone
// covers the other case.
Material UnlitTexture(Texture* texture)
{
    Material material(Shader::Find("Unlit"));
    material.EnableKeyword("_TEXTURE");
    material.SetMainTexture(texture);
    return material;
}

// Begins drawing into `target` in its own pixel space, cleared to `clear`.
void Begin(RenderTexture& target, const Color& clear = Color::Black())
{
    // Binding comes first because the clear is given no target of its own and acts on the current
    // one.
    Graphics::SetRenderTarget(&target);
    Graphics::LoadPixelMatrix(static_cast<float>(target.Width()), static_cast<float>(target.Height()));
    // Depth is cleared together with the colour, so that quads drawn into a target with a depth
    // buffer are not tested against leftover values.
    Graphics::Clear(true, true, clear);
}

// A 2x2 texture: red and green in the bottom row, blue and white in the top row.
std::unique_ptr<Texture2D> Checker()
{
    auto texture = std::make_unique<Texture2D>(2, 2);
    texture->SetName("Checker");
    // SetPixels32 takes the bottom row first, left to right: index 0 is red at (0, 0) and index 3
    // is white at (1, 1).
    Color32 pixels[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    texture->SetPixels32(pixels);
    // Point filtering returns one texel unmixed. Bilinear filtering would blend neighbours when
    // the 2x2 texture is enlarged, and the exact colour comparisons would fail.
    texture->SetFilterMode(FilterMode::Point);
    texture->Apply();
    return texture;
}

} // namespace

using GraphicsRendering = GfxTest;

TEST_F(GraphicsRendering, QuadInPixelSpaceCoversExactlyItsRectangle)
{
    RenderTexture target(32, 16);
    Begin(target);
    auto quad = Quad(4, 2, 12, 10);
    Material red = UnlitColor(Color::Red());
    Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), red);

    Imaging::Image image = target.ReadPixels();
    // The size is asserted first, so that the loop below never asks for a pixel outside the image.
    ASSERT_EQ(image.Width, 32);
    ASSERT_EQ(image.Height, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // Row y of the image is 15 - y from the bottom, so the quad's lowest row, 2, is read
            // at y = 13. Right and top edges are exclusive: a pixel counts by its centre, so
            // column 11 (centre 11.5) is red and column 12 (centre 12.5) is black.
            int fromBottom = 15 - y;
            bool inside = x >= 4 && x < 12 && fromBottom >= 2 && fromBottom < 10;
            ASSERT_EQ(PixelAt(image, x, y), inside ? Red : Black) << x << "," << y;
        }
}

TEST_F(GraphicsRendering, ObjectMatrixMovesTheMesh)
{
    RenderTexture target(16, 16);
    Begin(target);
    auto quad = Quad(0, 0, 2, 2);
    Material green = UnlitColor(Color(0, 1, 0, 1));
    // The scale is applied first, then the move: the 2x2 quad becomes 4 wide and 2 high, then
    // covers x 10 to 14 and y 4 to 6. In the other order the offset would be doubled too, and the
    // quad would start at x = 20, outside the 16-pixel target.
    Graphics::DrawMeshNow(*quad, GfxMath::Multiply(GfxMath::Translate({10, 4, 0}), GfxMath::Scale({2, 1, 1})),
                          green);
    Imaging::Image image = target.ReadPixels();
    EXPECT_EQ(PixelAt(image, 10, 15 - 4), Green);
    EXPECT_EQ(PixelAt(image, 13, 15 - 5), Green);
    // The last three probes sit one pixel beyond the right, left and top edges.
    EXPECT_EQ(PixelAt(image, 14, 15 - 4), Black);
    EXPECT_EQ(PixelAt(image, 9, 15 - 4), Black);
    EXPECT_EQ(PixelAt(image, 10, 15 - 6), Black);
}

// The nearer quad wins where they overlap, whichever is drawn first.
TEST_F(GraphicsRendering, DepthTestKeepsTheNearerSurface)
{
    for (bool nearFirst : {true, false})
    {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        // The third argument asks for 24 depth bits, without which the quad drawn last would win.
        RenderTexture target(16, 16, 24);
        Begin(target);
        // The view looks down negative z, so -5 is nearer than -50. The quads overlap from 5 to 10
        // on both axes.
        auto nearQuad = Quad(0, 0, 10, 10, -5);
        auto farQuad = Quad(5, 5, 16, 16, -50);
        Material red = UnlitColor(Color::Red());
        Material blue = UnlitColor(Color(0, 0, 1, 1));
        if (nearFirst)
        {
            Graphics::DrawMeshNow(*nearQuad, Matrix4x4::Identity(), red);
            Graphics::DrawMeshNow(*farQuad, Matrix4x4::Identity(), blue);
        }
        else
        {
            Graphics::DrawMeshNow(*farQuad, Matrix4x4::Identity(), blue);
            Graphics::DrawMeshNow(*nearQuad, Matrix4x4::Identity(), red);
        }
        Imaging::Image image = target.ReadPixels();
        // (7, 7) lies in the overlap and must be red in both orders. (12, 12) is covered by the
        // far quad alone and (2, 2) by the near one alone, which shows that both were drawn.
        EXPECT_EQ(PixelAt(image, 7, 15 - 7), Red);
        EXPECT_EQ(PixelAt(image, 12, 15 - 12), Blue);
        EXPECT_EQ(PixelAt(image, 2, 15 - 2), Red);
    }
}

TEST_F(GraphicsRendering, TransparentMaterialBlendsOverWhatIsThere)
{
    RenderTexture target(8, 8);
    Begin(target, Color(0, 0, 1, 1));
    auto quad = Quad(0, 0, 4, 8);
    Material glass(Shader::Find("Transparent"));
    EXPECT_EQ(glass.GetRenderQueue(), RenderQueue::Transparent);
    glass.SetColor(Color(1, 0, 0, 0.6f));
    Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), glass);
    Imaging::Image image = target.ReadPixels();
    Rgba mixed = PixelAt(image, 1, 1);
    // With alpha 0.6 the red part is 0.6 * 255 = 153 and the blue background keeps 0.4 * 255 =
    // 102. The tolerance of 1 allows for rounding in the blend.
    EXPECT_NEAR(mixed[0], 153, 1);
    EXPECT_EQ(mixed[1], 0);
    EXPECT_NEAR(mixed[2], 102, 1);
    // The quad ends at column 4, so column 6 still shows the clear colour.
    EXPECT_EQ(PixelAt(image, 6, 1), Blue);
}

TEST_F(GraphicsRendering, PointSampledTextureKeepsItsRowsBottomUp)
{
    auto checker = Checker();
    RenderTexture target(8, 8);
    Begin(target);
    // Each texel covers a 4x4 block of the target, so the probes at 1 and 6 fall well inside a
    // block and not on a border.
    auto quad = Quad(0, 0, 8, 8);
    Material material = UnlitTexture(checker.get());
    Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), material);
    Imaging::Image image = target.ReadPixels();
    // Read back top-down: the texture's top row (blue, white) comes first.
    EXPECT_EQ(PixelAt(image, 1, 1), Blue);
    EXPECT_EQ(PixelAt(image, 6, 1), White);
    EXPECT_EQ(PixelAt(image, 1, 6), Red);
    EXPECT_EQ(PixelAt(image, 6, 6), Green);
}

TEST_F(GraphicsRendering, RenderTextureIsDrawnIntoAnother)
{
    RenderTexture first(4, 4);
    // Keeps the red and green halves from mixing where they meet when this target is enlarged
    // below.
    first.SetFilterMode(FilterMode::Point);
    Begin(first, Color(0, 1, 0, 1));
    auto half = Quad(0, 0, 2, 4);
    Material red = UnlitColor(Color::Red());
    Graphics::DrawMeshNow(*half, Matrix4x4::Identity(), red);

    RenderTexture second(16, 8);
    // Binding the second target also ends drawing into the first. Sampling a texture that is still
    // the current render target has undefined results in OpenGL.
    Begin(second);
    auto quad = Quad(8, 0, 16, 8);
    Material fromFirst = UnlitTexture(&first);
    Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), fromFirst);

    // The four source columns are spread over columns 8 to 15, two pixels each: 8 to 11 are red
    // and 12 to 15 green. Column 3 lies left of the quad and keeps the clear colour.
    Imaging::Image image = second.ReadPixels();
    EXPECT_EQ(PixelAt(image, 3, 3), Black);
    EXPECT_EQ(PixelAt(image, 9, 3), Red);
    EXPECT_EQ(PixelAt(image, 14, 3), Green);
}

TEST_F(GraphicsRendering, BlitThroughAMaterial)
{
    // The shader is looked up first and built from source only if it is not there, because
    // FromSource refuses a name that is already taken.
    Shader* invert = Shader::Find("Test/Invert");
    if (!invert)
        invert = Shader::FromSource("Test/Invert", R"(
#pragma cull off)" + PassThroughVertex + R"(#fragment
uniform sampler2D _MainTex;
uniform float _Amount;
in vec2 v_uv;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, v_uv); fragColor = vec4(mix(c.rgb, 1.0 - c.rgb, _Amount), 1.0); }
)");
    auto checker = Checker();
    RenderTexture target(4, 4);
    Material material(invert);
    // At 1.0 the mix yields 1 - c.rgb in full, so red (255, 0, 0) becomes (0, 255, 255) and white
    // becomes black.
    material.SetFloat("_Amount", 1.0f);
    Graphics::Blit(checker.get(), &target, &material);
    Imaging::Image image = target.ReadPixels();
    // Row 3 of the read-back image is the bottom row, where the checker has red on the left.
    // Column 3 of row 0 is its white top right corner.
    EXPECT_EQ(PixelAt(image, 0, 3), (Rgba{0, 255, 255, 255})) << "inverted red";
    EXPECT_EQ(PixelAt(image, 3, 0), (Rgba{0, 0, 0, 255})) << "inverted white";

    // The plain copy.
    RenderTexture copy(4, 4);
    Graphics::Blit(checker.get(), &copy);
    EXPECT_EQ(PixelAt(copy.ReadPixels(), 0, 0), Blue);
}

TEST_F(GraphicsRendering, GlobalPropertiesApplyWhenTheMaterialHasNone)
{
    RenderTexture target(4, 4);
    Begin(target);
    auto quad = Quad(0, 0, 4, 4);
    Material material(Shader::Find("Unlit"));
    MaterialPropertyBlock block;

    // Each row switches on one more source of _Color and expects that newest source to win. This
    // fixes the order: shader default, then global, then material, then property block.
    struct Case
    {
        const char* name;
        bool global;
        bool own;
        bool inBlock;
        Rgba expected;
    } cases[] = {
        {"shader default", false, false, false, White},
        {"global", true, false, false, Green},
        {"material over global", true, true, false, Red},
        {"block over material", true, true, true, Blue},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Material m(Shader::Find("Unlit"));
        // A global value would carry over from the row before or from an earlier test, and the
        // first row needs to see the shader's own default.
        Shader::Globals().Remove("_Color");
        if (c.global)
            Shader::SetGlobalColor("_Color", Color(0, 1, 0, 1));
        if (c.own)
            m.SetColor(Color::Red());
        // The first three rows still pass this block, now empty, so they also check that an empty
        // block hides nothing beneath it.
        block.Clear();
        if (c.inBlock)
            block.SetColor("_Color", Color(0, 0, 1, 1));
        // The quad fills the whole 4x4 target, so each draw replaces the colour of the last one
        // and no clear is needed in between.
        Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), m, 0, &block);
        EXPECT_EQ(PixelAt(target.ReadPixels(), 1, 1), c.expected);
    }
    // Later tests that rely on a shader's default _Color would otherwise be drawn blue or green by
    // leftovers; here the leftover is the green global of the last rows.
    Shader::Globals().Remove("_Color");
}

// The immediate command list: a temporary target, a pixel-space projection, a mesh
// drawn with a material, then a blit of the named target into the real one.
TEST_F(GraphicsRendering, CommandBufferRunsAtOnce)
{
    RenderTexture target(8, 8);
    auto quad = Quad(0, 0, 4, 4);
    quad->SetName("Quad");
    Material red = UnlitColor(Color::Red());
    red.SetName("Red");

    CommandBuffer commands;
    commands.GetTemporaryRT("_tmp", 8, 8, 0, FilterMode::Point);
    commands.SetRenderTarget("_tmp");
    commands.ClearRenderTarget(false, true, Color(0, 0, 1, 1));
    commands.SetPixelProjection(8, 8);
    // The mesh and material are passed as pointers. Both are declared before the buffer, so they
    // outlive its execution.
    commands.DrawMesh(quad.get(), Matrix4x4::Identity(), &red);
    commands.SetGlobalFloat("_offset", 2.5f);
    commands.Blit("_tmp", &target);
    commands.ReleaseTemporaryRT("_tmp");
    // The list is compared before anything runs, so it shows what was recorded and in which order.
    // The target was given no name and therefore appears as ''.
    EXPECT_EQ(
        commands.Descriptions(),
        (std::vector<std::string>{"GetTemporaryRT _tmp 8x8", "SetRenderTarget _tmp",
                                  "ClearRenderTarget color", "SetPixelProjection 8x8", "DrawMesh Quad Red",
                                  "SetGlobalFloat _offset 2.5", "Blit _tmp ''", "ReleaseTemporaryRT _tmp"}));

    Graphics::ExecuteCommandBuffer(commands);
    Imaging::Image image = target.ReadPixels();
    // The quad covers x 0 to 4 and y 0 to 4 from the bottom, which is rows 4 to 7 here. The probe
    // at (6, 6) lies to its right and (1, 1) above it, so both show the blue clear of _tmp carried
    // over by the blit.
    EXPECT_EQ(PixelAt(image, 1, 6), Red);
    EXPECT_EQ(PixelAt(image, 6, 6), Blue);
    EXPECT_EQ(PixelAt(image, 1, 1), Blue);
    // The global float outlives the buffer's run, while the release removes _tmp both as a named
    // target and as a global texture.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_offset"), 2.5f);
    EXPECT_EQ(Graphics::NamedTemporary("_tmp"), nullptr);
    EXPECT_EQ(Shader::GetGlobalTexture("_tmp"), nullptr);
}

TEST_F(GraphicsRendering, CommandBufferRefusesBlitIntoItsSource)
{
    RenderTexture target(4, 4);
    CommandBuffer commands;
    // Recording the blit has to succeed; the refusal is expected from the execution below. Reading
    // a texture while drawing into it is undefined in OpenGL.
    commands.Blit(&target, &target);
    EXPECT_THROW(Graphics::ExecuteCommandBuffer(commands), InvalidOperationException);
}

TEST_F(GraphicsRendering, FloatTargetsHoldValuesBeyondBytes)
{
    // The vertex stage uses the position directly as clip space, so no matrix has to be loaded and
    // the test can do without Begin.
    Shader* quarter = Shader::FromSource("Test/Constant", R"(
#pragma cull off
#vertex
in vec3 a_Position;
void main() { gl_Position = vec4(a_Position, 1.0); }
#fragment
uniform float _Value;
out vec4 fragColor;
void main() { fragColor = vec4(_Value, _Value * 0.5, 0.0, 1.0); }
)");
    // The value 0.25 is read back as a byte: 0.25 * 255 = 63.75, rounded to 64. Red alone is
    // compared, because RFloat stores no other channel.
    struct Case
    {
        RenderTextureFormat format;
        int expectedRed;
    } cases[] = {{RenderTextureFormat::RFloat, 64},
                 {RenderTextureFormat::ARGBHalf, 64},
                 {RenderTextureFormat::ARGB32, 64}};
    for (const auto& c : cases)
    {
        RenderTexture target(4, 4, 0, c.format);
        // Creating the target explicitly makes an unsupported format fail here and not as a wrong
        // pixel further down.
        ASSERT_TRUE(target.Create());
        Material m(quarter);
        m.SetFloat("_Value", 0.25f);
        Graphics::SetRenderTarget(&target);
        Graphics::DrawFullScreenTriangle(m);
        EXPECT_EQ(PixelAt(target.ReadPixels(), 2, 2)[0], c.expectedRed);
    }
}

TEST_F(GraphicsRendering, DepthOnlyTargetIsSampledAsATexture)
{
    RenderTexture depth(4, 4, 32, RenderTextureFormat::Depth);
    Begin(depth);
    auto quad = Quad(0, 0, 2, 4, -49.5f); // halfway between near -1 and far 100 in depth
    Material any = UnlitColor(Color::Red());
    Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), any);
    // A depth-only target has no colour to read back, so its contents are checked by blitting them
    // into a colour target.
    EXPECT_THROW(depth.ReadPixels(), InvalidOperationException);

    RenderTexture colour(4, 4);
    colour.SetFilterMode(FilterMode::Point);
    Graphics::Blit(&depth, &colour);
    Imaging::Image image = colour.ReadPixels();
    // Depth runs from z = 1 at the near plane to z = -100 at the far plane, and -49.5 is the
    // middle: depth 0.5, or about 128 as a byte. Columns 2 and 3 were not drawn and keep the
    // cleared depth 1.0, or 255.
    EXPECT_NEAR(PixelAt(image, 0, 0)[0], 128, 2) << "drawn half";
    EXPECT_EQ(PixelAt(image, 3, 0)[0], 255) << "cleared to the far plane";
}

TEST_F(GraphicsRendering, TextureArrayLayersAndVolumesAreSampled)
{
    // The third array coordinate is a layer number, while all three volume coordinates run from 0
    // to 1. In a 2x2x2 volume, 0.25 is the centre of texel 0 and 0.75 that of texel 1, so the
    // lookup reads texel (0, 0, 1).
    Shader* layers = Shader::FromSource("Test/Layers", R"(
#pragma cull off)" + PassThroughVertex + R"(#fragment
uniform highp sampler2DArray _Frames;
uniform highp sampler3D _Grid;
uniform float _Layer;
in vec2 v_uv;
out vec4 fragColor;
void main()
{
    vec4 a = texture(_Frames, vec3(0.5, 0.5, _Layer));
    vec4 g = texture(_Grid, vec3(0.25, 0.25, 0.75));
    fragColor = vec4(a.r, a.g, g.b, 1.0);
}
)");
    Texture2DArray frames(1, 1, 3);
    frames.SetFilterMode(FilterMode::Point);
    for (int i = 0; i < 3; ++i)
    {
        // Red tells the layers apart with 0, 100 and 200. The constant green 7 shows that the
        // array was read, since blue comes from the volume.
        Color32 c(static_cast<uint8_t>(i * 100), 7, 0, 255);
        frames.SetPixels32(std::span<const Color32>(&c, 1), i);
    }
    frames.Apply();
    Texture3D grid(2, 2, 2);
    grid.SetFilterMode(FilterMode::Point);
    grid.SetPixel(0, 0, 1, {0, 0, 77, 255});
    grid.Apply();
    EXPECT_EQ(grid.GetPixel(0, 0, 1).b, 77);

    RenderTexture target(2, 2);
    Material m(layers);
    m.SetTexture("_Frames", &frames);
    m.SetTexture("_Grid", &grid);
    // Both draws use the same material, so the second also checks that a changed _Layer reaches
    // the shader.
    for (int layer : {0, 2})
    {
        m.SetFloat("_Layer", static_cast<float>(layer));
        Graphics::SetRenderTarget(&target);
        Graphics::DrawFullScreenTriangle(m);
        EXPECT_EQ(PixelAt(target.ReadPixels(), 0, 0), (Rgba{layer * 100, 7, 77, 255}));
    }
}

TEST_F(GraphicsRendering, ReadPixelsIntoATextureAndEncodePng)
{
    RenderTexture target(8, 4);
    Begin(target, Color(0, 0, 1, 1));
    auto quad = Quad(0, 0, 2, 1);
    Material red = UnlitColor(Color::Red());
    Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), red);

    // The last argument asks for mipmaps: 8x4, 4x2, 2x1 and 1x1 make four levels.
    Texture2D copy(8, 4, TextureFormat::RGBA32, true);
    EXPECT_EQ(copy.MipmapCount(), 4);
    // No source is named: the pixels come from the render target that Begin left bound, so nothing
    // may rebind it before this call.
    copy.ReadPixels(Rect(0, 0, 8, 4), 0, 0);
    copy.Apply();
    EXPECT_EQ(copy.GetPixel32(0, 0), Color32(255, 0, 0, 255)) << "bottom-left origin";
    EXPECT_EQ(copy.GetPixel32(0, 3), Color32(0, 0, 255, 255));

    // libpng itself reads the read-back PNG: top-down rows, expected size and pixels.
    std::vector<uint8_t> png = target.EncodeToPNG();
    png_image image;
    // libpng's simplified API requires a zeroed png_image with its version set before reading
    // begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 4u);
    // The format must be chosen before PNG_IMAGE_SIZE, which works out the buffer size from it: 8
    // * 4 pixels of 4 bytes are 128 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows from the top, which the index in the lambda
    // below depends on.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    auto at = [&](int x, int y)
    {
        const uint8_t* p = pixels.data() + (y * 8 + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // The 2x1 quad at the bottom left ends up in the last PNG row, so columns 0 and 1 of row 3 are
    // red and column 2 is blue.
    EXPECT_EQ(at(0, 3), Red);
    EXPECT_EQ(at(1, 3), Red);
    EXPECT_EQ(at(2, 3), Blue);
    EXPECT_EQ(at(0, 0), Blue);
    EXPECT_EQ(copy.EncodeToPNG(), png) << "the texture copy encodes to the same picture";
}

TEST_F(GraphicsRendering, SubMeshesDrawWithTheirOwnIndicesInBothIndexFormats)
{
    for (IndexFormat format : {IndexFormat::UInt16, IndexFormat::UInt32})
    {
        Mesh mesh;
        mesh.SetIndexFormat(format);
        Vector3 v[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                       {4, 0, 0}, {6, 0, 0}, {6, 2, 0}, {4, 2, 0}};
        // The vertices go in before the triangles, because SetTriangles checks its indices against
        // them.
        mesh.SetVertices(v);
        // A new mesh has sub-mesh 0 alone, so the count is raised before triangles are set for
        // sub-mesh 1.
        mesh.SetSubMeshCount(2);
        int a[] = {0, 1, 2, 0, 2, 3};
        int b[] = {4, 5, 6, 4, 6, 7};
        mesh.SetTriangles(a, 0);
        mesh.SetTriangles(b, 1);
        EXPECT_EQ(mesh.GetBounds().Max(), Vector3(6, 2, 0));

        RenderTexture target(8, 2);
        Begin(target);
        Material red = UnlitColor(Color::Red());
        // Only sub-mesh 1 is drawn, the square from x 4 to 6. A wrong start offset or index width
        // would pick other vertices, and column 1 would show red or column 5 would stay black.
        Graphics::DrawMeshNow(mesh, Matrix4x4::Identity(), red, 1);
        Imaging::Image image = target.ReadPixels();
        EXPECT_EQ(PixelAt(image, 1, 0), Black);
        EXPECT_EQ(PixelAt(image, 5, 0), Red);
    }
}

TEST_F(GraphicsRendering, VertexColoursMultiplyTheMaterialColour)
{
    auto quad = Quad(0, 0, 2, 2);
    // All four corners share one colour, so interpolation leaves it unchanged, and multiplying by
    // the white material must return exactly these values.
    Color32 colors[] = {{255, 128, 0, 255}, {255, 128, 0, 255}, {255, 128, 0, 255}, {255, 128, 0, 255}};
    quad->SetColors32(colors);
    RenderTexture target(2, 2);
    Begin(target);
    Material m = UnlitColor(Color(1, 1, 1, 1));
    Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), m);
    EXPECT_EQ(PixelAt(target.ReadPixels(), 0, 0), (Rgba{255, 128, 0, 255}));
}

// A texture destroyed under a material samples as white, not as freed memory.
TEST_F(GraphicsRendering, DestroyedTextureReadsAsNone)
{
    auto texture = Checker();
    Material material = UnlitTexture(texture.get());
    // White times green gives green. The checker's blue top left texel times green would give
    // black, so the probe tells the two apart.
    material.SetColor(Color(0, 1, 0, 1));
    Shader::SetGlobalTexture("_Gone", texture.get());
    // From here on the material and the global _Gone both refer to a texture that no longer
    // exists, and the draw below must cope with that.
    texture.reset();
    RenderTexture target(4, 4);
    Begin(target);
    auto quad = Quad(0, 0, 4, 4);
    Graphics::DrawMeshNow(*quad, Matrix4x4::Identity(), material);
    EXPECT_EQ(PixelAt(target.ReadPixels(), 0, 0), Green);
    Shader::Globals().Remove("_Gone");
}
