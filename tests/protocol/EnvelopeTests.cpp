/*
 * Checks that messages survive being wrapped in an envelope and read back, and that broken bytes
 * are refused with InvalidMessageException. A payload is built as its own finished FlatBuffer,
 * copied out as plain bytes and stored inside a client or server frame. Checking therefore happens
 * in two steps: the frame when it is read, and the payload when ReadPayload asks for it by type.
 * Several tests also look beneath the accessors at the raw table, to tell an absent field from one
 * that holds its default.
 */
#include "protocol/ClientMetadataWriter.h"
#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/Schema.h"

#include <gtest/gtest.h>

namespace
{

using namespace fbs::networking;
using namespace fbs::networking::socket;
using Zenvar::Protocol::InvalidMessageException;
namespace Envelope = Zenvar::Protocol::Envelope;

// The builder fills its memory from the back, so the message begins at GetBufferPointer, which is
// valid once Finish has been called. The bytes are copied because the callers' builders release
// their memory on leaving scope.
std::vector<uint8_t> Finished(flatbuffers::FlatBufferBuilder& builder)
{
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

// A null room or instance leaves that field out of the table. A false flag is left out too, since
// it equals the default.
std::vector<uint8_t> KeepAlivePayload(const char* room, bool spectating, const char* instance)
{
    flatbuffers::FlatBufferBuilder builder;
    builder.Finish(CreateKeepAliveEventDirect(builder, room, spectating, instance));
    return Finished(builder);
}

TEST(EnvelopeTest, ClientFrameRoundTrip)
{
    const auto payload = KeepAlivePayload("room", true, "instance");
    const auto frame = Envelope::ReadClientMessage(
        Envelope::BuildClientMessage(ClientServiceType::Room3D, payload, "5f1e0c2a9b3d4e5f60718293"));
    EXPECT_EQ(Envelope::Id(*frame), "5f1e0c2a9b3d4e5f60718293");
    EXPECT_EQ(frame->Type(), ClientServiceType::Room3D);
    // ASSERT ends the test on a null payload, because the next line dereferences it.
    ASSERT_NE(frame->Payload(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(frame->Payload()->begin(), frame->Payload()->end()), payload);
    const auto keepAlive = Envelope::ReadPayload<KeepAliveEvent>(*frame);
    EXPECT_EQ(keepAlive->RoomId()->str(), "room");
    EXPECT_TRUE(keepAlive->Spectating());
    EXPECT_EQ(keepAlive->InstanceId()->str(), "instance");
}

TEST(EnvelopeTest, ServerFrameWithoutIdReadsNoId)
{
    const auto payload = KeepAlivePayload(nullptr, false, nullptr);
    const auto frame =
        Envelope::ReadServerMessage(Envelope::BuildServerMessage(ServerServiceType::DrawRoom, payload, {}));
    EXPECT_EQ(frame->Id(), nullptr);
    EXPECT_FALSE(Envelope::Id(*frame).has_value());
    EXPECT_EQ(frame->Type(), ServerServiceType::DrawRoom);
}

TEST(EnvelopeTest, ServerFrameWithoutTypeReadsAsError)
{
    flatbuffers::FlatBufferBuilder builder;
    const auto payload = builder.CreateVector(std::vector<uint8_t>{1, 2, 3});
    // Error is the schema's default type, so the builder stores no type field at all; the 0 offset
    // likewise leaves out the id.
    builder.Finish(CreateServerMessage(builder, 0, ServerServiceType::Error, payload));
    const auto frame = Envelope::ReadServerMessage(Finished(builder));
    EXPECT_EQ(frame->Type(), ServerServiceType::Error);
    // The typed accessor would return Error either way, so the raw table is asked instead: offset
    // 0 means the vtable has no entry for the field.
    EXPECT_EQ(flatbuffers::GetRoot<flatbuffers::Table>(frame.Bytes().data())
                  ->GetOptionalFieldOffset(ServerMessage::VT_TYPE),
              0);
}

// The client and server enums number the same service differently, so a value must not be cast
// from one to the other: Room is 7 when sent and 10 when received.
TEST(EnvelopeTest, ServiceTypesNumberTheServicesDifferently)
{
    EXPECT_EQ(static_cast<int>(ClientServiceType::Room), 7);
    EXPECT_EQ(static_cast<int>(ServerServiceType::Room), 10);
    EXPECT_EQ(static_cast<int>(ClientServiceType::Room3D), 15);
    EXPECT_EQ(static_cast<int>(ServerServiceType::Room3D), 16);
}

// Damaged frames never reach a reader.
struct DamagedFrame
{
    const char* Name;
    // Changes a valid frame in place and may also shorten it.
    std::function<void(std::vector<uint8_t>&)> Damage;
};

class DamagedFrameTest : public testing::TestWithParam<DamagedFrame>
{
};

TEST_P(DamagedFrameTest, IsRejected)
{
    // The frame carries both an id and a payload because two of the damage functions follow those
    // pointers to find the bytes they overwrite.
    auto frame = Envelope::BuildServerMessage(
        ServerServiceType::User, KeepAlivePayload("room", true, "instance"), "5f1e0c2a9b3d4e5f60718293");
    GetParam().Damage(frame);
    EXPECT_THROW(Envelope::ReadServerMessage(frame), InvalidMessageException);
}

// Writes little-endian, the byte order of FlatBuffers, so 0x10000000 becomes 00 00 00 10. There is
// no bounds check: four bytes must exist from the given position.
void SetUInt32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetUInt32(const std::vector<uint8_t>& bytes, size_t at)
{
    return flatbuffers::ReadScalar<uint32_t>(bytes.data() + at);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DamagedFrameTest,
    testing::Values(DamagedFrame{"Empty", [](std::vector<uint8_t>& f) { f.clear(); }},
                    DamagedFrame{"ShorterThanTheRootOffset", [](std::vector<uint8_t>& f) { f.resize(3); }},
                    DamagedFrame{"Truncated", [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); }},
                    DamagedFrame{"RootOffsetBeyondTheEnd", [](std::vector<uint8_t>& f)
                                 { SetUInt32(f, 0, static_cast<uint32_t>(f.size()) + 8); }},
                    DamagedFrame{"VtableOutside",
                                 [](std::vector<uint8_t>& f)
                                 {
                                     // The first four bytes of a buffer hold the position of the
                                     // root table, and a table begins with its signed distance
                                     // back to its vtable. The huge distance puts the vtable far
                                     // outside the frame.
                                     const uint32_t root = GetUInt32(f, 0);
                                     SetUInt32(f, root, 0x7fff0000u);
                                 }},
                    DamagedFrame{"PayloadLengthBeyondTheEnd",
                                 [](std::vector<uint8_t>& f)
                                 {
                                     const auto& message = *flatbuffers::GetRoot<ServerMessage>(f.data());
                                     // A vector pointer addresses the 32-bit length in front of
                                     // the elements, so this is the position of the payload's
                                     // length. It has to be worked out while the frame is still
                                     // intact.
                                     const size_t at =
                                         reinterpret_cast<const uint8_t*>(message.Payload()) - f.data();
                                     SetUInt32(f, at, 0x10000000u);
                                 }},
                    DamagedFrame{"IdStringWithoutTerminator",
                                 [](std::vector<uint8_t>& f)
                                 {
                                     const auto& message = *flatbuffers::GetRoot<ServerMessage>(f.data());
                                     const size_t at =
                                         reinterpret_cast<const uint8_t*>(message.Id()) - f.data();
                                     // A string is a 4-byte length, the characters and a zero
                                     // byte. With the 24-character id the zero sits 28 bytes after
                                     // the string's start, and it is the byte replaced here.
                                     f[at + 4 + GetUInt32(f, at)] = 'x';
                                 }}),
    [](const testing::TestParamInfo<DamagedFrame>& info) { return std::string(info.param.Name); });

TEST(EnvelopeTest, PayloadIsVerifiedAsItsOwnRoot)
{
    // Read as a root offset, the first four bytes give 0x7fffffff, far beyond these eight bytes.
    // The envelope treats its payload as opaque bytes, so the frame still reads and the failure
    // appears in ReadPayload.
    const std::vector<uint8_t> garbage{0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4};
    const auto frame =
        Envelope::ReadServerMessage(Envelope::BuildServerMessage(ServerServiceType::Error, garbage, {}));
    EXPECT_THROW(Envelope::ReadPayload<ErrorResponse>(*frame), InvalidMessageException);

    flatbuffers::FlatBufferBuilder builder;
    // A table with no fields is a valid ServerMessage, which shows that the payload is optional in
    // the frame. Asking for the payload then throws instead of giving null.
    const auto start = builder.StartTable();
    builder.Finish(flatbuffers::Offset<ServerMessage>(builder.EndTable(start)));
    const auto noPayload = Envelope::ReadServerMessage(Finished(builder));
    EXPECT_THROW(Envelope::ReadPayload<ErrorResponse>(*noPayload), InvalidMessageException);
}

TEST(EnvelopeTest, ErrorResponseWithOnlyAMessageReadsEveryFlagFalse)
{
    flatbuffers::FlatBufferBuilder builder;
    builder.Finish(CreateErrorResponseDirect(builder, "Down for maintenance"));
    const auto error = Zenvar::Protocol::VerifiedBuffer<ErrorResponse>::Read(Finished(builder));
    EXPECT_EQ(error->Message()->str(), "Down for maintenance");
    EXPECT_FALSE(error->Logout() || error->ForcedUpdate() || error->Redirect() || error->Maintenance() ||
                 error->PinAuthRequired());
    EXPECT_EQ(error->SuspensionError(), nullptr);
}

TEST(EnvelopeTest, SuspensionErrorReadsItsFields)
{
    flatbuffers::FlatBufferBuilder builder;
    // Nested tables and strings must be complete before the outer table is started, so the
    // suspension and the message come first.
    const auto suspension = CreateSuspensionErrorDirect(builder, SuspensionType::TEMPORARY, "spam", 3600);
    const auto message = builder.CreateString("suspended");
    builder.Finish(CreateErrorResponse(builder, message, true, false, false, false, false, suspension));
    const auto error = Zenvar::Protocol::VerifiedBuffer<ErrorResponse>::Read(Finished(builder));
    ASSERT_NE(error->SuspensionError(), nullptr);
    EXPECT_EQ(error->SuspensionError()->Type(), SuspensionType::TEMPORARY);
    EXPECT_EQ(error->SuspensionError()->ReasonMessage()->str(), "spam");
    EXPECT_EQ(error->SuspensionError()->SuspensionEndsIn(), 3600u);
}

TEST(EnvelopeTest, KeepAliveOfAPlayerWhoIsNotSpectatingCarriesNoSpectatingField)
{
    const auto bytes = KeepAlivePayload("room", false, "instance");
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(bytes.data());
    // A false flag takes no space on the wire, so a receiver sees the same thing for "not
    // spectating" and "not stated".
    EXPECT_EQ(table->GetOptionalFieldOffset(KeepAliveEvent::VT_SPECTATING), 0);
    EXPECT_NE(table->GetOptionalFieldOffset(KeepAliveEvent::VT_ROOMID), 0);
}

TEST(EnvelopeTest, ApiVersionOfOneHundredIsTheDefault)
{
    // 100 equals the default and is dropped from the table, yet it reads back as 100; 101 has to
    // be stored.
    for (const uint32_t version : {100u, 101u})
    {
        flatbuffers::FlatBufferBuilder builder;
        builder.Finish(fbs::CreateAPIVersion(builder, version));
        const auto read = Zenvar::Protocol::VerifiedBuffer<fbs::APIVersion>::Read(Finished(builder));
        EXPECT_EQ(read->Version(), version);
        const bool present = flatbuffers::GetRoot<flatbuffers::Table>(read.Bytes().data())
                                 ->GetOptionalFieldOffset(fbs::APIVersion::VT_VERSION);
        EXPECT_EQ(present, version != 100) << version;
    }
}

TEST(EnvelopeTest, UnionTagNoneCarriesNoValue)
{
    flatbuffers::FlatBufferBuilder builder;
    builder.Finish(fbs::networking::socket::user::CreateServerContent(builder));
    // With the tag at NONE both the untyped and the typed accessor give null, so a caller must
    // look at the tag before using the content.
    const auto content = Zenvar::Protocol::VerifiedBuffer<fbs::networking::socket::user::ServerContent>::Read(
        Finished(builder));
    EXPECT_EQ(content->Content_type(), fbs::networking::socket::user::AnyServerContent::NONE);
    EXPECT_EQ(content->Content(), nullptr);
    EXPECT_EQ(content->Content_as_MuteEvent(), nullptr);
}

TEST(ClientMetadataTest, EveryLoginCarriesTheFixedZoneAndOneSharedUnknownString)
{
    // The values go by position: the third is the vendor id, the fourth the model and the fifth
    // the device name.
    Zenvar::Protocol::ClientDeviceInfo info{"android",  "Android OS 13 / API-33", "vendor-1", "Pixel 7",
                                            "My phone", "com.example.client",     "de",       "AT"};
    auto builder = Zenvar::FlatBufferBuilderPool::Get();
    builder->Finish(Zenvar::Protocol::AppendClientMetadata(*builder, info));
    // The builder is moved into the pool here and must not be used afterwards; the reading below
    // works on the returned bytes.
    const auto bytes = Zenvar::FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
    const auto metadata = Zenvar::Protocol::VerifiedBuffer<ClientMetadata>::Read(bytes);
    EXPECT_EQ(metadata->Os()->str(), "android");
    EXPECT_EQ(metadata->OsVersion()->str(), "Android OS 13 / API-33");
    EXPECT_EQ(metadata->DeviceName()->str(), "My phone");
    EXPECT_EQ(metadata->DeviceModel()->str(), "Pixel 7");
    EXPECT_EQ(metadata->BundleId()->str(), "com.example.client");
    EXPECT_EQ(metadata->VendorId()->str(), "vendor-1");
    EXPECT_EQ(metadata->Locale()->str(), "de");
    EXPECT_EQ(metadata->CountryCode()->str(), "AT");
    EXPECT_EQ(metadata->UtcOffset(), -6);
    EXPECT_EQ(metadata->TimezoneName()->str(), "CST");
    // The vendor id is reused for this field, so one input feeds two slots.
    EXPECT_EQ(metadata->AmplitudeDeviceId()->str(), "vendor-1");
    EXPECT_EQ(metadata->DeviceModelIdentifier()->str(), "<unknown>");
    EXPECT_EQ(metadata->DeviceModelIdentifier(), metadata->DeviceManufacturer()); // one string, two slots
    EXPECT_EQ(metadata->CarrierName(), nullptr);
    EXPECT_EQ(metadata->MobileCountryCode(), nullptr);
    EXPECT_EQ(metadata->MobileNetworkCode(), nullptr);
    EXPECT_EQ(metadata->Adid(), nullptr);
    EXPECT_FALSE(metadata->IsEmulator());
}

} // namespace
