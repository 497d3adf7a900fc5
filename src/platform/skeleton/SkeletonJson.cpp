/*
 * Reads a JSON skeleton, or just animations for an existing one, into runtime data. Values are
 * checked as they are read, and names of bones, slots and events are turned into indexes or
 * pointers, so the sections must be read in dependency order: bones, slots, constraints, skins,
 * events, animations. The helper functions check single values, Reader builds skins and
 * animations, and the two entry points drive it. Bad input surfaces as SkeletonException,
 * including errors raised by the JSON library.
 */
#include "platform/skeleton/SkeletonJson.h"

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/BoneTimelines.h"
#include "platform/skeleton/IAttachmentLoader.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonException.h"
#include "platform/skeleton/Skin.h"
#include "platform/skeleton/SlotTimelines.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Zenvar::Skeletal
{

namespace
{

using Json = nlohmann::ordered_json;

// Index-typed triangles limit a mesh to this many vertices.
constexpr size_t MaxMeshVertices = 65535;
// Far above any rig; keeps a hostile weighted mesh from asking for huge buffers.
constexpr int MaxWeightsPerVertex = 64;

// Being marked as not returning lets a function end in a call to it without a return value, as
// ReadAttachment does.
[[noreturn]] void Fail(const std::string& message)
{
    throw SkeletonException(message);
}

// A missing key and an explicit null both give the fallback, while a value of the wrong type is an
// error and is not replaced silently.
float Number(const Json& object, const char* key, float fallback)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_number())
        Fail(std::string("'") + key + "' is not a number");
    const float value = it->get<float>();
    // A number such as 1e39 is valid JSON but too large for a float, so it has to be caught after
    // the conversion.
    if (!std::isfinite(value))
        Fail(std::string("'") + key + "' is not finite");
    return value;
}

int Integer(const Json& object, const char* key, int fallback)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    // A number written as 5.0 counts as a floating value in the library and is refused here, even
    // though it is whole.
    if (!it->is_number_integer())
        Fail(std::string("'") + key + "' is not an integer");
    // Read as 64 bits so the range can be tested before narrowing: 2147483648 is reported as out
    // of range instead of wrapping to a negative int.
    const auto value = it->get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX)
        Fail(std::string("'") + key + "' is out of range");
    return static_cast<int>(value);
}

std::string String(const Json& object, const char* key, const std::string& fallback)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        Fail(std::string("'") + key + "' is not a string");
    return it->get<std::string>();
}

// Keeps an absent or null key apart from an empty string, which String with an empty fallback
// cannot do.
std::optional<std::string> OptionalString(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        Fail(std::string("'") + key + "' is not a string");
    return it->get<std::string>();
}

// Hands back the same reference it was given, so a caller can check a value and loop over it in
// one expression without copying it.
const Json& Object(const Json& value, const std::string& what)
{
    if (!value.is_object())
        Fail(what + " is not an object");
    return value;
}

const Json& Array(const Json& value, const std::string& what)
{
    if (!value.is_array())
        Fail(what + " is not an array");
    return value;
}

