/*
 * Pins down a 12-byte identifier: its text and byte forms, comparison, hashing, timestamps and
 * conversions. An id is handled as three 32-bit parts stored big-endian, with the creation second
 * in the first part. Most tests compare fixed inputs with exact results, since a changed digit or
 * hash would alter ids already in use. Tests that depend on the current time install a manual
 * clock through the fixture, and the last one generates ids from several threads.
 */
#include "core/ObjectId.h"
#include "core/CoreExceptions.h"
#include "core/HashBuilder.h"
#include "core/ObjectIdExtensions.h"
#include "platform/tasks/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <unicode/timezone.h>
#include <unordered_set>
#include <vector>

using namespace Zenvar;

namespace
{

// Installs a manual clock for the wall time ids are stamped with.
class ObjectIdClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A whole number of seconds, because an id stores no fraction; CreationTime can then equal
        // the clock's time exactly.
        _clock = std::make_shared<ManualClock>(
            std::chrono::system_clock::time_point{std::chrono::seconds{1767225600}});
        Clock::Set(_clock);
    }
    // The clock is global, so leaving the manual one installed would freeze the time for tests
    // that run later.
    void TearDown() override { Clock::Reset(); }
    std::shared_ptr<ManualClock> _clock;
};

} // namespace

TEST(ObjectIdText, EmptyIdPrintsZerosAndHashesTo17Times37Cubed)
{
    ObjectId empty = ObjectId::Empty();
    EXPECT_EQ(empty.ToString(), "000000000000000000000000");
    // The hash starts at 17 and for each part multiplies by 37 and adds the part. With three zero
    // parts this leaves 17 * 37 * 37 * 37 = 861101.
    EXPECT_EQ(empty.GetHashCode(), 861101);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(ObjectId(""), empty);
    // The cast picks the text overload, which treats null as the empty id; the byte pointer
    // overload throws on null.
    EXPECT_EQ(ObjectId(static_cast<const char*>(nullptr)), empty);
    EXPECT_EQ(static_cast<std::string>(empty), empty.ToString());
}

