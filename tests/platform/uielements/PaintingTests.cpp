/*
 * Checks what the UI paints and how text is shaped, mostly by reading pixels back. A test styles
 * elements or parses a template, adds them to a Panel and takes an image, either of one element
 * with PanelRenderer::Capture, where pixel (0, 0) is that element's own corner, or of the whole
 * panel with PanelRenderer::Render. Other tests call TextLayout::Build directly or read an
 * element's layout after panel.Update, and some compare that layout with the pixels. Sprites and
 * images are registered in shared registries before the text or template that names them is built.
 * Picking, panel scaling and font lookup are covered as well.
 */
#include "platform/uielements/Font.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelRenderer.h"
#include "platform/uielements/SpriteSet.h"
#include "platform/uielements/TemplateAsset.h"
#include "platform/uielements/TemplateContainer.h"
#include "platform/uielements/TextElement.h"
#include "platform/uielements/UIResources.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// The channels are int because a uint8_t would be streamed as a character, which would make
// failure messages unreadable.
struct Rgba
{
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Reads the four channel bytes in the order r, g, b, a. There is no range check here, so callers
// keep x and y inside the image.
Rgba At(const Imaging::Image& image, int x, int y)
{
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// GoogleTest finds this operator through the argument's namespace and uses it to print both
// colours when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

const char* CardTemplate = R"(<Template>
  <VisualElement name="card" class="card">
    <Label name="title" class="title" text="Hi"/>
  </VisualElement>
</Template>)";

// The order of the border declarations matters: border-color sets all four sides, and
// border-top-color then replaces the top one. Border and padding together put the content 4 + 8 =
// 12px inside the card's edge.
const char* CardSheet = R"(
.card { position: absolute; left: 10px; top: 20px; width: 100px; height: 60px; background-color: #ffffff;
        border-width: 4px; border-color: #ff0000; border-top-color: #0000ff; border-radius: 12px; padding: 8px; }
.title { color: #000000; font-size: 16px; }
)";

// Builds the card and lays it out once. The card and title pointers do not own anything; they stay
// valid because container keeps the instantiated elements alive for the fixture's lifetime. Either
// is null if the template did not yield the element, so a test checks them before use.
struct CardFixture
{
    Panel panel;
    std::shared_ptr<TemplateContainer> container;
    VisualElement* card = nullptr;
    Label* title = nullptr;

    CardFixture()
    {
        auto asset = TemplateAsset::Parse(CardTemplate, "ui/card.tml");
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // parse error is recorded and construction goes on.
        EXPECT_FALSE(asset->HasErrors());
        container = asset->Instantiate();
        // The sheet is attached before the Update below, so that the first style pass already sees
        // its rules.
        container->AddStyleSheet(StyleSheet::Parse(CardSheet));
        panel.VisualTree().Add(container);
        panel.Update();
        card = container->Q("card");
        title = container->Q<Label>("title");
    }
};

} // namespace

TEST(Painting, StyledTemplateAtExactPixels)
{
    CardFixture f;
    ASSERT_TRUE(f.card && f.title);
    EXPECT_EQ(f.card->WorldBound(), Engine::Rect(10, 20, 100, 60));
    auto image = PanelRenderer::Capture(*f.card);
    ASSERT_EQ(image.Width, 100);
    ASSERT_EQ(image.Height, 60);
    // Side colours of the border; the top side has its own colour.
    EXPECT_EQ(At(image, 50, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(image, 1, 30), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 98, 30), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 50, 58), (Rgba{255, 0, 0, 255}));
    // Inside the border: the white background.
    EXPECT_EQ(At(image, 90, 50), (Rgba{255, 255, 255, 255}));
    // The rounded corners leave the box's corners transparent.
    EXPECT_EQ(At(image, 0, 0).a, 0);
    EXPECT_EQ(At(image, 99, 59).a, 0);
    // The 12px radius puts the curve's centre at (12, 12). The middle of pixel (1, 1) is 10.5 away
    // on both axes, about 14.8 in all, so it lies outside; the middle of pixel (3, 3) is about
    // 12.02 away, so the curve runs through it.
    EXPECT_EQ(At(image, 1, 1).a, 0);
    // A pixel on the corner's curve is partly covered (anti-aliased).
    int edge = At(image, 3, 3).a;
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);

    // The text's ink lies where the layout says its glyphs are.
    const auto& text = f.title->Layout();
    auto ink = text.InkBounds();
    auto origin = f.title->TextOrigin();
    auto titleBox = f.title->WorldBound();
    // Subtracting the card's position (10, 20) turns panel coordinates into pixels of the captured
    // image. The casts drop fractions, one reason for the tolerance of 1 below.
    int x0 = static_cast<int>(titleBox.x - 10 + origin.x + ink.x), y0 = static_cast<int>(titleBox.y - 20 + origin.y + ink.y);
    int x1 = x0 + static_cast<int>(ink.width), y1 = y0 + static_cast<int>(ink.height);
    // The minimums start beyond the image and the maximums at -1, so a maxX still below 0 means
    // that no text pixel was found.
    int minX = 1000, minY = 1000, maxX = -1, maxY = -1;
    // The scan begins at 5 to stay clear of the 4px border. A text pixel needs all three channels
    // below 200, which rules out the white background as well as pure red and pure blue.
    for (int y = 5; y < 55; ++y)
        for (int x = 5; x < 95; ++x)
            if (auto px = At(image, x, y); px.r < 200 && px.g < 200 && px.b < 200) // the black text
            {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "no text pixels";
    EXPECT_NEAR(minX, x0, 1);
    EXPECT_NEAR(minY, y0, 1);
    // maxX is the last inked pixel while x1 is the edge just after the ink, hence the + 1.
    EXPECT_NEAR(maxX + 1, x1, 1);
    EXPECT_NEAR(maxY + 1, y1, 1);
    // The text starts inside the padding and border.
    EXPECT_GE(minX, 12);
    EXPECT_GE(minY, 12);
}

