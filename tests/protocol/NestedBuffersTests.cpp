// Nested buffers: the session metadata blobs copied out of their vectors, the
// descriptor files read in place through UBytes views, and the small records
// whose absent fields matter.

#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/NestedBuffers.h"
#include "protocol/Schema.h"
#include "protocol/VerifiedBuffer.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using Builder = flatbuffers::FlatBufferBuilder;
using Zenvar::FlatBufferBuilderPool;
using Zenvar::Protocol::InvalidMessageException;
using Zenvar::Protocol::ReadDescriptorFile;
using Zenvar::Protocol::VerifiedBuffer;

// Copies the finished bytes into a vector of their own, so the result outlives the builder. The
// builder must already be finished: before that it has no root, and the pointer and size don't
// describe a complete buffer.
std::vector<uint8_t> Bytes(const Builder& builder)
{
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

// Each descriptor gets a builder of its own, which makes the result a complete buffer with its own
// root offset. That is what lets it be embedded as plain bytes and verified apart from the file
// around it.
std::vector<uint8_t> EmoteDescriptor(const char* id, const char* name)
{
    Builder b;
    b.Finish(fbs::emote::CreateEmoteDescriptorDirect(b, id, "image", "icon", name));
    return Bytes(b);
}

// A descriptor file: every element a separately finished buffer.
std::vector<uint8_t> DescriptorFile(const std::vector<std::vector<uint8_t>>& elements)
{
    Builder b;
    std::vector<flatbuffers::Offset<fbs::misc::UBytes>> entries;
    // Child objects have to be written before the table that refers to them, so the wrapped
    // elements go in first and only their offsets are kept. An empty list still writes a vector,
    // one of length zero, which differs from leaving the field out.
    for (const auto& element : elements)
        entries.push_back(fbs::misc::CreateUBytesDirect(b, &element));
    b.Finish(fbs::misc::CreateUBytesArrayDirect(b, &entries));
    return Bytes(b);
}

TEST(DescriptorFileTest, ReadsEveryElementInPlace)
{
    // The file is a named local because the descriptors are pointers into its bytes. Passing a
    // temporary here would leave them dangling after the next statement.
    const auto file = DescriptorFile({EmoteDescriptor("wave", "Wave"), EmoteDescriptor("dance", "Dance")});
    const auto descriptors = ReadDescriptorFile<fbs::emote::EmoteDescriptor>(file);
    ASSERT_EQ(descriptors.size(), 2u);
    EXPECT_EQ(descriptors[0]->Id()->str(), "wave");
    EXPECT_EQ(descriptors[1]->Name()->str(), "Dance");
    // In place: the tables lie inside the file's own bytes.
    const auto* first = reinterpret_cast<const uint8_t*>(descriptors[0]);
    EXPECT_GE(first, file.data());
    EXPECT_LT(first, file.data() + file.size());
}

TEST(DescriptorFileTest, EmptyOrAbsentContentGivesNoDescriptors)
{
    // The first case has the vector of elements present with length zero; the second, below, has a
    // UBytesArray whose vector was never written. A reader has to treat the null field like the
    // empty one.
    EXPECT_TRUE(ReadDescriptorFile<fbs::emote::EmoteDescriptor>(DescriptorFile({})).empty());
    Builder b;
    b.Finish(fbs::misc::CreateUBytesArray(b));
    EXPECT_TRUE(ReadDescriptorFile<fbs::emote::EmoteDescriptor>(Bytes(b)).empty());
}

TEST(DescriptorFileTest, LaterElementWithTheSameIdWinsWhenKeyedById)
{
    const auto file = DescriptorFile({EmoteDescriptor("wave", "Old"), EmoteDescriptor("wave", "New")});
    std::map<std::string, const fbs::emote::EmoteDescriptor*> table;
    // The vector of pointers lives only as long as the loop, but the pointers lead into file and
    // stay valid afterwards. Elements come in file order and the assignment overwrites, so "wave"
    // first maps to the "Old" descriptor and then to the "New" one.
    for (const auto* descriptor : ReadDescriptorFile<fbs::emote::EmoteDescriptor>(file))
        table[descriptor->Id()->str()] = descriptor;
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table["wave"]->Name()->str(), "New");
}

TEST(DescriptorFileTest, DamagedElementFailsTheFile)
{
    auto broken = EmoteDescriptor("wave", "Wave");
    // The first four bytes are the little-endian root offset, so changing the lowest one turns it
    // into 240.
    broken[0] = 0xf0; // root offset far outside the element
    // The first element is intact, which shows that one bad element rejects the whole file instead
    // of being skipped.
    EXPECT_THROW(
        ReadDescriptorFile<fbs::emote::EmoteDescriptor>(DescriptorFile({EmoteDescriptor("a", "A"), broken})),
        InvalidMessageException);
    // Two bytes can't even hold the four-byte root offset, so here the outer buffer fails before
    // any element is looked at.
    EXPECT_THROW(ReadDescriptorFile<fbs::emote::EmoteDescriptor>(std::vector<uint8_t>{1, 2}),
                 InvalidMessageException);
}