TEST(ObjectIdText, TextFormsThatSpellAnId)
{
    struct Case
    {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"5F1A2B3C4D5E6F7081920A1B", "5f1a2b3c4d5e6f7081920a1b"},
        {"5f1a2b3c4d5e6f7081920a1b", "5f1a2b3c4d5e6f7081920a1b"},
        // 23 digits: an implied leading zero.
        {"f1a2b3c4d5e6f7081920a1b", "0f1a2b3c4d5e6f7081920a1b"},
        // The implied zero stands alone in its byte whatever the first digit.
        {"1a2b3c4d5e6f7081920a1b0", "01a2b3c4d5e6f7081920a1b0"},
        {"0000000000000000000000a", "00000000000000000000000a"},
        // More than 24 digits: only the first 12 bytes count.
        {"5f1a2b3c4d5e6f7081920a1bffee", "5f1a2b3c4d5e6f7081920a1b"},
        // 25 digits: the leading zero shifts every digit by one.
        {"123456789abcdef0123456789", "0123456789abcdef01234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectId(c.text).ToString(), c.printed) << c.text;
}

TEST_F(ObjectIdClock, NonIdTextMapsToOneGeneratedIdPerText)
{
    // None of these is a readable id, yet the constructor does not throw. It generates an id,
    // remembers it for that text and returns the same one the next time.
    const char* texts[] = {"hello", "5f1a2b3c4d5e6f7081920a", // 22 digits
                           "5f1a2b3c4d5e 6f7081920a1b",       // a space
                           "5f1a2b3c4d5e6f7081920a1g"};       // not hexadecimal
    std::set<ObjectId> seen;
    for (const char* text : texts)
    {
        ObjectId first(text);
        EXPECT_FALSE(first.IsEmpty()) << text;
        EXPECT_EQ(ObjectId(text), first) << text;
        EXPECT_EQ(first.CreationTime(), DateTime::FromTimePoint(_clock->WallNow())) << text;
        seen.insert(first);
    }
    // Four different texts must not share an id, so the set keeps all four.
    EXPECT_EQ(seen.size(), std::size(texts));
}

TEST(ObjectIdText, StrictParsingWantsExactly24Digits)
{
    ObjectId id;
    EXPECT_TRUE(ObjectId::TryParse("5F1A2B3C4D5E6F7081920A1B", id));
    EXPECT_EQ(id.ToString(), "5f1a2b3c4d5e6f7081920a1b");
    // The 23-digit text fails here, although the constructor accepts it by assuming a leading
    // zero. The 25-digit one fails too instead of being cut.
    for (const char* bad :
         {"", "5f1a2b3c4d5e6f7081920a1", "5f1a2b3c4d5e6f7081920a1bb", "5f1a2b3c4d5e6f7081920a1x"})
    {
        // Starts from a filled id, so the check below shows that a failed parse clears the output
        // rather than leaving the old value.
        ObjectId out = ObjectId("5f1a2b3c4d5e6f7081920a1b");
        EXPECT_FALSE(ObjectId::TryParse(bad, out)) << bad;
        EXPECT_TRUE(out.IsEmpty()) << bad;
    }
    try
    {
        ObjectId::Parse("hello");
        FAIL() << "Parse accepted a non-id";
    }
    catch (const FormatException& e)
    {
        EXPECT_STREQ(e.what(), "'hello' is not a valid 24 digit hex string.");
    }
}

TEST(ObjectIdLocal, IdsFrom64BitNumbers)
{
    // The low half of the number becomes the second part and the high half the third. For
    // 0x0000000200000001 these are 1 and 2.
    EXPECT_EQ(ObjectId(uint64_t{0x0000000200000001}).ToString(), "000000010000000100000002");
    // The leading argument lands in the first part increased by 2: 4 gives 6, and -2 gives 0 in
    // the next case. The form without it stores 1.
    EXPECT_EQ(ObjectId(4, uint64_t{0x0000000200000001}).ToString(), "000000060000000100000002");
    EXPECT_EQ(ObjectId(-2, uint64_t{0xFFFFFFFF00000000}).ToString(), "0000000000000000ffffffff");
}

TEST(ObjectIdBytes, ByteFormIsBigEndianAndRoundTrips)
{
    ObjectId id("5f1a2b3c4d5e6f7081920a1b");
    auto bytes = id.ToByteArray();
    const uint8_t expected[] = {0x5f, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81, 0x92, 0x0a, 0x1b};
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected));
    EXPECT_EQ(ObjectId(std::span<const uint8_t>(bytes)), id);
    EXPECT_EQ(ObjectId(bytes.data()), id);

    // The 0xEE filler exposes stray writes. Offset 8 plus 12 bytes ends exactly at 20, the last
    // position that fits, and byte 7 must keep its filler.
    std::vector<uint8_t> buffer(20, 0xEE);
    id.ToByteArray(buffer, 8);
    EXPECT_EQ(ObjectId(buffer, 8), id);
    EXPECT_EQ(buffer[7], 0xEE);
    id.ToByteArray(buffer.data(), 2);
    EXPECT_EQ(ObjectId(buffer, 2), id);
}

TEST(ObjectIdBytes, ByteLevelErrors)
{
    std::vector<uint8_t> eleven(11), twenty(20);
    EXPECT_THROW(ObjectId(std::span<const uint8_t>(eleven)), ArgumentException);
    try
    {
        ObjectId(std::span<const uint8_t>(eleven));
    }
    catch (const ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Byte array must be 12 bytes long (Parameter 'bytes')");
    }
    // Offset 9 would need 21 bytes out of 20. Reading past the end reports an index error, while
    // writing past it, tested below, reports an argument error.
    EXPECT_THROW(ObjectId(twenty, 9), IndexOutOfRangeException);
    EXPECT_THROW(ObjectId(twenty, -1), IndexOutOfRangeException);
    EXPECT_THROW(ObjectId(static_cast<const uint8_t*>(nullptr)), ArgumentNullException);

    ObjectId id("5f1a2b3c4d5e6f7081920a1b");
    try
    {
        id.ToByteArray(twenty, 9);
        FAIL();
    }
    catch (const ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Not enough room in destination buffer. (Parameter 'offset')");
    }
    EXPECT_THROW(id.ToByteArray(static_cast<uint8_t*>(nullptr), 0), ArgumentNullException);
    EXPECT_THROW(ObjectId::Unpack(eleven), ArgumentException);
}

TEST(ObjectIdVoice, VoiceIdWidensTheSignOfItsLowBytes)
{
    struct Case
    {
        const char* id;
        uint32_t voice;
    };
    // The voice number joins bytes 1, 2 and 3 with the last byte, so 1a 2b 3c and 1b give
    // 0x1A2B3C1B. Bytes are widened as signed values before being combined with OR. In the second
    // case the last byte 0xbb becomes 0xFFFFFFBB, whose set bits hide the three bytes above it.
    const Case cases[] = {
        {"5f1a2b3c4d5e6f7081920a1b", 0x1A2B3C1Bu},
        {"00112233445566778899aabb", 0xFFFFFFBBu},
        // Byte 2 (0x80) sets every bit above bit 23, covering byte 1.
        {"00118033445566778899002a", 0xFF80332Au},
        // Byte 3 (0x80) covers bytes 1 and 2.
        {"00112280445566778899003b", 0xFFFF803Bu},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(static_cast<uint32_t>(ObjectId(c.id)), c.voice) << c.id;
        EXPECT_EQ(ObjectId(c.id).ConvertTo<uint32_t>(), c.voice) << c.id;
    }
}