TEST(Painting, OpacityTransformAndClipping)
{
    Panel panel;
    auto parent = std::make_shared<VisualElement>();
    parent->Style().SetFromText("style", "");
    parent->Style().SetFromText("width", "40px");
    parent->Style().SetFromText("height", "40px");
    parent->Style().SetFromText("overflow", "hidden");
    parent->Style().SetFromText("background-color", "#000000");
    auto child = std::make_shared<VisualElement>();
    child->Style().SetFromText("width", "80px");
    child->Style().SetFromText("height", "20px");
    child->Style().SetFromText("background-color", "#00ff00");
    child->Style().SetFromText("opacity", "0.5");
    auto moved = std::make_shared<VisualElement>();
    moved->Style().SetFromText("position", "absolute");
    moved->Style().SetFromText("width", "10px");
    moved->Style().SetFromText("height", "10px");
    // The translation shifts the painted box by 100px, so it covers x from 100 to 110.
    moved->Style().SetFromText("translate", "100px 0");
    moved->Style().SetFromText("background-color", "#ff0000");
    panel.VisualTree().Add(parent);
    parent->Add(child);
    panel.VisualTree().Add(moved);
    // Render paints the whole panel, so the coordinates below are panel coordinates.
    auto image = PanelRenderer::Render(panel);
    ASSERT_EQ(image.Width, 390);
    // Half-transparent green over black.
    auto c = At(image, 20, 10);
    // Half of 255 is 127.5, which rounds to 128; the black parent contributes nothing to green.
    EXPECT_EQ(c.g, 128);
    EXPECT_EQ(c.r, 0);
    // Clipped at the parent's edge.
    EXPECT_EQ(At(image, 50, 10).a, 0);
    // Translated box.
    EXPECT_EQ(At(image, 105, 5), (Rgba{255, 0, 0, 255}));
    // This point lies just below the 40px high parent, where a box in the normal flow without a
    // translation would have been painted.
    EXPECT_EQ(At(image, 5, 45).a, 0);
}