// Takes RRGGBB or RRGGBBAA in either letter case. Six digits leave alpha at its initial 1.
Color ParseColor(const std::string& hex)
{
    if (hex.size() != 8 && hex.size() != 6)
        Fail("bad colour '" + hex + "'");
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i)
    {
        int value = 0;
        for (int k = 0; k < 2; ++k)
        {
            const char c = hex[i * 2 + k];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                Fail("bad colour '" + hex + "'");
            // The first digit is the high one: "80" becomes 8 * 16 + 0 = 128, and the channel is
            // 128 / 255, about 0.502.
            value = value * 16 + digit;
        }
        channels[i] = value / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

std::vector<float> Floats(const Json& array, const std::string& what, float scale = 1)
{
    Array(array, what);
    std::vector<float> values;
    values.reserve(array.size());
    for (const auto& v : array)
    {
        if (!v.is_number())
            Fail(what + " holds a value that is not a number");
        // The finite check comes after scaling, because a value that fits in a float can still
        // overflow once multiplied.
        const float f = v.get<float>() * scale;
        if (!std::isfinite(f))
            Fail(what + " holds a value that is not finite");
        values.push_back(f);
    }
    return values;
}

// A key without a curve, or with "linear", gets a default-constructed curve. The other accepted
// forms are "stepped" and an array of four numbers: x1, y1, x2, y2.
Curve ReadCurve(const Json& frame)
{
    Curve curve;
    auto it = frame.find("curve");
    if (it == frame.end() || it->is_null())
        return curve;
    if (it->is_string())
    {
        const auto name = it->get<std::string>();
        if (name == "stepped")
            curve.Type = CurveType::Stepped;
        else if (name != "linear")
            Fail("unknown curve '" + name + "'");
        return curve;
    }
    auto values = Floats(*it, "curve");
    if (values.size() != 4)
        Fail("a curve needs four values");
    // With both control x values in 0..1 the curve's x cannot run backwards, so one moment in time
    // maps to one progress value. The y values are left free, so a curve may overshoot its end
    // values.
    if (values[0] < 0 || values[0] > 1 || values[2] < 0 || values[2] > 1)
        Fail("curve control x values must lie in 0..1");
    curve.Type = CurveType::Bezier;
    curve.Cx1 = values[0];
    curve.Cy1 = values[1];
    curve.Cx2 = values[2];
    curve.Cy2 = values[3];
    return curve;
}

// Returns the key's time after comparing it with the key before it. Equal times are accepted, so
// 0, 0.5, 0.5 passes. A missing time means 0, so it works for leading keys but fails after a key
// at 0.5.
float FrameTime(const Json& frame, float previous)
{
    Object(frame, "key");
    const float time = Number(frame, "time", 0);
    if (time < 0)
        Fail("negative key time");
    if (time < previous)
        Fail("keys are not in time order");
    return time;
}

// Builds animations and skins from parts of the document, resolving names against the data filled
// so far. It borrows the loader, which must outlive it. SetBoneCount has to be called before a
// skin with weighted meshes is read.
class Reader
{
public:
    Reader(IAttachmentLoader& loader, float scale) : _loader(loader), _scale(scale) {}

    // Resolves names to indexes once, so playback needs no name lookups. The data is searched but
    // not changed, which lets ReadAnimations discard a failed read. The animation lasts as long as
    // its longest timeline.
    std::shared_ptr<Animation> ReadAnimation(const std::string& name, const Json& map, SkeletonData& data)
    {
        Object(map, "animation '" + name + "'");
        std::vector<std::unique_ptr<Timeline>> timelines;
        float duration = 0;

        if (auto bones = map.find("bones"); bones != map.end())
            for (const auto& [boneName, boneMap] : Object(*bones, "bones").items())
            {
                const int boneIndex = data.FindBoneIndex(boneName);
                if (boneIndex < 0)
                    Fail("Bone not found: " + boneName);
                for (const auto& [kind, keys] : Object(boneMap, "bone timelines").items())
                {
                    Array(keys, kind);
                    if (kind == "rotate")
                    {
                        auto timeline = std::make_unique<RotateTimeline>(boneIndex);
                        // Time order is checked within one timeline; the next timeline starts
                        // again from 0.
                        float last = 0;
                        for (const auto& key : keys)
                        {
                            last = FrameTime(key, last);
                            timeline->Frames.push_back({last, Number(key, "angle", 0), ReadCurve(key)});
                        }
                        duration = std::max(duration, timeline->Duration());
                        timelines.push_back(std::move(timeline));
                    }
                    else if (kind == "translate" || kind == "scale")
                    {
                        const bool isScale = kind == "scale";
                        std::unique_ptr<TranslateTimeline> timeline =
                            isScale ? std::make_unique<ScaleTimeline>(boneIndex)
                                    : std::make_unique<TranslateTimeline>(boneIndex);
                        // The neutral value for an axis the key leaves out: a factor of 1 for
                        // scale, an offset of 0 for translation.
                        const float fallback = isScale ? 1 : 0;
                        // Offsets are lengths and follow the document scale, while factors do not.
                        // With a document scale of 0.5, a translate x of 10 becomes 5 but a scale
                        // x of 2 stays 2.
                        const float scale = isScale ? 1 : _scale;
                        float last = 0;
                        for (const auto& key : keys)
                        {
                            last = FrameTime(key, last);
                            timeline->Frames.push_back({last, Number(key, "x", fallback) * scale,
                                                        Number(key, "y", fallback) * scale, ReadCurve(key)});
                        }
                        duration = std::max(duration, timeline->Duration());
                        timelines.push_back(std::move(timeline));
                    }
                    else
                        Fail("unknown bone timeline '" + kind + "'");
                }
            }

        if (auto slots = map.find("slots"); slots != map.end())
            for (const auto& [slotName, slotMap] : Object(*slots, "slots").items())
            {
                const int slotIndex = data.FindSlotIndex(slotName);
                if (slotIndex < 0)
                    Fail("Slot not found: " + slotName);
                for (const auto& [kind, keys] : Object(slotMap, "slot timelines").items())
                {
                    Array(keys, kind);
                    float last = 0;
                    if (kind == "attachment")
                    {
                        auto timeline = std::make_unique<AttachmentTimeline>(slotIndex);
                        for (const auto& key : keys)
                        {
                            last = FrameTime(key, last);
                            // A key with a null or missing name is stored without a name, which is
                            // different from a key naming an attachment.
                            timeline->Frames.push_back({last, OptionalString(key, "name")});
                        }
                        duration = std::max(duration, timeline->Duration());
                        timelines.push_back(std::move(timeline));
                    }
                    else if (kind == "color")
                    {
                        auto timeline = std::make_unique<ColorTimeline>(slotIndex);
                        for (const auto& key : keys)
                        {
                            last = FrameTime(key, last);
                            timeline->Frames.push_back(
                                {last, ParseColor(String(key, "color", "ffffffff")), ReadCurve(key)});
                        }
                        duration = std::max(duration, timeline->Duration());
                        timelines.push_back(std::move(timeline));
                    }
                    else
                        Fail("unknown slot timeline '" + kind + "'");
                }
            }

        // Draw order belongs to the skeleton as a whole, so an animation has at most one such
        // timeline, and its keys store complete orders instead of the offsets found in the
        // document.
        if (auto drawOrder = map.find("drawOrder"); drawOrder != map.end())
        {
            auto timeline = std::make_unique<DrawOrderTimeline>();
            const int slotCount = static_cast<int>(data.Slots.size());
            float last = 0;
            for (const auto& key : Array(*drawOrder, "drawOrder"))
            {
                last = FrameTime(key, last);
                auto offsets = key.find("offsets");
                if (offsets == key.end() || offsets->is_null())
                {
                    // A key without offsets carries no order at all, which differs from an empty
                    // offsets array: that one yields the full setup order as an explicit list.
                    timeline->Frames.push_back({last, std::nullopt});
                    continue;
                }
                // Each listed slot moves by its offset from its setup place; the others
                // fill the remaining places in setup order.
                std::vector<int> order(slotCount, -1);
                std::vector<int> unchanged;
                // The next slot in setup order not yet dealt with. Four slots with slot 0 offset
                // by 2: place 2 takes slot 0, and slots 1, 2, 3 go to unchanged. Filling the gaps
                // from the back gives 3 to place 3, 2 to place 1 and 1 to place 0, so the order is
                // 1, 2, 0, 3.
                int original = 0;
                for (const auto& offset : Array(*offsets, "offsets"))
                {
                    Object(offset, "offset");
                    const int slotIndex = data.FindSlotIndex(String(offset, "slot", ""));
                    if (slotIndex < 0)
                        Fail("Slot not found in draw order");
                    // Also catches a slot listed twice, because original has already moved past
                    // it. Without this the loop below would step past slotIndex and not stop where
                    // it should.
                    if (slotIndex < original)
                        Fail("draw order offsets are not in slot order");
                    while (original != slotIndex)
                        unchanged.push_back(original++);
                    // Added in 64 bits so that an extreme offset cannot overflow before the range
                    // test.
                    const int64_t place = static_cast<int64_t>(original) + Integer(offset, "offset", 0);
                    // A place already taken is refused as well; overwriting it would lose a slot
                    // and leave more gaps than unchanged slots to fill them.
                    if (place < 0 || place >= slotCount || order[place] != -1)
                        Fail("draw order offset out of range");
                    order[place] = original++;
                }
                // Slots after the last listed one have no offset and join the others that keep
                // their relative order.
                while (original < slotCount)
                    unchanged.push_back(original++);
                size_t next = unchanged.size();
                // Every slot is either placed once or held in unchanged, so the number of gaps
                // equals the size of unchanged and next reaches exactly 0. Walking both from the
                // back keeps the setup order among these slots.
                for (int i = slotCount - 1; i >= 0; --i)
                    if (order[i] == -1)
                        order[i] = unchanged[--next];
                timeline->Frames.push_back({last, std::move(order)});
            }
            duration = std::max(duration, timeline->Duration());
            timelines.push_back(std::move(timeline));
        }

        if (auto events = map.find("events"); events != map.end())
        {
            auto timeline = std::make_unique<EventTimeline>();
            float last = 0;
            for (const auto& key : Array(*events, "events"))
            {
                last = FrameTime(key, last);
                // A key without a name searches for the empty string, and the lookup result
                // decides whether that is an error.
                auto eventData = data.FindEvent(String(key, "name", ""));
                if (!eventData)
                    Fail("Event not found: " + String(key, "name", ""));
                // Values missing from the key come from the event's own defaults: with a default
                // int of 3, a key without "int" fires with 3.
                timeline->AddEvent({eventData, last, Integer(key, "int", eventData->Int),
                                    Number(key, "float", eventData->Float), String(key, "string", eventData->String)});
            }
            duration = std::max(duration, timeline->Duration());
            timelines.push_back(std::move(timeline));
        }

        return std::make_shared<Animation>(name, std::move(timelines), duration);
    }

    // Names fall back in a chain: the attachment name defaults to the entry name and the path
    // defaults to the attachment name. An entry "hat" with name "hat2" and no path therefore asks
    // the loader for path "hat2". A null return means the loader declined, and ReadSkin then
    // leaves the entry out.
    std::shared_ptr<Attachment> ReadAttachment(const Json& map, Skin& skin, const std::string& name)
    {
        Object(map, "attachment '" + name + "'");
        const std::string attachmentName = String(map, "name", name);
        const std::string path = String(map, "path", attachmentName);
        const std::string type = String(map, "type", "region");
        if (type == "region")
        {
            auto region = _loader.NewRegionAttachment(skin, attachmentName, path);
            if (!region)
                return nullptr;
            region->Path = path;
            region->X = Number(map, "x", 0) * _scale;
            region->Y = Number(map, "y", 0) * _scale;
            // Scale factors and rotation are not lengths, so the document scale does not apply to
            // them.
            region->ScaleX = Number(map, "scaleX", 1);
            region->ScaleY = Number(map, "scaleY", 1);
            region->Rotation = Number(map, "rotation", 0);
            // The default of 32 is in document units and is scaled like a written value: at scale
            // 0.5 it becomes 16.
            region->Width = Number(map, "width", 32) * _scale;
            region->Height = Number(map, "height", 32) * _scale;
            if (auto color = OptionalString(map, "color"))
                region->Color = ParseColor(*color);
            // Must follow the placement fields above, because the corners are derived from them
            // and would otherwise keep outdated values.
            region->UpdateOffset();
            return region;
        }
        if (type == "mesh")
        {
            auto mesh = _loader.NewMeshAttachment(skin, attachmentName, path);
            if (!mesh)
                return nullptr;
            mesh->Path = path;
            if (auto color = OptionalString(map, "color"))
                mesh->Color = ParseColor(*color);
            mesh->Width = Number(map, "width", 0) * _scale;
            mesh->Height = Number(map, "height", 0) * _scale;
            auto uvs = map.find("uvs");
            auto vertices = map.find("vertices");
            auto triangles = map.find("triangles");
            if (uvs == map.end() || vertices == map.end() || triangles == map.end())
                Fail("mesh '" + name + "' needs uvs, vertices and triangles");
            // Texture coordinates are fractions of the region, so they are read without the
            // document scale.
            mesh->RegionUVs = Floats(*uvs, "uvs");
            if (mesh->RegionUVs.size() % 2 != 0)
                Fail("mesh '" + name + "' has an odd number of uv values");
            // The uv pairs define how many vertices the mesh has, and the vertices, triangles and
            // hull below are all checked against this count.
            const size_t vertexCount = mesh->RegionUVs.size() / 2;
            // Keeps the later cast of triangle indexes to 16 bits lossless: at the limit of 65535
            // vertices the highest index is 65534.
            if (vertexCount > MaxMeshVertices)
                Fail("mesh '" + name + "' has too many vertices");
            ReadVertices(*mesh, Floats(*vertices, "vertices"), vertexCount);
            for (const auto& t : Array(*triangles, "triangles"))
            {
                // The type test comes first because converting a value that is not a number would
                // throw from the library, with a message that does not name the mesh.
                if (!t.is_number_integer() || t.get<int64_t>() < 0 || t.get<int64_t>() >= static_cast<int64_t>(vertexCount))
                    Fail("mesh '" + name + "' has a triangle index outside its vertices");
                mesh->Triangles.push_back(static_cast<uint16_t>(t.get<int64_t>()));
            }
            if (mesh->Triangles.size() % 3 != 0)
                Fail("mesh '" + name + "' has an incomplete triangle");
            const int hull = Integer(map, "hull", 0);
            if (hull < 0 || static_cast<size_t>(hull) > vertexCount)
                Fail("mesh '" + name + "' has a hull longer than its vertices");
            // The document counts hull vertices, while the mesh stores the number of coordinates:
            // a hull of 4 becomes 8.
            mesh->HullLength = hull * 2;
            // Runs last because it derives the page coordinates from RegionUVs, which must be
            // filled by then.
            mesh->UpdateUVs();
            return mesh;
        }
        Fail("unknown attachment type '" + type + "'");
    }

    // Tells the two layouts apart by length alone. Plain data has 2 values per vertex, while
    // weighted data needs at least 5 (a count, then bone, x, y and weight), so the lengths cannot
    // coincide when there are vertices.
    void ReadVertices(MeshAttachment& mesh, const std::vector<float>& values, size_t vertexCount)
    {
        mesh.WorldVerticesLength = static_cast<int>(vertexCount * 2);
        if (values.size() == vertexCount * 2)
        {
            mesh.Vertices.resize(values.size());
            for (size_t i = 0; i < values.size(); ++i)
                mesh.Vertices[i] = values[i] * _scale;
            return;
        }
        // Weighted: per vertex a bone count, then bone index, x, y, weight per bone.
        size_t i = 0;
        for (size_t v = 0; v < vertexCount; ++v)
        {
            if (i >= values.size())
                Fail("weighted mesh vertices end early");
            const float countValue = values[i++];
            // Counts share the float array with the coordinates, so whether they are whole numbers
            // has to be tested before the cast; 2.5 is refused here and not truncated to 2.
            if (countValue < 1 || countValue > MaxWeightsPerVertex || countValue != std::floor(countValue))
                Fail("weighted mesh vertex has a bad bone count");
            const int count = static_cast<int>(countValue);
            mesh.Bones.push_back(count);
            // Checks all of this vertex's groups at once, so the loop below can read without
            // further tests. The subtraction cannot wrap, because i is at most the array size
            // here.
            if (values.size() - i < static_cast<size_t>(count) * 4)
                Fail("weighted mesh vertices end early");
            for (int k = 0; k < count; ++k)
            {
                // Splits a group over two arrays. At scale 0.5 the values 2, 0, 10, 20, 0.75, 3,
                // 5, 5, 0.25 give Bones 2, 0, 3 and Vertices 5, 10, 0.75, 2.5, 2.5, 0.25. The
                // weight is a share, not a length, so it is not scaled.
                const float bone = values[i];
                if (bone < 0 || bone >= static_cast<float>(_boneCount) || bone != std::floor(bone))
                    Fail("weighted mesh vertex names a missing bone");
                mesh.Bones.push_back(static_cast<int>(bone));
                mesh.Vertices.push_back(values[i + 1] * _scale);
                mesh.Vertices.push_back(values[i + 2] * _scale);
                mesh.Vertices.push_back(values[i + 3]);
                i += 4;
            }
        }
        // Leftover values mean that the counts and the uv list disagree about the number of
        // vertices.
        if (i != values.size())
            Fail("weighted mesh has values after its last vertex");
    }

    // Needs bones, slots and constraints to be in the data already. The skin is added to the data
    // at the end, once all its parts have been read.
    void ReadSkin(const Json& skinMap, SkeletonData& data)
    {
        Object(skinMap, "skin");
        auto skin = std::make_shared<Skin>(String(skinMap, "name", ""));
        if (skin->Name().empty())
            Fail("a skin has no name");
        if (data.FindSkin(skin->Name()))
            Fail("Skin defined twice: " + skin->Name());
        if (auto bones = skinMap.find("bones"); bones != skinMap.end())
            for (const auto& bone : Array(*bones, "skin bones"))
            {
                const BoneData* boneData = bone.is_string() ? data.FindBone(bone.get<std::string>()) : nullptr;
                if (boneData == nullptr)
                    Fail("Skin bone not found");
                // The skin gets a plain pointer to an entry owned by the data, so it must not be
                // used after the data is gone.
                skin->Bones().push_back(boneData);
            }
        // The three kinds end up in one list, in this order, with nothing in the skin to mark
        // which key they came from.
        for (const char* key : {"ik", "transform", "path"})
            if (auto constraints = skinMap.find(key); constraints != skinMap.end())
                for (const auto& constraint : Array(*constraints, "skin constraints"))
                {
                    const ConstraintData* constraintData =
                        constraint.is_string() ? data.FindConstraint(constraint.get<std::string>()) : nullptr;
                    if (constraintData == nullptr)
                        Fail("Skin constraint not found");
                    skin->Constraints().push_back(constraintData);
                }
        if (auto attachments = skinMap.find("attachments"); attachments != skinMap.end())
            for (const auto& [slotName, slotMap] : Object(*attachments, "skin attachments").items())
            {
                const int slotIndex = data.FindSlotIndex(slotName);
                if (slotIndex < 0)
                    Fail("Slot not found: " + slotName);
                // Attachments are stored under the entry name, which can differ from the name the
                // attachment itself carries.
                for (const auto& [entryName, entryMap] : Object(slotMap, "slot attachments").items())
                    if (auto attachment = ReadAttachment(entryMap, *skin, entryName))
                        skin->SetAttachment(slotIndex, entryName, std::move(attachment));
            }
        data.Skins.push_back(skin);
        // The default skin stays in the list of skins too, so it can be found by name as well as
        // used as the fallback for attachments.
        if (skin->Name() == "default")
            data.DefaultSkin = skin;
    }

    void SetBoneCount(size_t count) { _boneCount = count; }

private:
    IAttachmentLoader& _loader;
    float _scale;
    // Upper bound for bone indexes in weighted meshes. While it is 0, any weighted vertex is
    // rejected.
    size_t _boneCount = 0;
};

// Stream extraction stops after the first complete value, so text following it is ignored.
// ParseDocument, in contrast, treats such text as an error.
Json ParseFirstValue(std::string_view text)
{
    try
    {
        std::istringstream in{std::string(text)};
        Json value;
        in >> value;
        return value;
    }
    catch (const nlohmann::json::exception& e)
    {
        throw SkeletonException(std::string("Bad skeleton JSON: ") + e.what());
    }
}

// Requires the whole text to be one JSON value. Library errors are rethrown as SkeletonException
// so that callers have a single type to catch.
Json ParseDocument(std::string_view text)
{
    try
    {
        return Json::parse(text.begin(), text.end());
    }
    catch (const nlohmann::json::exception& e)
    {
        throw SkeletonException(std::string("Bad skeleton JSON: ") + e.what());
    }
}

} // namespace

