// Numbers and tokens as the mesh readers see them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "text_encoding.h"
#include "text_scan.h"

namespace {

using tessarin_host::ParseInteger;
using tessarin_host::ParseNumber;

// For a token that is no number, the value is a placeholder that the test does not use.
struct NumberCase {
    const char* token;
    bool isNumber;
    double value;
};

TEST(TextScanTest, NumbersAreReadInCNotation) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Out-of-range numbers are accepted and go to the nearest end: 123456789e301 is about 1.2e309,
    // above the largest double of about 1.8e308, so it reads as infinity. 0.000001e-330 is 1e-336,
    // below the smallest double of about 4.9e-324, so it reads as 0.
    const NumberCase cases[] = {
        {"0", true, 0},
        {"-0.5", true, -0.5},
        {"+7", true, 7},
        {".25", true, 0.25},
        {"1.", true, 1},
        {"1e-3", true, 0.001},
        {"0.1", true, 0.1},
        {"2.5E+2", true, 250},
        {"inf", true, kInf},
        {"-Infinity", true, -kInf},
        {"1e400", true, kInf},
        {"-1e400", true, -kInf},
        {"123456789e301", true, kInf},
        {"1e-400", true, 0},
        {"0.000001e-330", true, 0},
        {"4.9e-324", true, 4.9e-324},
        {"", false, 0},
        {"+", false, 0},
        {"+-1", false, 0},
        {"1,5", false, 0},
        {"1e", false, 0},
        {"0x10", false, 0},
        {"abc", false, 0},
        {"1 2", false, 0},
        {"--1", false, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.token);
        // The 42 is a marker: a failed parse must leave the caller's variable untouched.
        double value = 42;
        EXPECT_EQ(ParseNumber(c.token, value), c.isNumber);
        EXPECT_EQ(value, c.isNumber ? c.value : 42);
    }
    // These stand outside the table because equality cannot check them: -0 equals 0, and NaN does
    // not equal itself.
    double value = 0;
    ASSERT_TRUE(ParseNumber("-1e-400", value));
    EXPECT_TRUE(std::signbit(value));
    ASSERT_TRUE(ParseNumber("NaN", value));
    EXPECT_TRUE(std::isnan(value));
}

TEST(TextScanTest, IntegersAreDecimalAndInRange) {
    struct IntegerCase {
        const char* token;
        bool isInteger;
        long long value;
    };
    // 9223372036854775808 is 2^63, one more than a 64-bit long long holds, and is refused rather
    // than clamped. 1.0 and 1e3 are refused by their notation, though their values are whole.
    const IntegerCase cases[] = {
        {"12", true, 12},
        {"-3", true, -3},
        {"+4", true, 4},
        {"007", true, 7},
        {"1.0", false, 0},
        {"", false, 0},
        {"9223372036854775808", false, 0},
        {"1e3", false, 0},
        {"x", false, 0},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.token);
        long long value = 42;
        EXPECT_EQ(ParseInteger(c.token, value), c.isInteger);
        EXPECT_EQ(value, c.isInteger ? c.value : 42);
    }
}

TEST(TextScanTest, LinesEndWithLineFeedOrCarriageReturnLineFeed) {
    // Four lines: the carriage return is dropped from "a", the empty line is kept, and "c" counts
    // without a line end.
    tessarin_host::LineWalker lines("a\r\nb\n\nc");
    std::vector<std::string> seen;
    std::string_view line;
    while (lines.Next(line)) {
        seen.emplace_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "", "c"}));
    // The last call to Next, which found nothing, did not advance the number.
    EXPECT_EQ(lines.LineNumber(), 4u);
}

TEST(TextScanTest, ACommentStartsWithAHashAtTheStartOfAToken) {
    std::vector<std::string_view> tokens;
    tessarin_host::SplitTokens("f 1\t2 # 3 4", tokens);
    EXPECT_EQ(tokens, (std::vector<std::string_view>{"f", "1", "2"}));
    // The hash inside part#1 belongs to the name; the one after a blank starts the comment. The
    // blanks around what remains are trimmed too.
    EXPECT_EQ(tessarin_host::WithoutComment("  o part#1  # note "), "o part#1");
}

TEST(TextScanTest, ALongTokenIsCutShortInMessages) {
    EXPECT_EQ(tessarin_host::Quoted("abc"), "\"abc\"");
    // Of the 50 characters 40 are kept, and the dots go inside the quotes.
    EXPECT_EQ(tessarin_host::Quoted(std::string(50, 'x')), "\"" + std::string(40, 'x') + "...\"");
}

struct TextCase {
    const char* name;
    std::string bytes;
    bool isText;
    std::size_t offset;
};

TEST(TextEncodingTest, TextIsUtf8WithoutNulBytes) {
    // The offset is that of the first byte of the faulty sequence, not of the byte where decoding
    // fails: "ok" with a cut-off character gives 2. The NUL case passes its length, 6, because a
    // plain literal would end at the NUL.
    const TextCase cases[] = {
        {"ASCII", "v 1 2 3\n", true, 0},
        {"two, three and four byte characters", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, 0},
        {"a NUL byte", std::string("v 1\0 2", 6), false, 3},
        {"a stray continuation byte", "ab\x80", false, 2},
        {"a byte that is never UTF-8", "\xFF", false, 0},
        {"an overlong slash", "a\xC0\xAF", false, 1},
        {"an overlong three byte form", "\xE0\x80\x80", false, 0},
        {"a surrogate", "\xED\xA0\x80", false, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, 0},
        {"cut short at the end", "ok\xE2\x82", false, 2},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto fault = tessarin_host::FindTextFault(c.bytes);
        EXPECT_EQ(!fault, c.isText);
        if (fault) {
            EXPECT_EQ(fault->offset, c.offset);
        }
    }
    EXPECT_EQ(tessarin_host::FindTextFault("\xFF")->what, "byte 0xff, which is not UTF-8 text");
}

TEST(TextEncodingTest, WideTextRoundTripsThroughUtf8) {
    // The last character lies above U+FFFF, so it takes two units where wchar_t has 16 bits, as on
    // Windows, and must be joined again on the way back.
    const std::string text = "Checking object : caf\xC3\xA9 \xF0\x9F\x98\x80";
    EXPECT_EQ(tessarin_host::WideToUtf8(tessarin_host::Utf8ToWide(text)), text);
    // A byte that is not UTF-8 becomes U+FFFD, so such text does not round-trip.
    EXPECT_EQ(tessarin_host::Utf8ToWide("a\xFF"), L"a\xFFFD");
}

} // namespace
