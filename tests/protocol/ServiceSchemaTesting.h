/*
 * Turns expected tables and build/check callbacks into GoogleTest checks on FlatBuffers messages.
 * In a round trip the caller's callback writes a table on a builder, the helper stores its offset
 * and tag in the service's content table, the finished bytes go into an envelope frame, and the
 * frame is read back before anything is compared. Children must be finished before their parent
 * table is started, because a FlatBuffers builder writes one table at a time. The Make and Expect
 * functions share fixed values, so a constant changed in one must change in its partner.
 */
#pragma once

// Helpers of the service schema tests: union member and reply tables, slot presence, round trips of
// built requests through the socket envelope, and small records to fill requests with.

#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zenvar::Protocol::Testing
{

using Builder = flatbuffers::FlatBufferBuilder;

// A null string becomes a visible marker while an empty string stays empty, so a comparison tells
// an absent slot from a present but empty one. The view points into the buffer that holds the
// string and must not outlive it.
inline std::string_view Str(const flatbuffers::String* text)
{
    return text == nullptr ? std::string_view{"<absent>"} : text->string_view();
}

// The tag is an int and not the enum's own type, so one list type serves unions of different enums
// and a failure prints the tag as a number.
struct Member
{
    int Tag;
    std::string_view Name;
};

// Every expected tag of a union names the expected member, and no other tag names one.
template <typename Enum>
void ExpectMembers(const char* (*nameOf)(Enum), std::initializer_list<Member> expected)
{
    // Remembers the expected tags so that the sweep below can skip them. With tags 1, 2 and 104
    // expected, the first loop compares three names and the second visits the other 252 values.
    std::set<int> tags;
    for (const auto& member : expected)
    {
        tags.insert(member.Tag);
        EXPECT_EQ(std::string_view(nameOf(static_cast<Enum>(member.Tag))), member.Name)
            << "tag " << member.Tag;
    }
    // The sweep starts at 1 because tag 0 is the generated NONE member, which has a name. It ends
    // at 255, the largest value of a one-byte tag. Generated name functions give an empty string
    // for a value without a member.
    for (int tag = 1; tag <= 255; ++tag)
    {
        if (!tags.contains(tag))
        {
            EXPECT_EQ(std::string_view(nameOf(static_cast<Enum>(tag))), "")
                << "unexpected member at tag " << tag;
        }
    }
}

// Both sides are held as member names, so one expected list fits services with different enum
// types and a mismatch is readable.
struct Pairing
{
    std::string_view Request;
    std::string_view Reply;
};

// A service's reply table pairs exactly the expected requests with the expected replies.
template <typename Replies, typename RequestEnum, typename ReplyEnum>
void ExpectPairings(const char* (*requestName)(RequestEnum), const char* (*replyName)(ReplyEnum),
                    std::initializer_list<Pairing> expected)
{
    std::vector<std::pair<std::string_view, std::string_view>> actual;
    for (const auto& entry : Replies::All())
    {
        actual.emplace_back(requestName(entry.Request), replyName(entry.Reply));
        // The lookup by request must agree with the listed entry, so the two ways into the reply
        // table are checked against each other.
        EXPECT_EQ(Replies::ReplyTo(entry.Request), entry.Reply);
    }
    std::vector<std::pair<std::string_view, std::string_view>> wanted;
    for (const auto& pairing : expected)
        wanted.emplace_back(pairing.Request, pairing.Reply);
    // Sorting both lists makes the order of declaration irrelevant. Duplicates survive, as these
    // are vectors, so a pair listed twice in the table fails against a list that has it once.
    std::sort(actual.begin(), actual.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(actual, wanted);
}

// Whether slot `slot` of a table is present in the buffer.
inline bool HasSlot(const void* table, int slot)
{
    // A vtable opens with two 16-bit sizes, hence the 4, followed by one 16-bit entry per slot:
    // slot 3 is looked up at 4 + 2 * 3 = 10. Zero means absent, which by default includes a scalar
    // that was set to its default value.
    return static_cast<const flatbuffers::Table*>(table)->GetOptionalFieldOffset(
               static_cast<flatbuffers::voffset_t>(4 + 2 * slot)) != 0;
}

// A finished buffer; views into it stay valid as long as it lives.
struct Buffer
{
    std::vector<uint8_t> Bytes;

    // The reference points into Bytes, so call this on a named Buffer; on a temporary it would
    // dangle after the full expression.
    template <typename T> const T& Root() const { return ReadInPlace<T>(Bytes); }
};

template <typename T> Buffer Finish(Builder& builder, flatbuffers::Offset<T> root)
{
    // Finishing has to come first, since the buffer pointer and size are valid only for a finished
    // buffer. The bytes are then copied out, which lets the result outlive the builder.
    builder.Finish(root);
    return Buffer{
        std::vector<uint8_t>(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize())};
}

// Builds a table on a fresh builder and finishes it as a root of its own.
template <typename T> Buffer Build(const std::function<flatbuffers::Offset<T>(Builder&)>& build)
{
    Builder builder;
    return Finish(builder, build(builder));
}

// Wraps a server member as the server sends it: content table, payload, frame; returns the frame's payload
// read back as the service's content table.
template <typename TContent, typename TTag>
VerifiedBuffer<TContent>
ServerPayload(ServerServiceType service, TTag tag,
              const std::function<flatbuffers::Offset<void>(Builder&)>& build,
              const std::function<void(Builder&, typename TContent::Builder&)>& addFields = nullptr)
{
    Builder builder;
    auto member = build(builder);
    // From here until content.Finish() a table is open. addFields may therefore add scalars or
    // offsets that build created earlier, but creating a string or table inside it would trip the
    // nesting assertion.
    typename TContent::Builder content(builder);
    if (addFields)
        addFields(builder, content);
    content.add_Content_type(tag);
    content.add_Content(member);
    builder.Finish(content.Finish());
    const std::vector<uint8_t> payload(builder.GetBufferPointer(),
                                       builder.GetBufferPointer() + builder.GetSize());
    auto frame = Envelope::ReadServerMessage(
        Envelope::BuildServerMessage(service, payload, "0123456789abcdef01234567"));
    return Envelope::ReadPayload<TContent>(*frame);
}

// Check receives an untyped pointer, as a union value has no static type, and has to cast it to
// the table that Build wrote under Tag.
template <typename TTag> struct RoundTrip
{
    const char* Name;
    TTag Tag;
    std::function<flatbuffers::Offset<void>(Builder&)> Build;
    std::function<void(const void*)> Check;
};

// A request as the client sends it (built on a pooled builder, wrapped in the service's content
// table under its tag, carried by a client frame), read back and checked.
template <typename TContent, typename TTag>
void ExpectRoundTrip(ClientServiceType service, const RoundTrip<TTag>& request)
{
    // Adds the request's name to failures raised below, including those inside Check, where the
    // request could not be told otherwise.
    SCOPED_TRACE(request.Name);
    auto builder = FlatBufferBuilderPool::Get();
    // The request table is complete before the content builder opens its own table on the same
    // builder.
    const auto table = request.Build(*builder);
    typename TContent::Builder content(*builder);
    content.add_Content_type(request.Tag);
    content.add_Content(table);
    builder->Finish(content.Finish());
    // Ownership of the pooled builder moves into the call, so the builder must not be used after
    // this line.
    const auto payload = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
    const auto frame = Envelope::ReadClientMessage(
        Envelope::BuildClientMessage(service, payload, "0123456789abcdef01234567"));
    ASSERT_EQ(frame->Type(), service);
    const auto read = Envelope::ReadPayload<TContent>(*frame);
    // The tag is asserted before Check runs, because Check casts by that tag. A failed assertion
    // leaves only this function, and the caller's next request still runs.
    ASSERT_EQ(read->Content_type(), request.Tag);
    ASSERT_NE(read->Content(), nullptr);
    request.Check(read->Content());
}

inline void ExpectStrings(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* strings,
                          std::initializer_list<std::string_view> expected)
{
    ASSERT_NE(strings, nullptr);
    // Equal sizes are a fatal condition, as the loop below indexes the vector by the position in
    // the expected list.
    ASSERT_EQ(strings->size(), expected.size());
    size_t i = 0;
    for (auto text : expected)
        EXPECT_EQ(strings->Get(static_cast<flatbuffers::uoffset_t>(i++))->string_view(), text);
}

// Small records to fill requests with, each with a check that it came back.
inline flatbuffers::Offset<fbs::item::GameItem> MakeItem(Builder& b, const char* id)
{
    // The amount 2 is repeated in ExpectItem; being nonzero, it is really stored and not just read
    // back as a default.
    return fbs::item::CreateGameItemDirect(b, id, fbs::item::GameItemType::Furniture, 2);
}
inline void ExpectItem(const fbs::item::GameItem* item, std::string_view id)
{
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Str(item->Id()), id);
    EXPECT_EQ(item->Amount(), 2);
}

inline flatbuffers::Offset<fbs::item::CurrencyCost> MakeCost(Builder& b, int amount)
{
    return fbs::item::CreateCurrencyCost(b, amount, fbs::item::CurrencyType::Bubbles);
}
inline void ExpectCost(const fbs::item::CurrencyCost* cost, int amount)
{
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(cost->Amount(), amount);
    EXPECT_EQ(cost->Type(), fbs::item::CurrencyType::Bubbles);
}

inline flatbuffers::Offset<fbs::geometry::Vec3> MakeVec3(Builder& b, int x)
{
    // For x = 3 the point is (3, 0.5, -1). The three coordinates then differ, so swapped slots
    // would show up in ExpectVec3.
    return fbs::geometry::CreateVec3(b, static_cast<float>(x), 0.5f, -1.0f);
}
inline void ExpectVec3(const fbs::geometry::Vec3* point, int x)
{
    ASSERT_NE(point, nullptr);
    EXPECT_FLOAT_EQ(point->X(), static_cast<float>(x));
    EXPECT_FLOAT_EQ(point->Y(), 0.5f);
    EXPECT_FLOAT_EQ(point->Z(), -1.0f);
}

inline flatbuffers::Offset<fbs::room3D::Room3DPos> MakeRoom3DPos(Builder& b, int x)
{
    // Both points are separate tables and must be complete before the position that refers to them
    // is created.
    auto pos = MakeVec3(b, x);
    auto rot = fbs::geometry::CreateVec3(b, 0, 90, 0);
    return fbs::room3D::CreateRoom3DPos(b, pos, rot);
}
inline void ExpectRoom3DPos(const fbs::room3D::Room3DPos* position, int x)
{
    ASSERT_NE(position, nullptr);
    ExpectVec3(position->Pos(), x);
    ASSERT_NE(position->Rot(), nullptr);
    EXPECT_FLOAT_EQ(position->Rot()->Y(), 90);
}

inline flatbuffers::Offset<fbs::room::indicator::Indicator> MakeTypingIndicator(Builder& b)
{
    auto status =
        fbs::room::indicator::CreateUserStatusIndicator(b, fbs::room::indicator::UserStatusType::Typing);
    return fbs::room::indicator::CreateIndicator(
        b, fbs::room::indicator::AnyIndicatorContent::UserStatusIndicator, status.Union());
}
inline void ExpectTypingIndicator(const fbs::room::indicator::Indicator* indicator)
{
    ASSERT_NE(indicator, nullptr);
    // The typed accessor returns null when the stored tag names another member, so this also
    // checks the union tag.
    ASSERT_NE(indicator->Content_as_UserStatusIndicator(), nullptr);
    EXPECT_EQ(indicator->Content_as_UserStatusIndicator()->Type(),
              fbs::room::indicator::UserStatusType::Typing);
}

inline flatbuffers::Offset<fbs::furniture::FurnitureEntity> MakePiece(Builder& b, const char* id)
{
    return fbs::furniture::CreateFurnitureEntityDirect(b, id, "chair");
}
inline void ExpectPiece(const fbs::furniture::FurnitureEntity* piece, std::string_view id)
{
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(Str(piece->Id()), id);
    EXPECT_EQ(Str(piece->DescriptorId()), "chair");
}

inline flatbuffers::Offset<fbs::room::directory::DirectoryRoomFilter> MakeDirectoryFilter(Builder& b)
{
    return fbs::room::directory::CreateDirectoryRoomFilter(b,
                                                           fbs::room::directory::DirectoryRoomCategory::Games,
                                                           fbs::room::directory::DirectoryRoomFeature::Voice);
}
inline void ExpectDirectoryFilter(const fbs::room::directory::DirectoryRoomFilter* filter)
{
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Category(), fbs::room::directory::DirectoryRoomCategory::Games);
    EXPECT_EQ(filter->Feature(), fbs::room::directory::DirectoryRoomFeature::Voice);
}