// Fills a fresh object that is returned only on success; if something throws, the partly filled
// data is released and the caller sees nothing of it.
std::shared_ptr<SkeletonData> SkeletonJson::ReadSkeletonData(std::string_view text)
{
    const Json root = ParseDocument(text);
    Object(root, "skeleton document");
    auto data = std::make_shared<SkeletonData>();
    Reader reader(_attachmentLoader, Scale);
    try
    {
        if (auto skeleton = root.find("skeleton"); skeleton != root.end())
        {
            Object(*skeleton, "skeleton");
            data->Hash = String(*skeleton, "hash", "");
            data->Version = String(*skeleton, "version", "");
            data->X = Number(*skeleton, "x", 0);
            data->Y = Number(*skeleton, "y", 0);
            data->Width = Number(*skeleton, "width", 0);
            data->Height = Number(*skeleton, "height", 0);
        }

        if (auto bones = root.find("bones"); bones != root.end())
            for (const auto& boneMap : Array(*bones, "bones"))
            {
                Object(boneMap, "bone");
                auto bone = std::make_unique<BoneData>();
                // The index equals the bone's place in the list, since the bone is appended at the
                // end of this pass.
                bone->Index = static_cast<int>(data->Bones.size());
                bone->Name = String(boneMap, "name", "");
                if (bone->Name.empty() || data->FindBone(bone->Name))
                    Fail("a bone has no name or a name used before");
                if (auto parent = OptionalString(boneMap, "parent"))
                {
                    // The current bone is not in the list yet, so a parent must be listed earlier
                    // and a bone cannot be its own parent. Skeleton relies on this order when it
                    // builds its bones and when it updates their matrices.
                    bone->Parent = data->FindBoneIndex(*parent);
                    if (bone->Parent < 0)
                        Fail("Parent bone not found: " + *parent);
                }
                bone->Length = Number(boneMap, "length", 0) * Scale;
                bone->X = Number(boneMap, "x", 0) * Scale;
                bone->Y = Number(boneMap, "y", 0) * Scale;
                bone->Rotation = Number(boneMap, "rotation", 0);
                bone->ScaleX = Number(boneMap, "scaleX", 1);
                bone->ScaleY = Number(boneMap, "scaleY", 1);
                data->Bones.push_back(std::move(bone));
            }
        // Has to come after the last bone and before the skins, whose weighted meshes are checked
        // against this count.
        reader.SetBoneCount(data->Bones.size());

        if (auto slots = root.find("slots"); slots != root.end())
            for (const auto& slotMap : Array(*slots, "slots"))
            {
                Object(slotMap, "slot");
                auto slot = std::make_unique<SlotData>();
                slot->Index = static_cast<int>(data->Slots.size());
                slot->Name = String(slotMap, "name", "");
                if (slot->Name.empty() || data->FindSlot(slot->Name))
                    Fail("a slot has no name or a name used before");
                const std::string boneName = String(slotMap, "bone", "");
                slot->Bone = data->FindBoneIndex(boneName);
                if (slot->Bone < 0)
                    Fail("Slot bone not found: " + boneName);
                if (auto color = OptionalString(slotMap, "color"))
                    slot->Color = ParseColor(*color);
                // Kept as a name because the skins have not been read yet; Skeleton looks it up
                // when it sets the slots to their setup pose.
                slot->AttachmentName = OptionalString(slotMap, "attachment");
                const std::string blend = String(slotMap, "blend", "normal");
                // An unknown blend name falls back to Normal, unlike an unknown curve or timeline
                // kind, which is an error.
                slot->Blend = blend == "additive" ? BlendMode::Additive
                              : blend == "multiply" ? BlendMode::Multiply
                              : blend == "screen"   ? BlendMode::Screen
                                                    : BlendMode::Normal;
                data->Slots.push_back(std::move(slot));
            }

        // All three kinds share one list and one set of names, so an "ik" entry and a "path" entry
        // may not have the same name.
        for (const char* key : {"ik", "transform", "path"})
            if (auto constraints = root.find(key); constraints != root.end())
                for (const auto& map : Array(*constraints, key))
                {
                    Object(map, "constraint");
                    auto constraint = std::make_unique<ConstraintData>();
                    constraint->Name = String(map, "name", "");
                    if (constraint->Name.empty() || data->FindConstraint(constraint->Name))
                        Fail("a constraint has no name or a name used before");
                    constraint->Order = Integer(map, "order", 0);
                    if (auto bones = map.find("bones"); bones != map.end())
                        for (const auto& bone : Array(*bones, "constraint bones"))
                        {
                            const int index = bone.is_string() ? data->FindBoneIndex(bone.get<std::string>()) : -1;
                            if (index < 0)
                                Fail("Constraint bone not found");
                            constraint->Bones.push_back(index);
                        }
                    if (auto target = OptionalString(map, "target"))
                    {
                        // A target is looked up among the bones; without one in the document it
                        // keeps its initial -1.
                        constraint->Target = data->FindBoneIndex(*target);
                        if (constraint->Target < 0)
                            Fail("Constraint target not found: " + *target);
                    }
                    data->Constraints.push_back(std::move(constraint));
                }

        if (auto skins = root.find("skins"); skins != root.end())
        {
            // In the array layout an entry carries its own name, bones and constraints. The object
            // layout is wrapped into the same shape, so an entry "red" becomes an object with the
            // name "red" and its slot map as attachments, and ReadSkin handles both.
            if (skins->is_array())
                for (const auto& skinMap : *skins)
                    reader.ReadSkin(skinMap, *data);
            else
                // The older layout: an object of skin names to slot maps.
                for (const auto& [name, slotMap] : Object(*skins, "skins").items())
                    reader.ReadSkin(Json{{"name", name}, {"attachments", slotMap}}, *data);
        }

        // Read before the animations, because their event keys look up these entries and take
        // default values from them.
        if (auto events = root.find("events"); events != root.end())
            for (const auto& [name, map] : Object(*events, "events").items())
            {
                Object(map, "event");
                auto event = std::make_shared<EventData>();
                event->Name = name;
                event->Int = Integer(map, "int", 0);
                event->Float = Number(map, "float", 0);
                event->String = String(map, "string", "");
                data->Events.push_back(std::move(event));
            }

        // Comes last, since timelines refer to bones, slots and events by name.
        if (auto animations = root.find("animations"); animations != root.end())
            for (const auto& [name, map] : Object(*animations, "animations").items())
                data->AddAnimation(reader.ReadAnimation(name, map, *data));
    }
    catch (const nlohmann::json::exception& e)
    {
        // Catches library errors raised while values are converted. A SkeletonException thrown by
        // Fail is not of this type and passes through with its own message.
        throw SkeletonException(std::string("Bad skeleton JSON: ") + e.what());
    }
    return data;
}

// Adds animations to data that already exists and returns them; the returned pointers and the data
// share the same objects.
std::vector<std::shared_ptr<Animation>> SkeletonJson::ReadAnimations(std::string_view text, SkeletonData& data)
{
    const Json root = ParseFirstValue(text);
    Object(root, "animations document");
    auto animations = root.find("animations");
    if (animations == root.end())
        Fail("no \"animations\" object");
    // Translate keys are multiplied by this Scale, so it has to match the scale the data was read
    // with, or bones would move too far or too little.
    Reader reader(_attachmentLoader, Scale);
    reader.SetBoneCount(data.Bones.size());
    std::vector<std::shared_ptr<Animation>> read;
    try
    {
        // Everything is read before anything is added, so a bad document leaves the
        // data as it was.
        for (const auto& [name, map] : Object(*animations, "animations").items())
            read.push_back(reader.ReadAnimation(name, map, data));
    }
    catch (const nlohmann::json::exception& e)
    {
        throw SkeletonException(std::string("Bad animation JSON: ") + e.what());
    }
    // An animation whose name is already in the data replaces the old one, while a new name is
    // appended.
    for (const auto& animation : read)
        data.AddAnimation(animation);
    return read;
}

} // namespace Zenvar::Skeletal