TEST(TextLayoutShaping, RightToLeftLinesRunFromTheRight)
{
    // The string starts with a Hebrew letter, and under the Unicode bidirectional rules the first
    // strong character sets the direction of the line.
    Panel panel;
    auto label = std::make_shared<Label>("\u05D0\u05D1\u05D2 abc");
    label->Style().SetFromText("font-size", "20px");
    label->Style().SetFromText("width", "300px");
    panel.VisualTree().Add(label);
    panel.Update();
    const auto& text = label->Layout();
    ASSERT_EQ(text.lines.size(), 1u);
    EXPECT_TRUE(text.lines[0].rightToLeft);
    // Visual order: the Latin run at the left, then the Hebrew letters from last to
    // first; the first letter is the rightmost glyph, at the right edge.
    std::vector<int> order;
    for (auto& g : text.glyphs)
        order.push_back(g.cluster);
    // Three Hebrew letters, a space and three Latin letters make seven clusters, numbered in
    // reading order from 0. From left to right they appear as 4, 5, 6, 3, 2, 1, 0.
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order.front(), 4); // 'a' after the space
    EXPECT_EQ(order.back(), 0);
    EXPECT_LT(order[order.size() - 2], 3);
    // The text is much narrower than the 300px label, so a last glyph beyond 200 shows that the
    // line is aligned to the right edge.
    EXPECT_GT(text.glyphs.back().x, 200);
    // Pixels: the rightmost ink is the first letter's (the capture is read, not the layout).
    auto image = PanelRenderer::Capture(*label);
    int rightmost = -1;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (At(image, x, y).a > 0)
                rightmost = std::max(rightmost, x);
    auto& last = text.glyphs.back();
    auto& bm = last.font->Glyph(last.glyph, last.size);
    // The glyph's rounded position plus its bitmap's left offset and width gives the edge just
    // after the ink, so it is compared with rightmost + 1.
    EXPECT_NEAR(rightmost + 1, std::round(last.x) + bm.left + bm.width, 1);
}

TEST(TextLayoutShaping, WrapEllipsisLineFeedsAndFallback)
{
    TextSettings settings;
    settings.fontSize = 16;
    // This single word is the yardstick: its height and width give the expected values and the
    // wrap limit below.
    auto one = TextLayout::Build("Hello", settings);
    ASSERT_EQ(one.lines.size(), 1u);
    float lineHeight = one.size.y;
    // A trailing line feed makes a second, empty line.
    EXPECT_EQ(TextLayout::Build("Hello\n", settings).lines.size(), 2u);
    // The empty second line still takes a full line height.
    EXPECT_FLOAT_EQ(TextLayout::Build("Hello\n", settings).size.y, 2 * lineHeight);
    // Wrapping at spaces within the limit.
    settings.widthLimit = one.size.x * 1.5f;
    // The limit is one and a half words wide, so one word fits on a line and two do not: three
    // words need three lines.
    auto wrapped = TextLayout::Build("Hello Hello Hello", settings);
    EXPECT_EQ(wrapped.lines.size(), 3u);
    for (auto& l : wrapped.lines)
        EXPECT_LE(l.width, settings.widthLimit + 0.01f);
    // No wrap with an ellipsis: one line cut to the limit, ending in the ellipsis glyph.
    settings.wrap = false;
    // The width limit set for the wrapping case is still in force and is what the single line is
    // cut to.
    settings.ellipsis = true;
    auto cut = TextLayout::Build("Hello Hello Hello", settings);
    EXPECT_EQ(cut.lines.size(), 1u);
    EXPECT_TRUE(cut.truncated);
    EXPECT_LE(cut.size.x, settings.widthLimit + 0.01f);
    // Arabic and emoji come from fallback fonts, not as missing glyphs.
    TextSettings plain;
    // These settings are new because the earlier ones still carry the width limit and the
    // ellipsis, which could drop glyphs before they are checked.
    auto mixed = TextLayout::Build("a \u0645\u0631\u062D\u0628\u0627 \U0001F600", plain);
    // Glyph 0 is the font's missing-glyph box, so any other index means that some font had the
    // character.
    for (auto& g : mixed.glyphs)
        EXPECT_NE(g.glyph, 0u) << "cluster " << g.cluster;
    // Hostile input: invalid UTF-8 and huge text never fail.
    auto broken = TextLayout::Build(std::string("\xff\xfe\xc3(\xe2\x82", 7), plain);
    // The length of 7 takes in the six bytes of the literal and its terminating zero, so Build
    // also meets a NUL.
    EXPECT_FALSE(broken.glyphs.empty());
    // Going ten code points over the maximum is reported through the same truncated flag as the
    // ellipsis cut.
    EXPECT_TRUE(TextLayout::Build(std::string(TextLayout::MaxCodePoints + 10, 'x'), plain).truncated);
}