TEST(ObjectIdCompare, PartsCompareUnsignedAndHashWraps)
{
    // As signed numbers 0x80000000 would be negative and sort before 0x7fffffff; the unsigned
    // comparison puts it after.
    ObjectId seven("7fffffff0000000000000000");
    ObjectId eight("800000000000000000000000");
    EXPECT_LT(seven, eight);
    EXPECT_EQ(eight.CompareTo(seven), 1);
    EXPECT_EQ(seven.CompareTo(eight), -1);
    EXPECT_EQ(seven.CompareTo(seven), 0);
    // The first parts are equal, so the second decides, and the larger third part on the right has
    // no influence.
    EXPECT_GT(ObjectId("00000000ffffffff00000000"), ObjectId("000000007fffffffffffffff"));

    // 861101 + 1369*a + 37*b + c, wrapping in 32 bits.
    ObjectId big("7fffffff7fffffff7fffffff");
    // Computed in unsigned arithmetic, where wrapping is defined; overflow of a signed int would
    // be undefined behaviour.
    uint32_t expected = 861101u + 1369u * 0x7fffffffu + 37u * 0x7fffffffu + 0x7fffffffu;
    EXPECT_EQ(big.GetHashCode(), static_cast<int32_t>(expected));
    EXPECT_EQ(std::hash<ObjectId>()(big), static_cast<size_t>(expected));

    ObjectId a("ff00ff00ff00ff00ff00ff00"), b("0f0f0f0f0f0f0f0f0f0f0f0f");
    EXPECT_EQ((a ^ b).ToString(), "f00ff00ff00ff00ff00ff00f");
}

TEST(ObjectIdCompare, AppendHashFeedsLittleEndianParts)
{
    ObjectId id("000000010000000200000003");
    HashBuilder viaId = HashBuilder::Create();
    ObjectIdExtensions::AddObjectId(viaId, id);
    HashBuilder manual = HashBuilder::Create();
    // The digits spell the parts 1, 2 and 3, so feeding those integers in the same order must give
    // the same hash.
    manual.AddInt(1).AddInt(2).AddInt(3);
    EXPECT_EQ(viaId.ToHash(), manual.ToHash());
}

