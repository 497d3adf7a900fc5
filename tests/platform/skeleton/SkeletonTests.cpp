/*
 * Checks the skeleton runtime below the animation state: reading atlas and JSON text, posing
 * bones, switching skins, placing attachments and firing events. Most tests load the shared
 * fixture, build a skeleton on it, apply an animation at a chosen time and compare the result with
 * values worked out by hand from the fixture's numbers. World positions are read after
 * UpdateWorldTransform, which derives them from the local pose. Two tables of malformed text
 * require a SkeletonException for each entry. The last test goes through views, which carry out
 * the update and the posing themselves.
 */
#include "SkeletonFixture.h"

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/BoneTimelines.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonDataHolder.h"
#include "platform/skeleton/SkeletonException.h"
#include "platform/skeleton/SkeletonView.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skin.h"
#include "platform/skeleton/SlotTimelines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zenvar::Skeletal;
using namespace Zenvar::Skeletal::Testing;

namespace
{

// Absolute slack for float results that pass through sine and cosine. Where a value is turned back
// into an angle or through an inverse, the tests allow 1e-3.
constexpr float Tolerance = 1e-4f;

// Follows a pose down the chain root, arm, hand at half of "wave", with the skeleton itself moved
// to (100, 50).
TEST(SkeletonTransforms, BoneWorldTransformsAfterAnimationTimeMatchHandComputedValues)
{
    auto fixture = LoadFixture();
    Skeleton skeleton(fixture.Data);
    skeleton.X = 100;
    skeleton.Y = 50;
    // The arguments after the skeleton are the previous time, the time to pose at, whether to loop
    // and the list that receives events. The null list means that the "step" event at 0.5 is not
    // collected.
    fixture.Data->FindAnimation("wave")->Apply(skeleton, -1, 0.5f, false, nullptr, 1);
    skeleton.UpdateWorldTransform();

    // root: setup x 10 + 5 -> world (115, 50); arm: 90 + 45 = 135 degrees at root + (5, 0).
    const Bone& root = *skeleton.FindBone("root");
    const Bone& arm = *skeleton.FindBone("arm");
    const Bone& hand = *skeleton.FindBone("hand");
    EXPECT_NEAR(root.WorldX, 115, Tolerance);
    EXPECT_NEAR(root.WorldY, 50, Tolerance);
    EXPECT_NEAR(arm.WorldX, 120, Tolerance);
    EXPECT_NEAR(arm.WorldY, 50, Tolerance);
    // Cosine and sine of 135 degrees are about -0.7071 and 0.7071, which puts the hand near
    // (117.17, 52.83).
    const float c = std::cos(135 * 3.14159265f / 180);
    const float s = std::sin(135 * 3.14159265f / 180);
    // A and C are the world direction of the bone's own x axis. With no scale on the way down they
    // are just the cosine and sine of the angle.
    EXPECT_NEAR(arm.A, c, Tolerance);
    EXPECT_NEAR(arm.C, s, Tolerance);
    EXPECT_NEAR(arm.WorldRotationX(), 135, 1e-3f);
    // hand = arm origin + arm matrix * (4, 0).
    EXPECT_NEAR(hand.WorldX, 120 + 4 * c, Tolerance);
    EXPECT_NEAR(hand.WorldY, 50 + 4 * s, Tolerance);

    float lx = 0;
    float ly = 0;
    // Takes the hand's world position back through the arm and must give the (4, 0) the hand was
    // set up with. The results come back through the last two arguments.
    arm.WorldToLocal(hand.WorldX, hand.WorldY, lx, ly);
    EXPECT_NEAR(lx, 4, 1e-3f);
    EXPECT_NEAR(ly, 0, 1e-3f);
}

TEST(SkeletonTransforms, MirroredSkeletonAndScaleAndSteppedCurve)
{
    auto fixture = LoadFixture();
    Skeleton skeleton(fixture.Data);
    // Mirrors the whole skeleton in x, so the root at 10 lands at -10.
    skeleton.ScaleX = -1;
    // "lift" at 0.5: the stepped rotate still holds 90 (arm at 180), scale x 2.
    fixture.Data->FindAnimation("lift")->Apply(skeleton, -1, 0.5f, false, nullptr, 1);
    skeleton.UpdateWorldTransform();
    const Bone& arm = *skeleton.FindBone("arm");
    // The keyed angle is added to the setup rotation: 90 + 90. The mirroring does not enter this
    // local value, it shows only in the world matrix.
    EXPECT_NEAR(arm.Rotation, 180, Tolerance);
    // The scale key runs linearly from 1 to 3, so halfway it is 2, while the rotation on the same
    // bone holds its first key until the next one.
    EXPECT_NEAR(arm.ScaleX, 2, Tolerance);
    EXPECT_NEAR(skeleton.FindBone("root")->WorldX, -10, Tolerance);
    // World x axis of the arm: mirrored (-1) * rotated 180 * scale 2 -> (+2, 0).
    EXPECT_NEAR(arm.A, 2, Tolerance);
    EXPECT_NEAR(arm.C, 0, Tolerance);
}

// A curve maps the fraction of time between two keys to the fraction of the change in value. The
// four numbers are the two inner control points; the outer ones lie at (0, 0) and (1, 1).
TEST(SkeletonCurves, BezierEasesAndStaysWithinItsEnds)
{
    Curve linear;
    Curve easeIn{CurveType::Bezier, 0.5f, 0, 1, 1};
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 0.25f);
    EXPECT_NEAR(easeIn.Evaluate(0), 0, 1e-4f);
    EXPECT_NEAR(easeIn.Evaluate(1), 1, 1e-4f);
    // The curve has to be solved for time first. Time 0.5 is reached at a parameter of about 0.35,
    // where the value is only about 0.28.
    EXPECT_LT(easeIn.Evaluate(0.5f), 0.5f);
    // Both control points lie on the diagonal, so the value equals the time. An evaluation that
    // mixed up the curve parameter and the time would miss 0.3.
    Curve symmetric{CurveType::Bezier, 0.25f, 0.25f, 0.75f, 0.75f};
    EXPECT_NEAR(symmetric.Evaluate(0.3f), 0.3f, 1e-3f);
}