inline flatbuffers::Offset<fbs::clothing::ClothingEntity> MakeClothing(Builder& b, const char* id)
{
    return fbs::clothing::CreateClothingEntityDirect(b, id, 0, 1);
}
inline void ExpectClothing(const fbs::clothing::ClothingEntity* clothing, std::string_view id)
{
    ASSERT_NE(clothing, nullptr);
    EXPECT_EQ(Str(clothing->DescriptorId()), id);
    EXPECT_EQ(clothing->ActivePalette(), 1);
}

inline flatbuffers::Offset<fbs::clothing::ClothingEntityList> MakeOutfit(Builder& b)
{
    // The vector holds offsets of finished tables; the list table then stores one offset to the
    // vector.
    std::vector<flatbuffers::Offset<fbs::clothing::ClothingEntity>> entities{MakeClothing(b, "shirt-1")};
    return fbs::clothing::CreateClothingEntityListDirect(b, &entities);
}
inline void ExpectOutfit(const fbs::clothing::ClothingEntityList* outfit)
{
    ASSERT_NE(outfit, nullptr);
    ASSERT_NE(outfit->Entities(), nullptr);
    ASSERT_EQ(outfit->Entities()->size(), 1u);
    ExpectClothing(outfit->Entities()->Get(0), "shirt-1");
}