TEST(ObjectIdTime, CreationTimeReadsTheFirstPartUnsigned)
{
    // Read as signed, ffffffff would be -1, one second before 1970. Read as unsigned, it is the
    // last second the field can hold, in 2106.
    DateTime t = ObjectId("ffffffff0000000000000000").CreationTime();
    EXPECT_EQ(t.Year(), 2106);
    EXPECT_EQ(t.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(ObjectId::GenerateNewId(DateTime(2020, 5, 17, 10, 30, 15, DateTimeKind::Utc)).CreationTime(),
              DateTime(2020, 5, 17, 10, 30, 15, DateTimeKind::Utc));
}

TEST(ObjectIdTime, TimestampsOutsideTheUnsignedRangeFail)
{
    EXPECT_THROW(ObjectId::GenerateNewId(DateTime(1969, 12, 31, 23, 59, 59, DateTimeKind::Utc)),
                 ArgumentOutOfRangeException);
    // This moment is 2^32 seconds after 1970, one more than fits in 32 bits. The second before it
    // is still accepted.
    EXPECT_THROW(ObjectId::GenerateNewId(DateTime(2106, 2, 7, 6, 28, 16, DateTimeKind::Utc)),
                 ArgumentOutOfRangeException);
    EXPECT_NO_THROW(ObjectId::GenerateNewId(DateTime(2106, 2, 7, 6, 28, 15, DateTimeKind::Utc)));
    // The smallest date is taken as UTC unchanged, so it fails for being before 1970.
    EXPECT_THROW(ObjectId::GenerateNewId(DateTime::MinValue()), ArgumentOutOfRangeException);
}

TEST(ObjectIdTime, LocalTimesAreConvertedToUtc)
{
    // The default time zone belongs to the whole process. A copy is saved first, because
    // adoptDefault takes ownership of the new zone and replaces the old one; setDefault then
    // restores the copy.
    std::unique_ptr<icu::TimeZone> saved(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Tokyo"));
    // Tokyo is nine hours ahead of UTC all year, so 9:00 local time is stored as midnight UTC.
    ObjectId id = ObjectId::GenerateNewId(DateTime(2020, 1, 1, 9, 0, 0, DateTimeKind::Local));
    icu::TimeZone::setDefault(*saved);
    EXPECT_EQ(id.CreationTime(), DateTime(2020, 1, 1, 0, 0, 0, DateTimeKind::Utc));
}

TEST_F(ObjectIdClock, IdsOfOneSecondDifferOnlyInTheCounter)
{
    ObjectId a = ObjectId::GenerateNewId();
    ObjectId b = ObjectId::GenerateNewId();
    auto ba = a.ToByteArray();
    auto bb = b.ToByteArray();
    // The first four bytes hold the second and the next five stay the same between calls, leaving
    // the last three for the counter.
    EXPECT_TRUE(std::equal(ba.begin(), ba.begin() + 9, bb.begin()));
    uint32_t ca = uint32_t{ba[9]} << 16 | uint32_t{ba[10]} << 8 | ba[11];
    uint32_t cb = uint32_t{bb[9]} << 16 | uint32_t{bb[10]} << 8 | bb[11];
    // The mask keeps 24 bits, so the check also holds when the counter wraps from 0xFFFFFF to 0.
    EXPECT_EQ((ca + 1) & 0xFFFFFF, cb);
    EXPECT_EQ(a.CreationTime(), DateTime::FromTimePoint(_clock->WallNow()));
    EXPECT_EQ(a.Timestamp(), 1767225600);
}

TEST(ObjectIdLegacy, LegacyViewAndPacking)
{
    // The older layout splits the bytes into 4 for the timestamp, 3 for the machine, 2 for the pid
    // and 3 for the increment. The pid -2 is stored as fffe and must come back negative.
    ObjectId id(0x01020304, 0x00A1B2C3, static_cast<int16_t>(-2), 0x00D4E5F6);
    EXPECT_EQ(id.ToString(), "01020304a1b2c3fffed4e5f6");
    EXPECT_EQ(id.Timestamp(), 0x01020304);
    EXPECT_EQ(id.Machine(), 0x00A1B2C3);
    EXPECT_EQ(id.Pid(), -2);
    EXPECT_EQ(id.Increment(), 0x00D4E5F6);

    auto packed = ObjectId::Pack(0x01020304, 0x00A1B2C3, -2, 0x00D4E5F6);
    EXPECT_EQ(ObjectId(std::span<const uint8_t>(packed)), id);
    auto u = ObjectId::Unpack(packed);
    EXPECT_EQ(u.timestamp, 0x01020304);
    EXPECT_EQ(u.machine, 0x00A1B2C3);
    EXPECT_EQ(u.pid, -2);
    EXPECT_EQ(u.increment, 0x00D4E5F6);
}

TEST(ObjectIdConvert, GenericConversionTargets)
{
    ObjectId id("5f1a2b3c4d5e6f7081920a1b");
    EXPECT_EQ(id.ConvertTo<std::string>(), "5f1a2b3c4d5e6f7081920a1b");
    EXPECT_EQ(id.ConvertTo<ObjectId>(), id);
    // A signed int is refused even though uint32_t is accepted for the voice number, so the target
    // type must match exactly.
    EXPECT_THROW(id.ConvertTo<int>(), InvalidCastException);
    EXPECT_THROW(id.ConvertTo<double>(), InvalidCastException);
}

TEST(ConcurrencyObjectId, ConcurrentGenerationAndTextMappingAgree)
{
    constexpr int threads = 8, perThread = 2000;
    // Sized before the threads start, so each worker writes to its own slot and the outer vectors
    // never reallocate.
    std::vector<std::vector<ObjectId>> generated(threads);
    std::vector<ObjectId> mapped(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                // The same timestamp is passed each time, so time cannot make the ids unique. The
                // 16000 results stay distinct through the counter, whose 24 bits are enough not to
                // repeat here.
                for (int i = 0; i < perThread; ++i)
                    generated[t].push_back(ObjectId::GenerateNewId(1000));
                mapped[t] = ObjectId("concurrently mapped text");
            });
    }
    for (auto& w : workers)
        w.join();
    std::unordered_set<ObjectId> all;
    for (const auto& list : generated)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(threads * perThread));
    // Eight threads may map the same new text at once; all of them must receive one id, whichever
    // gets there first.
    for (const auto& id : mapped)
        EXPECT_EQ(id, mapped[0]);
}
