/*
 * Tests TextToInt and IntToText. The first table fixes how text loads into a 32-bit value. Leading
 * white space, including the ideographic space, is skipped, then one optional sign is read.
 * Decimal digits follow until the first other character, and full-width signs and digits count
 * like ASCII ones. No digits gives 0, and overflow wraps modulo 2^32. The second table checks
 * plain decimal output and that it loads back to the same value.
 */
#include "platform/config/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// text is UTF-8; value is the 32-bit result expected from it, or the value to be written.
struct NumberCase {
    const char* name;
    Text text;
    std::int32_t value;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextToIntCase : public testing::TestWithParam<NumberCase> { };

TEST_P(TextToIntCase, LoadsAsThisValue)
{
    EXPECT_EQ(TextToInt(GetParam().text), GetParam().value);
}

// 4294967297 is 2^32 + 1, so it loads as 1, and 2147483648 wraps to INT32_MIN. Parsing stops at
// the first non-digit, so 5个 gives 5, while any non-digit before the digits, such as ～ or 五, gives
// 0. A sign must be followed directly by a digit, so "- 5" and "--5" give 0.
INSTANTIATE_TEST_SUITE_P(Texts, TextToIntCase,
    testing::Values(NumberCase { "plain", "7", 7 }, NumberCase { "plus", "+7", 7 },
        NumberCase { "blanks", " 7 ", 7 }, NumberCase { "minus", "-7", -7 },
        NumberCase { "fraction", "12.7", 12 }, NumberCase { "percent", "80%", 80 },
        NumberCase { "letters", "abc", 0 }, NumberCase { "empty", "", 0 },
        NumberCase { "whiteSpace", "\t\n\v\f\r 42", 42 }, NumberCase { "signOnly", "-", 0 },
        NumberCase { "twoSigns", "--5", 0 }, NumberCase { "blankAfterSign", "- 5", 0 },
        NumberCase { "fullWidthMinusFive", "－５", -5 }, NumberCase { "fullWidthDigits", "１２３", 123 },
        NumberCase { "fullWidthPlus", "＋８", 8 }, NumberCase { "mixedWidth", "1２3", 123 },
        NumberCase { "ideographicSpace", "　　15", 15 }, NumberCase { "fullWidthTildeStops", "～5", 0 },
        NumberCase { "starStops", "☆5", 0 }, NumberCase { "hanStops", "五5", 0 },
        NumberCase { "digitsThenHan", "5个", 5 },
        // The four-byte form of these characters holds ASCII digits, which must not count.
        NumberCase { "fourByteStops", "😀5", 0 }, NumberCase { "fourByteAfterSign", "-ế1", 0 },
        NumberCase { "digitsThenFourByte", "12😀3", 12 }, NumberCase { "wrapsModulo2Pow32", "4294967297", 1 },
        NumberCase { "max", "2147483647", INT32_MAX }, NumberCase { "min", "-2147483648", INT32_MIN },
        NumberCase { "maxPlusOneWraps", "2147483648", INT32_MIN }, NumberCase { "leadingZeros", "007", 7 },
        NumberCase { "invalidUtf8",
            "\xFF"
            "5",
            0 }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

class IntToTextCase : public testing::TestWithParam<NumberCase> { };

TEST_P(IntToTextCase, WritesPlainDecimal)
{
    EXPECT_EQ(IntToText(GetParam().value), GetParam().text);
    // Loading the written text back must return the same value, even INT32_MIN, whose magnitude is
    // outside the int32 range.
    EXPECT_EQ(TextToInt(IntToText(GetParam().value)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, IntToTextCase,
    testing::Values(NumberCase { "zero", "0", 0 }, NumberCase { "positive", "100", 100 },
        NumberCase { "negative", "-10", -10 }, NumberCase { "max", "2147483647", INT32_MAX },
        NumberCase { "min", "-2147483648", INT32_MIN }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