inline flatbuffers::Offset<fbs::pet::PetEntity> MakePet(Builder& b)
{
    auto behavior = fbs::pet::CreateFollowOwnerBehavior(b);
    return fbs::pet::CreatePetEntityDirect(b, "dog", fbs::pet::AnyBehavior::FollowOwnerBehavior,
                                           behavior.Union());
}
inline void ExpectPet(const fbs::pet::PetEntity* pet)
{
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(Str(pet->DescriptorId()), "dog");
}

inline flatbuffers::Offset<fbs::user::Pose> MakePose(Builder& b, const char* animation)
{
    return fbs::user::CreatePoseDirect(b, animation, 0.25f, fbs::geometry::IsoDirection::BackLeft);
}
inline void ExpectPose(const fbs::user::Pose* pose, std::string_view animation)
{
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(Str(pose->AnimationId()), animation);
    EXPECT_EQ(pose->FaceDirection(), fbs::geometry::IsoDirection::BackLeft);
}

inline flatbuffers::Offset<fbs::crew::CrewFlag> MakeFlag(Builder& b)
{
    std::vector<std::string> colors{"#112233", "#445566"};
    // The strings and the vector are created while the arguments are evaluated, before the flag
    // table is started. Their relative order does not matter, as each offset is complete in
    // itself.
    return fbs::crew::CreateCrewFlag(b, 3, b.CreateVectorOfStrings(colors), b.CreateString("star"),
                                     b.CreateString("#FFFFFF"));
}
inline void ExpectFlag(const fbs::crew::CrewFlag* flag)
{
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Pattern(), 3);
    ExpectStrings(flag->PatternColors(), {"#112233", "#445566"});
    EXPECT_EQ(Str(flag->Emblem()), "star");
}

inline flatbuffers::Offset<fbs::item::ItemMetadata> MakeTemplateMetadata(Builder& b)
{
    auto nfiTemplate = fbs::item::CreateNFITemplateMetadata(b);
    // A zero offset leaves that slot unwritten, so the metadata carries the template part alone.
    return fbs::item::CreateItemMetadata(b, 0, nfiTemplate);
}
inline void ExpectTemplateMetadata(const fbs::item::ItemMetadata* metadata)
{
    ASSERT_NE(metadata, nullptr);
    // The template table was created without values, so its presence is all there is to check.
    EXPECT_NE(metadata->NfiTemplateMetadata(), nullptr);
}

inline void ExpectOdds(const fbs::shop::RarityProbabilityPair* odds, uint32_t probability)
{
    ASSERT_NE(odds, nullptr);
    EXPECT_EQ(odds->Rarity(), fbs::item::ItemRarity::Rare);
    EXPECT_EQ(odds->Probability(), probability);
}

} // namespace Zenvar::Protocol::Testing
