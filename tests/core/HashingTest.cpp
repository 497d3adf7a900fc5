/*
 * Pins down exact results for string and number hashing, UTF-8 to UTF-16 conversion, packed
 * four-byte codes and a pool that hands out slot numbers. Expected hashes are either literals or
 * come from a small byte loop in the test, so the builder is checked against separate arithmetic.
 * Text is hashed by UTF-16 unit, which ties the hash cases to the conversion cases. Each test
 * builds its own objects and shares no state with the others.
 */
#include "core/FourCC.h"
#include "core/HashBuilder.h"
#include "core/IndexPool.h"
#include "core/Utf16.h"
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Zenvar;

namespace
{

// The standard 64-bit FNV-1a of a byte sequence, for comparison.
uint64_t Fnv1aBytes(std::string_view bytes, uint64_t start = HashBuilder::OffsetBasis)
{
    uint64_t h = start;
    // The unsigned loop variable matters: a signed char holding 0xfe would be sign-extended and
    // flip the upper 56 bits in the xor. The multiplication wraps modulo 2^64.
    for (unsigned char c : bytes)
        h = (h ^ c) * HashBuilder::FnvPrime;
    return h;
}

} // namespace

TEST(HashBuilder, KnownHashesFromBothStarts)
{
    struct Case
    {
        const char* name;
        uint64_t actual;
        uint64_t expected;
    };
    // Null and empty text differ. Empty text leaves the offset basis unchanged, while null gives
    // the basis times the prime, the same as hashing one zero unit. A default-constructed builder
    // starts at 0, not at the basis, so it yields 0 when nothing is added.
    const Case cases[] = {
        {"Hash(abc)", HashBuilder::Hash("abc"), 0xe71fa2190541574bull},
        {"Create()", HashBuilder::Create().ToHash(), 0xcbf29ce484222325ull},
        {"Hash(null)", HashBuilder::Hash(static_cast<const char*>(nullptr)), 0xaf63bd4c8601b7dfull},
        {"Hash(empty)", HashBuilder::Hash(""), HashBuilder::OffsetBasis},
        {"zero start, abc", HashBuilder().AddString("abc").ToHash(), 0x47c3ec01db8517e0ull},
        {"zero start, nothing", HashBuilder().ToHash(), 0},
        {"Create().AddInt(1)", HashBuilder::Create().AddInt(1).ToHash(), 0xad2aca7747985764ull},
        {"Create(h) continues", HashBuilder::Create(HashBuilder::Hash("ab")).AddString("c").ToHash(),
         HashBuilder::Hash("abc")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(HashBuilder, NumbersAndFlagsFeedTheirLittleEndianBytes)
{
    struct Case
    {
        const char* name;
        HashBuilder builder;
        std::string bytes;
    };
    using namespace std::string_literals;
    // The s suffix keeps embedded zeros: the AddBool row needs both bytes of 01 00, and a plain
    // char pointer would stop before the second.
    const Case cases[] = {
        {"AddInt(-2)", HashBuilder::Create().AddInt(-2), "\xfe\xff\xff\xff"s},
        {"AddULong", HashBuilder::Create().AddULong(0x0102030405060708ull),
         "\x08\x07\x06\x05\x04\x03\x02\x01"s},
        {"AddByte", HashBuilder::Create().AddByte(0xAB), "\xab"s},
        {"AddBool", HashBuilder::Create().AddBool(true).AddBool(false), "\x01\x00"s},
        {"AddColor", HashBuilder::Create().AddColor({0x10, 0x20, 0x30, 0x40}), "\x10\x20\x30\x40"s},
        {"zero start AddInt", HashBuilder().AddInt(0x01020304), "\x04\x03\x02\x01"s},
    };
    for (const auto& c : cases)
    {
        // The row name selects the start value, so a row built from a default builder must have a
        // name beginning with "zero".
        uint64_t start = std::string_view(c.name).starts_with("zero") ? 0 : HashBuilder::OffsetBasis;
        EXPECT_EQ(c.builder.ToHash(), Fnv1aBytes(c.bytes, start)) << c.name;
    }
}

TEST(HashBuilder, TextIsHashedAsUtf16CodeUnits)
{
    // Below U+0100 the code units equal the Latin-1 bytes.
    EXPECT_EQ(HashBuilder::Hash("caf\xc3\xa9"), Fnv1aBytes("caf\xe9"));
    // U+20AC is one 16-bit unit, not its three UTF-8 bytes.
    uint64_t euro = (HashBuilder::OffsetBasis ^ 0x20AC) * HashBuilder::FnvPrime;
    EXPECT_EQ(HashBuilder::Hash("\xe2\x82\xac"), euro);
    EXPECT_NE(HashBuilder::Hash("\xe2\x82\xac"), Fnv1aBytes("\xe2\x82\xac"));
    // Outside the basic plane: a surrogate pair, two units.
    uint64_t pair = HashBuilder::OffsetBasis;
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits are 0x3D, giving 0xD83D, and its lower
    // ten are 0x200, giving 0xDE00.
    for (uint64_t unit : {0xD83Dull, 0xDE00ull})
        pair = (pair ^ unit) * HashBuilder::FnvPrime;
    EXPECT_EQ(HashBuilder::Hash("\xf0\x9f\x98\x80"), pair);
}

TEST(Utf16, ConvertsAndReplacesInvalidSequences)
{
    struct Case
    {
        const char* utf8;
        std::u16string units;
    };
    // An overlong form or encoded surrogate costs one replacement per byte, but a valid beginning
    // that is cut short collapses into a single one.
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xe2\x82\xac", u"\u20ac"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"a\x80z", u"a\ufffdz"},                 // stray continuation byte
        {"\xc0\xaf", u"\ufffd\ufffd"},           // overlong form
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"}, // encoded surrogate
        {"\xe2\x82", u"\ufffd"},                 // truncated at the end
        {"\xe2\x82z", u"\ufffdz"},               // truncated before another character
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Utf16::FromUtf8(c.utf8), c.units) << c.utf8;
        EXPECT_EQ(Utf16::Length(c.utf8), c.units.size()) << c.utf8;
    }
    EXPECT_EQ(Utf16::ToUtf8(u"\U0001F600\u20ac"), "\xf0\x9f\x98\x80\xe2\x82\xac");
    // A lone high surrogate has no partner to combine with, so it is written as U+FFFD.
    EXPECT_EQ(Utf16::ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(FourCC, CharactersBytesAndText)
{
    FourCC fromChars('A', 'B', 'C', 'D');
    // The first character takes the top byte, so the value reads in text order.
    EXPECT_EQ(fromChars.Value(), 0x41424344u);
    EXPECT_EQ(fromChars.ToString(), "ABCD");
    const uint8_t bytes[] = {0x00, 0x41, 0x42, 0x43, 0x44};
    EXPECT_EQ(FourCC::Create(bytes, 1), fromChars);
    EXPECT_TRUE(fromChars.Equals(bytes, 1));
    EXPECT_FALSE(fromChars.Equals(bytes, 0));
    EXPECT_EQ(FourCC(u'A', u'B', u'C', u'D'), fromChars);
    EXPECT_EQ(static_cast<uint32_t>(fromChars), 0x41424344u);
    EXPECT_EQ(FourCC(0x80000000u).GetHashCode(), INT32_MIN);
    // Wide characters overlap their neighbours' bits and add up, wrapping.
    EXPECT_EQ(FourCC(u'\u0100', u'\u0100', u'\u0100', u'\u0100').Value(), 0x01010100u);
    // The explicit length of 5 keeps the three leading zero bytes, and 0xE9 becomes two UTF-8
    // bytes.
    EXPECT_EQ(FourCC(0x000000E9u).ToString(), std::string("\0\0\0\xc3\xa9", 5));
}

TEST(FourCC, TooFewBytesFail)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    // Four bytes are needed from the offset on; offset 2 of 5 leaves three.
    EXPECT_THROW(FourCC::Create(bytes, 2), IndexOutOfRangeException);
    EXPECT_THROW(FourCC::Create(bytes, -1), IndexOutOfRangeException);
    EXPECT_THROW(FourCC(1u).Equals(std::span<const uint8_t>(bytes, 3), 0), IndexOutOfRangeException);
}

TEST(IndexPool, ReusesTheMostRecentlyReleasedSlotFirst)
{
    IndexPool pool(4);
    EXPECT_GE(pool.Capacity(), 4);
    EXPECT_EQ(pool.Get(), 0);
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(pool.Get(), 2);
    // Released slots come back last in, first out: 2, then 0. Only then is the unused slot 3
    // handed out.
    pool.Release(0);
    pool.Release(2);
    EXPECT_EQ(pool.Get(), 2);
    EXPECT_EQ(pool.Get(), 0);
    EXPECT_EQ(pool.Get(), 3);
}