// An element whose nested root points past its own vector into the rest of the
// file is refused: a view never reads outside its vector.
TEST(DescriptorFileTest, ElementReachingOutsideItsVectorIsRefused)
{
    const auto inner = EmoteDescriptor("wave", "Wave");
    // The first four bytes of inner are just its root offset; the table that offset leads to is
    // cut away. The outer file is still well formed, since a byte vector may hold anything, so
    // only a check bounded by the element's own four bytes can refuse it.
    auto file = DescriptorFile({std::vector<uint8_t>(inner.begin(), inner.begin() + 4), inner});
    EXPECT_THROW(ReadDescriptorFile<fbs::emote::EmoteDescriptor>(file), InvalidMessageException);
}

TEST(UBytesViewTest, LocalDescriptorWrittenAndReadBackThroughTheView)
{
    auto inner = FlatBufferBuilderPool::Get();
    // The attachment and the shop attributes must be finished before the descriptor is started,
    // because FlatBuffers doesn't allow one table to be built inside another. All of them have to
    // come from the same builder, as an offset means nothing in a different one.
    std::vector<flatbuffers::Offset<fbs::clothing::SkinAttachment>> front{
        fbs::clothing::CreateSkinAttachmentDirect(*inner, "head", "face", "body/face.svg")};
    const auto shop = fbs::item::CreateShopAttributes(*inner);
    inner->Finish(fbs::clothing::CreateClothingDescriptorDirect(
        *inner, "body-face", 0, "Face", fbs::clothing::ClothingType::Body, 0, &front, nullptr, shop));
    // Releasing takes the builder by move, so inner must not be used after this line. The bytes
    // returned are what the outer buffer wraps.
    const auto innerBytes = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(inner));

    auto outer = FlatBufferBuilderPool::Get();
    outer->Finish(fbs::misc::CreateUBytesDirect(*outer, &innerBytes));
    const auto outerBytes = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(outer));

    // Both the UBytes reference and the view taken from it depend on outerBytes, which therefore
    // has to stay alive and unchanged until the last check.
    const auto& ubytes = Zenvar::Protocol::ReadInPlace<fbs::misc::UBytes>(outerBytes);
    const auto view = Zenvar::Protocol::GetContentByteBuffer(ubytes);
    EXPECT_EQ(std::vector<uint8_t>(view.begin(), view.end()), innerBytes);
    // The same descriptor is read twice, once through the view inside the outer buffer and once
    // from its standalone bytes. Equal fields show that nesting changes nothing, as offsets within
    // a FlatBuffer are relative.
    const auto& viaView = Zenvar::Protocol::ReadInPlace<fbs::clothing::ClothingDescriptor>(view);
    const auto alone = VerifiedBuffer<fbs::clothing::ClothingDescriptor>::Read(innerBytes);
    EXPECT_EQ(viaView.Id()->str(), alone->Id()->str());
    EXPECT_EQ(viaView.Name()->str(), alone->Name()->str());
    EXPECT_EQ(viaView.Type(), alone->Type());
    EXPECT_EQ(viaView.FrontSkinAttachments()->Get(0)->Attachment()->str(), "body/face.svg");
    // The back attachments were passed as nullptr, so the field is absent and reads as null, not
    // as an empty vector.
    EXPECT_EQ(viaView.BackSkinAttachments(), nullptr);
}

TEST(UBytesViewTest, UBytesWithoutContentHasNoView)
{
    Builder b;
    // A table started and ended with no fields added has no content vector at all. Asking for its
    // view throws, unlike a descriptor file without elements, which simply gives an empty result.
    const auto start = b.StartTable();
    b.Finish(flatbuffers::Offset<fbs::misc::UBytes>(b.EndTable(start)));
    const auto& ubytes =
        Zenvar::Protocol::ReadInPlace<fbs::misc::UBytes>({b.GetBufferPointer(), b.GetSize()});
    EXPECT_THROW(Zenvar::Protocol::GetContentByteBuffer(ubytes), InvalidMessageException);
}

TEST(SessionMetadataTest, NestedBlobsAreCopiedOutAndVerified)
{
    Builder user;
    const auto local = fbs::user::CreateUserDirect(user, "u-1", "Ann");
    user.Finish(fbs::user::CreateUserSessionMetadata(user, 0, 0, 4, local));
    const auto userBytes = Bytes(user);

    Builder b;
    const auto nested = b.CreateVector(userBytes);
    // Read as a little-endian root offset, these bytes give 0x7fffffff, far beyond the four bytes
    // present.
    const auto garbage = b.CreateVector(std::vector<uint8_t>{0xff, 0xff, 0xff, 0x7f});
    const auto inventory = fbs::user::CreateInventory(b);
    b.Finish(fbs::networking::socket::system::CreateSessionMetadataEvent(b, nested, garbage, 0, inventory));
    // Reading the event succeeds despite the garbage, because to the outer verifier a nested blob
    // is only a vector of bytes. The argument is a temporary, so the result has to hold the bytes
    // itself for the reads below.
    const auto event = VerifiedBuffer<fbs::networking::socket::system::SessionMetadataEvent>::Read(Bytes(b));

    // The nested blob gets its own verification at this point, so a damaged one is noticed only
    // when it is asked for and doesn't spoil its neighbours.
    const auto metadata =
        VerifiedBuffer<fbs::user::UserSessionMetadata>::ReadNested(event->UserSessionMetadata());
    EXPECT_EQ(metadata->LocalUser()->Username()->str(), "Ann");
    EXPECT_EQ(metadata->UnseenActivities(), 4u);
    EXPECT_THROW(VerifiedBuffer<fbs::user::UserSessionMetadata>::ReadNested(event->InboxSessionMetadata()),
                 InvalidMessageException);
    EXPECT_THROW(VerifiedBuffer<fbs::user::UserSessionMetadata>::ReadNested(event->CrewSessionMetadata()),
                 InvalidMessageException); // absent

    // An inventory whose four vectors are absent is empty.
    EXPECT_EQ(event->Inventory()->Clothing(), nullptr);
    EXPECT_EQ(event->Inventory()->Furniture(), nullptr);
    EXPECT_EQ(event->Inventory()->Emotes(), nullptr);
    EXPECT_EQ(event->Inventory()->Pets(), nullptr);
}

