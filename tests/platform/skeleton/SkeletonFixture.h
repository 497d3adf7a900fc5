/*
 * Supplies a small atlas and skeleton as text and turns them into loaded data for the tests. The
 * loader function parses the atlas first, because the attachment loader resolves region names in
 * it while the skeleton is being read, and returns both objects together. Expected values in the
 * tests are worked out by hand from these texts, so changing a number, a name or the order of the
 * bones or slots changes those results too.
 */
#pragma once

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AtlasAttachmentLoader.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonJson.h"

#include <memory>
#include <string>

namespace Zenvar::Skeletal::Testing
{

// A page of four regions; "head-blue" is stored turned.
inline const char* const FixtureAtlas = R"(
fixture.png
size: 64, 32
format: RGBA8888
filter: Linear, Linear
repeat: none
head
  rotate: false
  xy: 0, 0
  size: 16, 16
  orig: 20, 20
  offset: 2, 2
  index: -1
head-blue
  rotate: true
  xy: 16, 0
  size: 8, 16
  orig: 8, 16
  offset: 0, 0
  index: -1
body
  xy: 32, 0
  size: 32, 32
cloth
  xy: 0, 16
  size: 16, 16
)";

// root (10, 0) -> arm (5, 0, rotated 90) -> hand (4, 0). "wave" turns the arm by
// 0..90 and moves the root by 0..10 over one second; "lift" scales the arm.
inline const char* const FixtureSkeleton = R"({
  "skeleton": { "hash": "fixture-hash-1", "width": 100, "height": 200 },
  "bones": [
    { "name": "root", "x": 10 },
    { "name": "arm", "parent": "root", "x": 5, "rotation": 90, "length": 4 },
    { "name": "hand", "parent": "arm", "x": 4 }
  ],
  "slots": [
    { "name": "body", "bone": "root", "attachment": "body" },
    { "name": "head", "bone": "arm", "attachment": "head", "color": "ff0000ff" },
    { "name": "cloth", "bone": "hand" }
  ],
  "ik": [ { "name": "reach", "bones": ["arm"], "target": "hand" } ],
  "skins": [
    { "name": "default", "attachments": {
        "body": { "body": { "width": 32, "height": 32 } },
        "head": { "head": { "x": 1, "y": 2, "width": 20, "height": 20 } },
        "cloth": { "cloth": { "type": "mesh", "uvs": [0,0, 1,0, 1,1, 0,1], "triangles": [0,1,2, 2,3,0],
                              "vertices": [0,0, 16,0, 16,16, 0,16], "hull": 4, "width": 16, "height": 16 } } } },
    { "name": "blue", "bones": ["hand"], "ik": ["reach"], "attachments": {
        "head": { "head": { "path": "head-blue", "width": 8, "height": 16 },
                  "hat": { "path": "head-blue", "width": 8, "height": 16 } } } }
  ],
  "events": { "step": { "int": 1, "string": "left" } },
  "animations": {
    "wave": {
      "bones": {
        "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] },
        "root": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 10, "y": 0 } ] }
      },
      "events": [ { "time": 0.5, "name": "step" } ]
    },
    "lift": {
      "bones": { "arm": { "scale": [ { "time": 0, "x": 1, "y": 1 }, { "time": 1, "x": 3, "y": 1 } ],
                          "rotate": [ { "time": 0, "angle": 90, "curve": "stepped" }, { "time": 1, "angle": 0 } ] } },
      "slots": { "head": { "attachment": [ { "time": 0.5, "name": "hat" } ],
                           "color": [ { "time": 0, "color": "ffffffff" }, { "time": 1, "color": "00000000" } ] } }
    },
    "shuffle": {
      "drawOrder": [ { "time": 0, "offsets": [ { "slot": "body", "offset": 2 } ] }, { "time": 1 } ]
    }
  }
})";

// The skeleton data together with the atlas it was read against. Region attachments refer to atlas
// regions through RendererObject, so keep the whole pair for as long as the data is used.
struct LoadedFixture
{
    // The type is written with its namespace because the member has the same name and hides it
    // inside the struct.
    std::shared_ptr<Skeletal::Atlas> Atlas;
    std::shared_ptr<SkeletonData> Data;
};

// Every call parses again and returns new objects, so a test may add animations or timelines to
// the data without touching another test. A skeleton passed in can use only the regions of
// FixtureAtlas; one that cannot be read throws SkeletonException.
inline LoadedFixture LoadFixture(const std::string& json = FixtureSkeleton)
{
    LoadedFixture fixture;
    // With no texture loader the pages get no renderer object, and their size has to come from the
    // atlas text.
    fixture.Atlas = Skeletal::Atlas::Parse(FixtureAtlas, "", nullptr);
    // Loader and reader exist for this call only. What the caller needs afterwards is in the
    // returned pair.
    AtlasAttachmentLoader loader(*fixture.Atlas);
    SkeletonJson reader(loader);
    fixture.Data = reader.ReadSkeletonData(json);
    return fixture;
}

} // namespace Zenvar::Skeletal::Testing