// A slot stores an attachment, and a skin decides which attachment a name stands for. The test
// separates operations that change the slots from the one that changes the skin alone.
TEST(SkeletonSkins, SetupAttachmentsAndSkinSwitchAndDirectSet)
{
    auto fixture = LoadFixture();
    Skeleton skeleton(fixture.Data);
    Slot& head = *skeleton.FindSlot("head");
    ASSERT_TRUE(head.Attachment());
    // The cast is unchecked and relies on the fixture's "head" entry being a region. The pointer
    // does not own the attachment, so it is fetched again after the skin changes.
    auto* region = static_cast<RegionAttachment*>(head.Attachment().get());
    EXPECT_EQ(region->Path, "head");
    EXPECT_EQ(head.Color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(skeleton.FindSlot("cloth")->Attachment()); // no setup attachment

    // The name "head" exists in "blue" as well, with another path, so the slot gets the attachment
    // of the new skin.
    skeleton.SetSkin("blue");
    region = static_cast<RegionAttachment*>(head.Attachment().get());
    EXPECT_EQ(region->Path, "head-blue");
    EXPECT_EQ(region->RendererObject, fixture.Atlas->FindRegion("head-blue"));
    // The body slot has nothing in "blue": it keeps the default skin's attachment.
    EXPECT_EQ(static_cast<RegionAttachment*>(skeleton.FindSlot("body")->Attachment().get())->Path, "body");
    // An attachment timeline resolves its name through the skin first.
    fixture.Data->FindAnimation("lift")->Apply(skeleton, -1, 0.75f, false, nullptr, 1);
    EXPECT_EQ(head.Attachment()->Name(), "hat");

    // "hat" stays in the slot although the default skin does not have it; the skin change matters
    // only for later lookups.
    skeleton.SetSkinDirect(fixture.Data->DefaultSkin);
    EXPECT_EQ(head.Attachment()->Name(), "hat"); // direct set changes no slot
    // An unknown skin or attachment name is an error and does not quietly empty the slot.
    EXPECT_THROW(skeleton.SetSkin("missing"), SkeletonException);
    EXPECT_THROW(skeleton.SetAttachment("head", "nothing"), SkeletonException);
}

// AddSkin shares the attachments of its source, while CopySkin makes its own. Editing an
// attachment after AddSkin would therefore change the source skin too.
TEST(SkeletonSkins, CopyAndAddKeepOrderBonesAndConstraints)
{
    auto fixture = LoadFixture();
    auto blue = fixture.Data->FindSkin("blue");
    ASSERT_EQ(blue->Bones().size(), 1u);
    ASSERT_EQ(blue->Constraints().size(), 1u);
    EXPECT_EQ(blue->Constraints()[0]->Name, "reach");

    Skin shared("shared");
    shared.AddSkin(*fixture.Data->DefaultSkin);
    // Both skins have "head" in slot 1, and the one added later wins. The comparison of pointers
    // further down shows that it is the same object and not a copy.
    shared.AddSkin(*blue);
    shared.AddSkin(*blue); // bones and constraints are not added twice
    EXPECT_EQ(shared.Bones().size(), 1u);
    EXPECT_EQ(shared.Constraints().size(), 1u);

    // Enumerated in (slot, name) order; "blue" replaced the default "head".
    auto entries = shared.GetAttachments();
    std::vector<std::pair<int, std::string>> keys;
    for (const auto& entry : entries)
        keys.emplace_back(entry.SlotIndex, entry.Name);
    // The order is by slot index and then by name, not by insertion: "hat" comes before "head"
    // although "head" was already there from the default skin.
    EXPECT_EQ(keys, (std::vector<std::pair<int, std::string>>{{0, "body"}, {1, "hat"}, {1, "head"}, {2, "cloth"}}));
    EXPECT_EQ(shared.GetAttachment(1, "head"), blue->GetAttachment(1, "head"));

    Skin copied("copied");
    copied.CopySkin(*fixture.Data->DefaultSkin);
    auto original = std::static_pointer_cast<RegionAttachment>(fixture.Data->DefaultSkin->GetAttachment(1, "head"));
    auto copy = std::static_pointer_cast<RegionAttachment>(copied.GetAttachment(1, "head"));
    // Compares the pointers, and stops the test before the edits below if both skins hold one
    // object.
    ASSERT_NE(copy, original);
    copy->X = 99;
    // The corner offsets are stored, so a changed X shows in Offset only after this call.
    copy->UpdateOffset();
    EXPECT_EQ(original->X, 1);
    EXPECT_NE(copy->Offset(), original->Offset());
    auto mesh = std::static_pointer_cast<MeshAttachment>(copied.GetAttachment(2, "cloth"));
    auto originalMesh = std::static_pointer_cast<MeshAttachment>(fixture.Data->DefaultSkin->GetAttachment(2, "cloth"));
    ASSERT_NE(mesh, originalMesh);
    // The vertex list must be the copy's own too; a shared one would put the 7 into the original.
    mesh->Vertices[0] = 7;
    EXPECT_EQ(originalMesh->Vertices[0], 0);
    EXPECT_EQ(copied.GetAttachments(1).size(), 1u);
}

// Places a trimmed region and a mesh in the setup pose, where the arm is turned 90 degrees. That
// turn maps local (x, y) to (-y, x).
TEST(SkeletonAttachments, RegionCornersHonourTrimAndBone)
{
    auto fixture = LoadFixture();
    Skeleton skeleton(fixture.Data);
    skeleton.UpdateWorldTransform();
    // "head": 20x20 original, 16x16 packed with 2 px trimmed at the left and bottom,
    // attachment at (1, 2) on the arm (world (15, 0), turned 90 degrees).
    auto head = std::static_pointer_cast<RegionAttachment>(skeleton.FindSlot("head")->Attachment());
    // Four corners as x and y pairs: the bottom-left is at index 0 and the top-right at index 4.
    float world[8];
    head->ComputeWorldVertices(*skeleton.FindBone("arm"), world);
    // Bone space bottom-left corner: (-10 + 2 + 1, -10 + 2 + 2) = (-7, -6); turned 90: (6, -7).
    EXPECT_NEAR(world[0], 15 + 6, Tolerance);
    EXPECT_NEAR(world[1], 0 - 7, Tolerance);
    // Top-right: (-7 + 16, -6 + 16) = (9, 10); turned: (-10, 9).
    EXPECT_NEAR(world[4], 15 - 10, Tolerance);
    EXPECT_NEAR(world[5], 9, Tolerance);
    // UVs: the region spans u 0..0.25 and v 0..0.5 of the 64x32 page.
    EXPECT_FLOAT_EQ(head->UVs()[4], 0.25f);
    // V grows downwards on the page, so the bottom-left corner has the larger v: 16 of 32 pixels.
    EXPECT_FLOAT_EQ(head->UVs()[1], 0.5f);

    // Taken from the skin because the "cloth" slot is empty in the setup pose.
    auto cloth = std::static_pointer_cast<MeshAttachment>(fixture.Data->DefaultSkin->GetAttachment(2, "cloth"));
    ASSERT_EQ(cloth->VertexCount(), 4);
    // Two floats for each of the four vertices. The mesh writes through a bare pointer, so the
    // buffer must be large enough beforehand.
    std::vector<float> meshWorld(8);
    cloth->ComputeWorldVertices(skeleton, *skeleton.FindSlot("cloth"), meshWorld.data());
    // The hand sits at (15, 4) turned 90: local (16, 0) lies at (15, 20).
    EXPECT_NEAR(meshWorld[2], 15, Tolerance);
    EXPECT_NEAR(meshWorld[3], 20, Tolerance);
    // The region is 16 pixels wide and starts at the left edge of the 64 pixel page. The mesh's
    // own u of 1 is mapped to 16 / 64.
    EXPECT_FLOAT_EQ(cloth->UVs()[2], 0.25f); // region u2 of "cloth"
}

// Pixel positions become fractions of the 64x32 page. "head" gives its trim, "head-blue" its turn,
// and "body" leaves out all optional lines.
TEST(SkeletonAtlas, ReadsPagesRegionsRotationAndFlips)
{
    auto atlas = Atlas::Parse(FixtureAtlas, "", nullptr);
    ASSERT_EQ(atlas->Pages().size(), 1u);
    const AtlasPage& page = *atlas->Pages()[0];
    EXPECT_EQ(page.Width, 64);
    EXPECT_EQ(page.MinFilter, AtlasFilter::Linear);
    ASSERT_EQ(atlas->Regions().size(), 4u);
    const AtlasRegion& head = *atlas->FindRegion("head");
    EXPECT_EQ(head.OriginalWidth, 20);
    EXPECT_EQ(head.OffsetX, 2);
    const AtlasRegion& blue = *atlas->FindRegion("head-blue");
    EXPECT_TRUE(blue.Rotate());
    // Turned: it covers 16 x 8 pixels of the page.
    EXPECT_FLOAT_EQ(blue.U2, 32 / 64.0f);
    EXPECT_FLOAT_EQ(blue.V2, 8 / 32.0f);
    const AtlasRegion& body = *atlas->FindRegion("body");
    EXPECT_EQ(body.OriginalWidth, 32); // orig defaults to the size
    // Each v becomes 1 - v. "body" covers the full height, so its 0 and 1 change places, and the
    // reference taken earlier sees the change.
    atlas->FlipV();
    EXPECT_FLOAT_EQ(body.V, 1);
    EXPECT_FLOAT_EQ(body.V2, 0);
    // Unlike skins and attachments set by name, an unknown region gives null and the caller has to
    // check.
    EXPECT_EQ(atlas->FindRegion("nothing"), nullptr);
}

// The loader is called while the atlas is being parsed and again when the atlas is destroyed, so
// it has to outlive the atlas. Here it is declared outside the inner block.
TEST(SkeletonAtlas, TextureLoaderSeesPagesAndMayGiveTheSize)
{
    struct Loader : ITextureLoader
    {
        std::vector<std::string> Loaded;
        int Unloaded = 0;
        // Only the address is used, as the renderer object of both pages.
        int Texture = 0;
        void Load(AtlasPage& page, const std::string& path) override
        {
            Loaded.push_back(path);
            page.RendererObject = &Texture;
            // Width is 0 here when the text gave no size, as for "b.png". "a.png" keeps its 10x10.
            if (page.Width == 0)
                page.Width = page.Height = 100;
        }
        void Unload(void*) override { ++Unloaded; }
    } loader;
    {
        auto atlas = Atlas::Parse("a.png\nsize: 10,10\nr\n  xy: 0,0\n  size: 10,10\n\nb.png\nr2\n  xy: 50,50\n  size: 50,50\n",
                                  "dir", &loader);
        // One call for each page, in the order of the text, with the directory put before the page
        // name.
        EXPECT_EQ(loader.Loaded, (std::vector<std::string>{"dir/a.png", "dir/b.png"}));
        // 50 / 100, which works only if the loader sets the size before the region's coordinates
        // are computed.
        EXPECT_FLOAT_EQ(atlas->FindRegion("r2")->U, 0.5f);
        EXPECT_EQ(atlas->Pages()[0]->RendererObject, &loader.Texture);
    }
    // The atlas died with the block above and gave both pages back.
    EXPECT_EQ(loader.Unloaded, 2);
}

TEST(SkeletonAtlas, RefusesBadInput)
{
    // Each text breaks one rule. In the first, 8 + 16 = 24 runs past a 16 pixel page; in the
    // second, the turned 8x17 region needs 17 pixels across.
    const char* cases[] = {
        "p.png\nsize: 16,16\nr\n  xy: 8,8\n  size: 16,16\n",      // outside the page
        "p.png\nsize: 16,16\nr\n  rotate: true\n  xy: 0,0\n  size: 8,17\n", // turned, too tall as wide
        "p.png\nsize: 16,16\nr\n  xy: -1,0\n  size: 4,4\n",        // negative position
        "p.png\nsize: 16,x\n",                                    // not a number
        "p.png\nsize: 16\n",                                      // one value
        "p.png\nformat: Weird\n",                                 // unknown format
        "size: 16,16\n",                                          // no page name
        "p.png\nsize: 99999999,1\n",                              // absurd page
        "p.png\nsize: 16,16\nr\n  rotate: 45\n",                  // unsupported turn
    };
    for (const char* text : cases)
        EXPECT_THROW(Atlas::Parse(text, "", nullptr), SkeletonException) << text;
}

// References in the text become indexes or shared objects: the hand's parent is 1, the position of
// "arm", and DefaultSkin is the same object as the skin named "default".
TEST(SkeletonJsonReader, ReadsDataHashEventsAndDrawOrder)
{
    auto fixture = LoadFixture();
    const SkeletonData& data = *fixture.Data;
    EXPECT_EQ(data.Hash, "fixture-hash-1");
    EXPECT_EQ(data.Bones.size(), 3u);
    EXPECT_EQ(data.Bones[2]->Parent, 1);
    EXPECT_EQ(data.Skins.size(), 2u);
    EXPECT_EQ(data.DefaultSkin, data.FindSkin("default"));
    EXPECT_EQ(data.FindEvent("step")->String, "left");
    EXPECT_FLOAT_EQ(data.FindAnimation("wave")->Duration(), 1);

    Skeleton skeleton(fixture.Data);
    // "body" moves two places back from the front of the list, and the other slots fill the free
    // places in their old order.
    data.FindAnimation("shuffle")->Apply(skeleton, -1, 0, false, nullptr, 1);
    ASSERT_EQ(skeleton.DrawOrder().size(), 3u);
    EXPECT_EQ(skeleton.DrawOrder()[0]->Data().Name, "head");
    EXPECT_EQ(skeleton.DrawOrder()[1]->Data().Name, "cloth");
    EXPECT_EQ(skeleton.DrawOrder()[2]->Data().Name, "body");
    // The key at 1 has no offsets, which restores the setup order. Without such a key the shuffled
    // order would remain.
    data.FindAnimation("shuffle")->Apply(skeleton, 0, 1, false, nullptr, 1);
    EXPECT_EQ(skeleton.DrawOrder()[0]->Data().Name, "body");
}

TEST(SkeletonJsonReader, RefusesBrokenDocuments)
{
    auto atlas = Atlas::Parse(FixtureAtlas, "", nullptr);
    AtlasAttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    // One fault for each document: names that do not resolve or occur twice, a triangle index of 3
    // with three vertices, a vertex bound to bone 5 of one, an odd number of uvs, a curve time of
    // 2, keys running backwards, a draw offset past the last slot, wrong value types and text that
    // is cut off.
    const char* cases[] = {
        R"({"bones":[{"name":"a","parent":"b"}]})",
        R"({"bones":[{"name":"a"},{"name":"a"}]})",
        R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"x"}]})",
        R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","color":"zz"}]})",
        R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","path":"body","uvs":[0,0,1,0,1,1],"triangles":[0,1,3],"vertices":[0,0,1,0,1,1]}}}}]})",
        R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","path":"body","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],"vertices":[1,5,0,0,1, 1,0,1,0,1, 1,0,1,1,1]}}}}]})",
        R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","path":"body","uvs":[0,0,1],"triangles":[],"vertices":[]}}}}]})",
        R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":[{"name":"default","attachments":{"s":{"r":{"path":"missing"}}}}]})",
        R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"a":{"rotate":[{"time":0,"curve":[2,0,1,1]}]}}}}})",
        R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"a":{"rotate":[{"time":1},{"time":0}]}}}}})",
        R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"b":{"rotate":[]}}}}})",
        R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"animations":{"x":{"drawOrder":[{"offsets":[{"slot":"s","offset":5}]}]}}})",
        R"({"bones":[{"name":"a","x":"left"}]})",
        R"({"bones":[{"name":"a"}],"animations":{"x":{"events":[{"name":"nope"}]}}})",
        R"({"bones":)",
        R"([1,2,3])",
    };
    for (const char* json : cases)
        EXPECT_THROW(reader.ReadSkeletonData(json), SkeletonException) << json;
}