TEST(MiscRecordTest, NullableIntPresentWithoutValueReadsZero)
{
    // FlatBuffers leaves out a scalar equal to its default. With 7 the field is stored and its
    // offset is non-zero; with 0 nothing is stored, the offset is 0, and the accessor supplies the
    // 0. A reader must therefore take the table's presence, not the field's, as the sign that
    // there is a value.
    for (const int value : {0, 7})
    {
        Builder b;
        b.Finish(fbs::misc::CreateNullableInt(b, value));
        const auto& wrapped =
            Zenvar::Protocol::ReadInPlace<fbs::misc::NullableInt>({b.GetBufferPointer(), b.GetSize()});
        EXPECT_EQ(wrapped.Value(), value);
        EXPECT_EQ(flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer())
                          ->GetOptionalFieldOffset(fbs::misc::NullableInt::VT_VALUE) != 0,
                  value != 0);
    }
}

TEST(MiscRecordTest, ColourWithoutAlphaIsTransparent)
{
    Builder b;
    // Alpha is not given, so the default of 0 applies and nothing is stored for it. Code that
    // wants an opaque colour has to write the alpha explicitly.
    b.Finish(fbs::misc::CreateColor(b, 255, 0, 0));
    const auto& color = Zenvar::Protocol::ReadInPlace<fbs::misc::Color>({b.GetBufferPointer(), b.GetSize()});
    EXPECT_EQ(color.R(), 255);
    EXPECT_EQ(color.G(), 0);
    EXPECT_EQ(color.A(), 0);
}

TEST(AvatarRecordTest, PositionIsTakenByItsTag)
{
    Builder b;
    const auto anchor = fbs::geometry::CreateAnchorPositionDirect(b, "furniture-1", 3);
    // Union() drops the offset's type, so the tag passed beside it is all that tells a reader
    // which table this is. The two must agree, or the position would be read as the wrong type.
    b.Finish(fbs::character::CreateAvatarDirect(
        b, "u-1", "Ann", fbs::character::AnyAvatarPosition::geometry_AnchorPosition, anchor.Union()));
    const auto& avatar =
        Zenvar::Protocol::ReadInPlace<fbs::character::Avatar>({b.GetBufferPointer(), b.GetSize()});
    // This is an ASSERT because the next line dereferences the typed accessor, which returns null
    // when the tag names another type, as the Vec3 check shows.
    ASSERT_EQ(avatar.Position_type(), fbs::character::AnyAvatarPosition::geometry_AnchorPosition);
    EXPECT_EQ(avatar.Position_as_geometry_AnchorPosition()->AnchorIx(), 3);
    EXPECT_EQ(avatar.Position_as_geometry_Vec3(), nullptr);

    Builder r;
    const auto pos = fbs::geometry::CreateVec3(r, 1, 0, 2);
    const auto rot = fbs::geometry::CreateVec3(r, 0, 90, 0);
    const auto room3D = fbs::room3D::CreateRoom3DPos(r, pos, rot);
    r.Finish(fbs::character::CreateAvatarDirect(
        r, "u-2", "Bob", fbs::character::AnyAvatarPosition::room3D_Room3DPos, room3D.Union()));
    const auto& turned =
        Zenvar::Protocol::ReadInPlace<fbs::character::Avatar>({r.GetBufferPointer(), r.GetSize()});
    EXPECT_FLOAT_EQ(turned.Position_as_room3D_Room3DPos()->Rot()->Y(), 90);

    Builder n;
    // Without a position the tag stays NONE and the pointer is null, so a reader has to check the
    // tag before using the position.
    n.Finish(fbs::character::CreateAvatarDirect(n, "u-3"));
    const auto& origin =
        Zenvar::Protocol::ReadInPlace<fbs::character::Avatar>({n.GetBufferPointer(), n.GetSize()});
    EXPECT_EQ(origin.Position_type(), fbs::character::AnyAvatarPosition::NONE);
    EXPECT_EQ(origin.Position(), nullptr);
}

} // namespace