TEST(TextLayoutShaping, RichTextOnlyWhenAsked)
{
    Panel panel;
    auto label = std::make_shared<Label>("<b>x</b>");
    panel.VisualTree().Add(label);
    panel.Update();
    // Rich text is off by default, so the tags are laid out as ordinary characters.
    EXPECT_EQ(label->Layout().text, U"<b>x</b>");
    label->SetEnableRichText(true);
    panel.Update();
    EXPECT_EQ(label->Layout().text, U"x");
    label->SetText("<link=\"u1\">name</link> rest");
    panel.Update();
    const auto& links = label->Layout().links;
    ASSERT_EQ(links.size(), 1u);
    auto origin = label->TextOrigin();
    // Link rectangles are relative to the text's origin, so the origin is added to reach the
    // label's coordinates; the extra 1 puts the point inside the rectangle.
    EXPECT_EQ(label->LinkAt({origin.x + links[0].rect.x + 1, origin.y + links[0].rect.y + 1}), "u1");
    EXPECT_EQ(label->LinkAt({origin.x + links[0].rect.x + links[0].rect.width + 20, origin.y + 2}), "");
}

TEST(PanelPicking, TopmostPickableElement)
{
    Panel panel;
    auto a = std::make_shared<VisualElement>();
    a->Style().SetFromText("height", "100px");
    auto b = std::make_shared<VisualElement>();
    b->Style().SetFromText("position", "absolute");
    b->Style().SetFromText("width", "50px");
    b->Style().SetFromText("height", "50px");
    auto ignored = std::make_shared<VisualElement>();
    ignored->Style().SetFromText("position", "absolute");
    ignored->Style().SetFromText("width", "20px");
    ignored->Style().SetFromText("height", "20px");
    ignored->SetPickingMode(PickingMode::Ignore);
    panel.VisualTree().Add(a);
    panel.VisualTree().Add(b);
    panel.VisualTree().Add(ignored);
    // No Update comes first, so Pick has to work from current layout by itself. The point is
    // inside all three boxes: the topmost one ignores picking, which leaves b.
    EXPECT_EQ(panel.Pick({10, 10}), b.get());
    // x = 60 is past b's 50px, so the element underneath is found.
    EXPECT_EQ(panel.Pick({60, 10}), a.get());
    // Below a's 100px no child is hit, and the result is null rather than the root.
    EXPECT_EQ(panel.Pick({60, 300}), nullptr);
    // Hiding b takes it out of picking at once, again without an Update in between.
    b->Style().SetDisplay(DisplayStyle::None);
    EXPECT_EQ(panel.Pick({10, 10}), a.get());
}

TEST(PanelScaling, ScaleModesAndCoordinates)
{
    PanelSettings s;
    s.scaleMode = PanelScaleMode::ScaleWithScreenSize;
    s.displayRect = {0, 0, 1080, 2337};
    s.match = 0;
    Panel panel(s);
    // With match at 0 only the width counts: 1080 / 390 is about 2.77, and dividing the display
    // width by it gives 390 again.
    EXPECT_NEAR(panel.Scale(), 1080.0f / 390.0f, 1e-4);
    EXPECT_NEAR(panel.ScaledDisplayWidth(), 390, 1e-3);
    s.scaleMode = PanelScaleMode::ConstantPhysicalSize;
    s.screenDpi = 480;
    panel.SetSettings(s);
    // In this mode the scale comes from the dpi; the display width would still give about 2.77.
    EXPECT_FLOAT_EQ(panel.Scale(), 5);
}