// Animations can be read into data that is already loaded. They are resolved against its bones,
// added to it and also returned.
TEST(SkeletonJsonReader, AnimationsAloneWithAndWithoutTrailingBrace)
{
    auto fixture = LoadFixture();
    SkeletonData& data = *fixture.Data;
    AtlasAttachmentLoader loader(*fixture.Atlas);
    SkeletonJson reader(loader);

    // How emote files are read: the file text wrapped in an "animations" object.
    const std::string file = R"({"dance":{"bones":{"arm":{"rotate":[{"time":0,"angle":10},{"time":2,"angle":20}]}}},
                                 "bow":{"bones":{"root":{"translate":[{"time":0,"y":-5}]}}}})";
    const std::string withoutBrace = file.substr(0, file.size() - 1);
    for (const std::string& text : {file, withoutBrace})
    {
        // The complete file closes itself, so the added "}}" leaves one brace too many and the
        // reader has to accept it. For the text without its last brace the same wrapping fits
        // exactly.
        const std::string wrapped = "{\"animations\":" + text + "}}";
        auto read = reader.ReadAnimations(wrapped, data);
        ASSERT_EQ(read.size(), 2u) << text;
        EXPECT_EQ(read[0]->Name(), "dance"); // document order, not sorted
        EXPECT_FLOAT_EQ(read[0]->Duration(), 2);
        // The data holds the very objects that were returned. In the second round this also shows
        // that the new ones replaced those of the same name.
        EXPECT_EQ(data.FindAnimation("dance"), read[0]);
        EXPECT_EQ(data.FindAnimation("bow"), read[1]);
    }
    // Three from the fixture plus "dance" and "bow", although both were read twice.
    EXPECT_EQ(data.Animations.size(), 5u); // the second read replaced the first in place

    // A reference to a missing bone fails and adds nothing, not even the good ones.
    EXPECT_THROW(reader.ReadAnimations(R"({"animations":{"ok":{},"bad":{"bones":{"tail":{"rotate":[]}}}}})", data),
                 SkeletonException);
    EXPECT_EQ(data.FindAnimation("ok"), nullptr);
    EXPECT_THROW(reader.ReadAnimations(R"({"animations":{"cut":{"bones":)", data), SkeletonException);
    EXPECT_THROW(reader.ReadAnimations(R"({"other":{}})", data), SkeletonException);
}

