/*
 * Compares hex digit parsing with the C library for all 256 byte values, then checks lowercase
 * encoding and the test for a lowercase digest of a given length.
 */
#include "core/Hex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace Zenvar;

TEST(Hex, EveryByteValueReadsAsADigitOrNot)
{
    for (int c = 0; c < 256; ++c)
    {
        int expected = -1;
        // Both letter cases count as digits, so 'F' and 'f' must each give 15.
        if (std::isxdigit(c))
            expected = std::stoi(std::string(1, static_cast<char>(c)), nullptr, 16);
        EXPECT_EQ(Hex::DigitValue(static_cast<char>(c)), expected) << c;
    }
    const uint8_t all[] = {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff};
    EXPECT_EQ(Hex::Encode(all), "00017f80feff");
    EXPECT_EQ(Hex::Encode({}), "");
}

TEST(Hex, ADigestIsExactlyItsLowercaseDigits)
{
    EXPECT_TRUE(Hex::IsLowercase("0123456789abcdef", 16));
    EXPECT_FALSE(Hex::IsLowercase("0123456789ABCDEF", 16));
    // Fifteen digits fail where sixteen are asked for.
    EXPECT_FALSE(Hex::IsLowercase("0123456789abcde", 16));
    EXPECT_FALSE(Hex::IsLowercase("0123456789abcdeg", 16));
    EXPECT_TRUE(Hex::IsLowercase("", 0));
}