TEST(TextLayoutShaping, SpritesByNameIndexAndCodePointAndGradients)
{
    auto heart = std::make_shared<Imaging::Image>();
    heart->Width = heart->Height = 4;
    heart->Rgba.assign(4 * 4 * 4, 0);
    // Each pixel is four bytes, so setting the first and the last of them makes an opaque red
    // square.
    for (size_t i = 0; i < heart->Rgba.size(); i += 4)
    {
        heart->Rgba[i] = 255;
        heart->Rgba[i + 3] = 255;
    }
    auto set = std::make_shared<SpriteSet>("emoji");
    // The order of the Add calls sets the index: heart becomes sprite 0 and star sprite 1. Heart
    // also has a code point, so the plain character U+2764 finds it without a tag.
    set->Add({"heart", 0x2764, heart});
    set->Add({"star", 0, heart});
    // The registry is shared beyond this test, so it is emptied before use and again at the end to
    // keep sets from leaking between tests.
    SpriteSet::ClearRegistry();
    SpriteSet::Register(set);
    TextSettings settings;
    settings.fontSize = 20;
    auto byName = TextLayout::Build(RichText::Parse("a<sprite name=\"star\">b"), settings);
    auto byIndex = TextLayout::Build(RichText::Parse("a<sprite=0>b"), settings);
    auto byCode = TextLayout::Build("a\u2764b", settings);
    auto unknown = TextLayout::Build(RichText::Parse("a<sprite name=\"nope\">b"), settings);
    // Lists the sprite names in glyph order; ordinary glyphs have no sprite and are passed over.
    auto sprites = [](const TextLayoutResult& r) {
        std::vector<std::string> names;
        for (auto& g : r.glyphs)
            if (g.sprite)
                names.push_back(g.sprite->name);
        return names;
    };
    EXPECT_EQ(sprites(byName), (std::vector<std::string>{"star"}));
    EXPECT_EQ(sprites(byIndex), (std::vector<std::string>{"heart"}));
    EXPECT_EQ(sprites(byCode), (std::vector<std::string>{"heart"}));
    EXPECT_TRUE(sprites(unknown).empty());
    // The sprite takes the font size in width between its neighbours.
    EXPECT_NEAR(byCode.glyphs[2].x - byCode.glyphs[1].x, 20, 0.01);

    // A gradient runs from its top colour to its bottom colour down the glyphs.
    RichText::RegisterGradient("fire", Engine::Color(1, 0, 0, 1), Engine::Color(0, 0, 1, 1));
    Panel panel;
    auto label = std::make_shared<Label>("<gradient=\"fire\">I</gradient>");
    label->SetEnableRichText(true);
    label->Style().SetFromText("font-size", "40px");
    panel.VisualTree().Add(label);
    auto image = PanelRenderer::Capture(*label);
    int top = -1, bottom = -1, column = -1;
    // The break leaves only the inner loop; the test on top ends the outer one. Asking for full
    // alpha skips the softened edge pixels, whose colour is less certain.
    for (int y = 0; y < image.Height && top < 0; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (At(image, x, y).a == 255)
            {
                top = y;
                column = x;
                break;
            }
    // The same column is searched from the bottom up, so both samples lie on one vertical line. If
    // no opaque pixel was found above, column is still -1 and the loop does not run.
    for (int y = image.Height - 1; y >= 0 && column >= 0; --y)
        if (At(image, column, y).a == 255)
        {
            bottom = y;
            break;
        }
    ASSERT_GE(top, 0);
    // The samples must be well apart, or the two ends of the gradient could not be told from each
    // other.
    ASSERT_GT(bottom, top + 10);
    EXPECT_GT(At(image, column, top).r, 200);
    EXPECT_GT(At(image, column, bottom).b, 200);
    SpriteSet::ClearRegistry();
}

TEST(Painting, OpacityAppliesToTheGroup)
{
    Panel panel;
    auto group = std::make_shared<VisualElement>();
    group->Style().SetFromText("opacity", "0.5");
    group->Style().SetFromText("width", "60px");
    group->Style().SetFromText("height", "20px");
    auto a = std::make_shared<VisualElement>();
    auto b = std::make_shared<VisualElement>();
    // std::pair deduces const char* for both literals despite their different lengths, so the two
    // pairs have one type and can share the list.
    for (auto& [e, left] : {std::pair{a, "0"}, std::pair{b, "20px"}})
    {
        e->Style().SetFromText("position", "absolute");
        e->Style().SetFromText("left", left);
        e->Style().SetFromText("width", "40px");
        e->Style().SetFromText("height", "20px");
        e->Style().SetFromText("background-color", "#0000ff");
        group->Add(e);
    }
    panel.VisualTree().Add(group);
    auto image = PanelRenderer::Render(panel);
    // Where the two children overlap the group is as transparent as elsewhere.
    EXPECT_EQ(At(image, 10, 10), At(image, 30, 10));
    // Fading each child separately would give 1 - 0.5 * 0.5 = 0.75, or about 191, in the overlap.
    // Fading the finished group gives 128 throughout.
    EXPECT_EQ(At(image, 30, 10).a, 128);
}

TEST(Painting, ImageElementsAndBackgroundScaleModes)
{
    // A 2x1 picture: red at the left, green at the right.
    Imaging::Image picture;
    picture.Width = 2;
    picture.Height = 1;
    picture.Rgba = {255, 0, 0, 255, 0, 255, 0, 255};
    // The path is the key under which the template's source and url() entries find the picture, so
    // it is registered first.
    UIResources::RegisterImage("ui/test/pair.png", picture);
    auto asset = TemplateAsset::Parse(R"(<Template>
        <Image name="natural" source="ui/test/pair.png"/>
        <Image name="fit" source="ui/test/pair.png" scale-mode="scale-to-fit" style="width: 40px; height: 40px"/>
        <VisualElement name="crop" style="width: 40px; height: 40px; background-image: url('ui/test/pair.png'); background-scale-mode: scale-and-crop"/>
      </Template>)", "ui/images.tml");
    Panel panel;
    auto container = asset->Instantiate();
    panel.VisualTree().Add(container);
    panel.Update();
    EXPECT_FALSE(asset->HasErrors());
    auto* natural = container->Q("natural");
    EXPECT_EQ(natural->Layout().width, 390); // stretched across the column
    // Stretching affects the width only; the height stays that of the picture.
    EXPECT_EQ(natural->Layout().height, 1);
    auto fit = PanelRenderer::Capture(*container->Q("fit"));
    // Fitted: 40x20 in the middle, transparent above and below.
    EXPECT_EQ(At(fit, 20, 5).a, 0);
    EXPECT_EQ(At(fit, 2, 20), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(fit, 37, 20), (Rgba{0, 255, 0, 255}));
    auto crop = PanelRenderer::Capture(*container->Q("crop"));
    // Cropped: 80x40 centred, so the box shows the middle of the picture in full height.
    EXPECT_EQ(At(crop, 20, 2).a, 255);
    // (filtered between the two texels' centres, which lie at the box's edges)
    EXPECT_GT(At(crop, 2, 38).r, 200);
    EXPECT_GT(At(crop, 37, 38).g, 200);
    // Pixel 20 has its middle at 20.5 of 40, so the blend is about 49% red and 51% green, a
    // difference of 6 to 7 and within the tolerance of 10.
    EXPECT_NEAR(At(crop, 20, 20).r, At(crop, 20, 20).g, 10);
    UIResources::ClearCache();
}

TEST(Painting, HiddenOverflowClipsToRoundedCorners)
{
    Panel panel;
    auto frame = std::make_shared<VisualElement>();
    frame->Style().SetFromText("width", "40px");
    frame->Style().SetFromText("height", "40px");
    frame->Style().SetFromText("overflow", "hidden");
    frame->Style().SetFromText("border-radius", "50%");
    auto picture = std::make_shared<VisualElement>();
    // The picture fills the frame and has no radius of its own, so transparent corners can come
    // only from the frame's clipping.
    picture->Style().SetFromText("flex-grow", "1");
    picture->Style().SetFromText("background-color", "#ff0000");
    frame->Add(picture);
    panel.VisualTree().Add(frame);
    auto image = PanelRenderer::Capture(*frame);
    // The 50% radius makes a circle of radius 20 around (20, 20). The middle of pixel (1, 1) is
    // about 26 away and is clipped; pixel (20, 1) is only about 18.5 away and stays red.
    EXPECT_EQ(At(image, 1, 1).a, 0) << "outside the circle";
    EXPECT_EQ(At(image, 20, 20), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 20, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 38, 38).a, 0);
}

TEST(TextLayoutShaping, FontFamiliesFromResourcesOrTheFontFolderOnly)
{
    auto regular = FontLibrary::Default(FontStyle::Normal);
    auto bold = FontLibrary::Default(FontStyle::Bold);
    ASSERT_TRUE(regular && bold);
    EXPECT_NE(regular, bold);
    // A name that matches a font file wins over the requested style: Normal is asked for, yet the
    // bold font comes back, with or without the extension.
    EXPECT_EQ(FontLibrary::Get("NotoSans-Bold.ttf", FontStyle::Normal), bold);
    EXPECT_EQ(FontLibrary::Get("NotoSans-Bold", FontStyle::Normal), bold);
    // Paths that leave the font folder or name no font fall back to the default.
    EXPECT_EQ(FontLibrary::Get("../../../etc/passwd", FontStyle::Normal), regular);
    EXPECT_EQ(FontLibrary::Get("/etc/passwd", FontStyle::Normal), regular);
    EXPECT_EQ(FontLibrary::Get("missing.ttf", FontStyle::Normal), regular);
}