// Adds two events to a loaded animation, the later one first, and checks that they fire by time
// and not in the order they were added.
TEST(SkeletonAnimations, EventTimelineAddedInCodeFires)
{
    auto fixture = LoadFixture();
    auto lift = fixture.Data->FindAnimation("lift");
    auto timeline = std::make_unique<EventTimeline>();
    timeline->AddEvent({fixture.Data->FindEvent("step"), 1.5f, 7, 0, "late"});
    timeline->AddEvent({fixture.Data->FindEvent("step"), 0.25f, 3, 0, "early"});
    // The animation takes ownership and the local pointer is null afterwards. The event at 1.5
    // also makes the animation longer; its other keys end at 1.
    lift->AddTimeline(std::move(timeline));
    EXPECT_FLOAT_EQ(lift->Duration(), 1.5f);

    Skeleton skeleton(fixture.Data);
    std::vector<Event> events;
    // From -1 to 1.0 only the event at 0.25 is passed. Starting below 0 would also include an
    // event at exactly 0.
    lift->Apply(skeleton, -1, 1.0f, false, &events, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].String, "early");
    events.clear();
    // Looping from 1.4 past the end to 0.3 of the next pass: "late", then "early".
    lift->Apply(skeleton, 1.4f, 1.5f + 0.3f, true, &events, 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Int, 7);
    EXPECT_EQ(events[1].Int, 3);
}

// Two views on one holder use the same skeleton data, while pose and animation state belong to
// each view alone.
TEST(SkeletonViews, ViewsShareTheHolderAndAnimateOnTheirOwn)
{
    auto fixture = LoadFixture();
    auto holder = SkeletonDataHolder::FromJson(FixtureSkeleton, fixture.Atlas);
    SkeletonView a(holder);
    SkeletonView b(holder);
    EXPECT_EQ(&a.Skeleton().Data(), &b.Skeleton().Data());
    a.AnimationState().SetAnimation(0, "wave", false);
    a.Update(0.5f);
    // No animation is set on this view, so the same update must leave its arm at the setup 90. The
    // other view is halfway through "wave": 90 + 45.
    b.Update(0.5f);
    EXPECT_NEAR(a.Skeleton().FindBone("arm")->Rotation, 135, Tolerance);
    EXPECT_NEAR(b.Skeleton().FindBone("arm")->Rotation, 90, Tolerance);
    EXPECT_FLOAT_EQ(holder->GetAnimationStateData()->DefaultMix(), 0.1f);
}

} // namespace
