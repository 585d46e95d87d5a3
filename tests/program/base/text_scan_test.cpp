// Numbers and tokens as the mesh readers see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "text_encoding.h"
#include "text_scan.h"

namespace {

using tessarin_host::ParseInteger;
using tessarin_host::ParseNumber;

// `value` counts where `isNumber` is true. For a refused token the test expects the caller's
// variable to be left as it was.
struct NumberCase {
    const char* token;
    bool isNumber;
    double value;
};

TEST(TextScanTest, NumbersAreReadInCNotation) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A number too large for a double is still a number and reads as infinity, and one too small
    // reads as zero. 123456789e301 is about 1.2e309, past the largest double although its exponent
    // alone is in range; 0.000001e-330 is 1e-336, below the smallest. A leading plus is taken, but
    // "+-1" must fail, which a reader that merely skips the plus before a signed number would
    // accept.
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
        // No case expects 42, so finding it afterwards shows that a refused token wrote nothing.
        double value = 42;
        EXPECT_EQ(ParseNumber(c.token, value), c.isNumber);
        EXPECT_EQ(value, c.isNumber ? c.value : 42);
    }
    double value = 0;
    // The sign is checked apart from the table because 0.0 and -0.0 compare equal there.
    ASSERT_TRUE(ParseNumber("-1e-400", value));
    EXPECT_TRUE(std::signbit(value));
    // NaN does not equal itself, so it cannot stand in the table either.
    ASSERT_TRUE(ParseNumber("NaN", value));
    EXPECT_TRUE(std::isnan(value));
}

// A float32 read from text is the one a binary file of the same value
// holds: rounded once from the digits.
TEST(TextScanTest, Float32NumbersAreRoundedOnceFromTheirDigits) {
    using tessarin_host::Float32Token;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Float32Case {
        const char* token;
        Float32Token kind;
        float value;
    };
    // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and the tie goes to
    // the even one, 16777216. Too small a number reads as 0, as it does for doubles, but too large
    // a one is OutOfRange instead of infinity: 1e39 is refused while a written "-inf" is taken.
    // -3.5e38 lies just past the largest float, about 3.4028235e38.
    const Float32Case cases[] = {
        {"12345.678", Float32Token::Number, 12345.678F},
        {"0.1", Float32Token::Number, 0.1F},
        {"16777217", Float32Token::Number, 16777216.0F},
        // Through a double this lands on 1, the even neighbour of the
        // double it first rounds to.
        {"1.00000005960464477539062500001", Float32Token::Number, 1.00000005960464477539062500001F},
        {"3.4028234e38", Float32Token::Number, 3.4028234e38F},
        {"-inf", Float32Token::Number, -kInf},
        {"+2", Float32Token::Number, 2.0F},
        {"1e-50", Float32Token::Number, 0.0F},
        {"1e39", Float32Token::OutOfRange, 0},
        {"-3.5e38", Float32Token::OutOfRange, 0},
        {"1e400", Float32Token::OutOfRange, 0},
        {"one", Float32Token::NotNumber, 0},
        {"+-1", Float32Token::NotNumber, 0},
        {"", Float32Token::NotNumber, 0},
    };
    for (const Float32Case& c : cases) {
        SCOPED_TRACE(c.token);
        float value = 42;
        EXPECT_EQ(tessarin_host::ReadFloat32(c.token, value), c.kind);
        // Both refusals, OutOfRange and NotNumber, must leave the caller's value untouched.
        EXPECT_EQ(value, c.kind == Float32Token::Number ? c.value : 42);
    }
    float value = 0;
    ASSERT_EQ(tessarin_host::ReadFloat32("-1e-50", value), Float32Token::Number);
    EXPECT_TRUE(std::signbit(value));
    ASSERT_EQ(tessarin_host::ReadFloat32("nan", value), Float32Token::Number);
    EXPECT_TRUE(std::isnan(value));
}

TEST(TextScanTest, IntegersAreDecimalAndInRange) {
    struct IntegerCase {
        const char* token;
        bool isInteger;
        long long value;
    };
    // Leading zeros do not mean octal, so "007" is 7. "1.0" and "1e3" are refused although their
    // values are whole. 9223372036854775808 is 2^63, one more than a long long holds.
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
    tessarin_host::LineWalker lines("a\r\nb\n\nc");
    std::vector<std::string> seen;
    std::string_view line;
    while (lines.Next(line)) {
        seen.emplace_back(line);
    }
    // The empty line between the two line feeds is kept, and the last line is given although no
    // line feed ends it. That makes four lines, the number the walker stands at when it is done.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(lines.LineNumber(), 4u);
}

TEST(TextScanTest, ACommentStartsWithAHashAtTheStartOfAToken) {
    std::vector<std::string_view> tokens;
    tessarin_host::SplitTokens("f 1\t2 # 3 4", tokens);
    EXPECT_EQ(tokens, (std::vector<std::string_view>{"f", "1", "2"}));
    // The hash in "part#1" stands inside a token and stays, while the one after the spaces starts
    // the comment. The spaces at both ends of what remains are dropped too.
    EXPECT_EQ(tessarin_host::WithoutComment("  o part#1  # note "), "o part#1");
}

TEST(TextScanTest, ALongTokenIsCutShortInMessages) {
    EXPECT_EQ(tessarin_host::Quoted("abc"), "\"abc\"");
    // Of 50 characters the first 40 are kept, and the dots stand inside the closing quote. A text
    // of exactly 40 is shown whole, so the dots mean that something was left out.
    EXPECT_EQ(tessarin_host::Quoted(std::string(50, 'x')), "\"" + std::string(40, 'x') + "...\"");
    EXPECT_EQ(tessarin_host::Shown(std::string(40, 'x')), std::string(40, 'x'));
}

TEST(TextScanTest, ANameLongerThan64KBIsCutAtACharacter) {
    using tessarin_host::KeptName;
    // The bound is 65536 bytes and belongs to the names kept whole. The dots come on top of it, so
    // a cut name can be 65539 bytes long.
    const std::string most(65536, 'n');
    EXPECT_EQ(KeptName("chair"), "chair");
    EXPECT_EQ(KeptName(most), most);
    EXPECT_EQ(KeptName(most + "n"), most + "...");
    // The "\xC3\xA9" that would straddle the bound goes whole.
    const std::string straddling = std::string(65535, 'n') + "\xC3\xA9";
    // The name has 65537 bytes. A cut at 65536 would keep the lone byte 0xC3, which is not UTF-8,
    // so the cut moves back to 65535.
    EXPECT_EQ(KeptName(straddling), std::string(65535, 'n') + "...");
}

TEST(TextScanTest, MessagesShowTheFilesTextWithItsControlCharactersEscaped) {
    struct ShownCase {
        const char* name;
        std::string text;
        std::string shown;
    };
    // 41 characters of two bytes each make 82 bytes. The expected text keeps 80 bytes, which are
    // 40 characters; a limit counted in bytes would stop after 20 of them.
    std::string accents;
    for (int k = 0; k < 41; ++k) {
        accents += "\xC3\xA9";
    }
    // Backslash and quote are escaped as well, so that an escape shown in a message cannot be
    // confused with the same characters standing in the file. The NUL case passes a length because
    // a string built from a bare pointer ends at the NUL. "\xC2\x9B" and "31m" are separate
    // literals because a hex escape takes in the hex digits that follow it. In the last case 39
    // letters and one carriage return make 40 characters, so the second carriage return is cut.
    const ShownCase cases[] = {
        {"plain text", "v 1.5", "v 1.5"},
        {"carriage return, line feed and tab", "a\rb\nc\td", "a\\rb\\nc\\td"},
        {"an escape sequence", "\x1b[2J", "\\x1b[2J"},
        {"a bell and delete", "\x07\x7F", "\\x07\\x7f"},
        {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
        {"a control character of the second set",
         "\xC2\x9B"
         "31m",
         "\\u009b31m"},
        {"a character just past them", "\xC2\xA0", "\xC2\xA0"},
        {"backslash and quote", "C:\\a \"b\"", "C:\\\\a \\\"b\\\""},
        {"bytes that are not UTF-8", "a\xFF\xC3", "a\\xff\\xc3"},
        {"characters of several bytes count as one", accents, accents.substr(0, 80) + "..."},
        {"escapes count as the one character they stand for", std::string(39, 'x') + "\r\r",
         std::string(39, 'x') + "\\r..."},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessarin_host::Shown(c.text), c.shown);
    }
}

TEST(TextScanTest, FileNamesAreShownWholeWithTheirControlCharactersEscaped) {
    struct NameCase {
        const char* name;
        std::string path;
        std::string shown;
    };
    // Unlike Shown, ShownName leaves backslashes and quotes as they are and does not shorten: the
    // 300 letters come back whole. Control characters and bytes that are not UTF-8 are escaped in
    // the same way.
    const NameCase cases[] = {
        {"a plain path", "assets/chair.obj", "assets/chair.obj"},
        {"an escape sequence", "bad\x1b[2Jclear.obj", "bad\\x1b[2Jclear.obj"},
        {"a window title", "\x1b]0;pwned\x07.obj", "\\x1b]0;pwned\\x07.obj"},
        {"a line end", "a\nb\r.obj", "a\\nb\\r.obj"},
        {"delete and the second set", "a\x7F\xC2\x9B.obj", "a\\x7f\\u009b.obj"},
        {"bytes that are not UTF-8", "caf\xE9.obj", "caf\\xe9.obj"},
        {"a Windows path keeps its backslashes", "C:\\assets\\\"x\".obj", "C:\\assets\\\"x\".obj"},
        {"a long path is not cut", std::string(300, 'a'), std::string(300, 'a')},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessarin_host::ShownName(c.path), c.shown);
    }
}

TEST(TextScanTest, IntegersOutsideAnyRangeAreToldFromText) {
    struct IntegerCase {
        const char* token;
        tessarin_host::IntegerToken kind;
        long long value;
    };
    using tessarin_host::IntegerToken;
    // The two ends of the range are still integers, and one step past either is told apart by
    // direction. The range is judged by value, not by the number of digits, so a long run of zeros
    // before 1 gives -1. Form comes before range: the row of nines ending in x is NotInteger, not
    // TooLarge.
    const IntegerCase cases[] = {
        {"9223372036854775807", IntegerToken::Integer, LLONG_MAX},
        {"-9223372036854775808", IntegerToken::Integer, LLONG_MIN},
        {"9223372036854775808", IntegerToken::TooLarge, 0},
        {"-9223372036854775809", IntegerToken::TooSmall, 0},
        {"+99999999999999999999999", IntegerToken::TooLarge, 0},
        {"-00000000000000000000001", IntegerToken::Integer, -1},
        {"99999999999999999999x", IntegerToken::NotInteger, 0},
        {"-", IntegerToken::NotInteger, 0},
        {"+-1", IntegerToken::NotInteger, 0},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.token);
        long long value = 42;
        EXPECT_EQ(tessarin_host::ReadInteger(c.token, value), c.kind);
        EXPECT_EQ(value, c.kind == IntegerToken::Integer ? c.value : 42);
    }
}

// The readers' one-pass reading of plain decimals rounds as a full
// conversion does: every value is compared with from_chars, bit for bit.
TEST(TextScanTest, PlainDecimalsReadAsTheFullConversionReadsThem) {
    std::mt19937_64 random(7);
    // The format goes by k % 5 and the sign by k % 2. As 5 and 2 share no factor, each format is
    // used with both signs.
    const char* const formats[] = {"%.6f", "%.17g", "%.3e", "%.0f", "%.15f"};
    for (int k = 0; k < 200000; ++k) {
        // The shift leaves 53 random bits, as many as a double's significand holds, and ldexp
        // turns them into a fraction from 0 up to but not including 1. The powers run from 1e-20
        // to 1e19, so "%.6f" also writes tokens that are all zeros, some with a minus sign.
        const double magnitude = std::ldexp(static_cast<double>(random() >> 11), -53) *
                                 std::pow(10.0, static_cast<int>(random() % 40) - 20);
        char text[64];
        std::snprintf(text, sizeof text, formats[k % 5], k % 2 ? -magnitude : magnitude);
        const std::string_view token = text;
        double expected = 0;
        std::from_chars(token.data(), token.data() + token.size(), expected);
        double value = 0;
        ASSERT_TRUE(tessarin_host::ParseNumber(token, value)) << text;
        // Comparing the bytes also tells -0.0 from 0.0, which == would let pass.
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        const char* at = token.data();
        // The fast scan may decline a token, and then nothing more is asked of it. Where it takes
        // one, it must give the same bits and leave `at` just past the token, since it moves that
        // pointer itself.
        if (tessarin_host::ScanPlainDecimal(at, token.data() + token.size(), value)) {
            ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
            ASSERT_EQ(at, token.data() + token.size());
        }
    }
}

// A vertex line's fast path: how many plain decimals stand before the line's
// end or a comment, the first three kept; none when any token is not plain.
TEST(TextScanTest, APlainPositionCountsItsDecimalsAndKeepsTheFirstThree) {
    struct Case {
        const char* line;
        std::size_t values;
        std::array<double, 3> position;
    };
    // "nan" is a number to ParseNumber but not a plain decimal, so it makes the count 0 for the
    // whole line, as the stray x in "3x" does. The count goes on past three, to 4 for the line
    // with a colour comment, while the position keeps the first three.
    const Case cases[] = {
        {"1 2 3", 3, {1, 2, 3}},
        {"  -0.5\t2e-3 4 ", 3, {-0.5, 2e-3, 4}},
        {"1 2 3 0.25 # colour", 4, {1, 2, 3}},
        {"1 2 # 3", 2, {1, 2, 0}},
        {"", 0, {0, 0, 0}},
        {"1 2 nan", 0, {}},
        {"1 2 3x", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string_view line = c.line;
        // Starting from zeros gives a coordinate that was not read a known value: "1 2 # 3" must
        // leave {1, 2, 0}.
        std::array<double, 3> position{};
        const std::size_t values =
            tessarin_host::ScanPlainPosition(line.data(), line.data() + line.size(), position);
        EXPECT_EQ(values, c.values);
        // With a count of 0 the position is not compared, so callers must not rely on what it then
        // holds.
        if (values > 0) {
            EXPECT_EQ(position, c.position);
        }
    }
}

TEST(TextScanTest, TokensAreCountedAsTheyAreSplit) {
    // The expected count is what SplitTokens finds, so the two must agree on tabs, runs of spaces,
    // comments, a hash inside a token and a lone backslash at the end.
    for (const char* line : {"", "   ", "f 1 2 3", "\tf\t1  2 # 3 4", "#", "a#b c", "x \\"}) {
        SCOPED_TRACE(line);
        std::vector<std::string_view> tokens;
        tessarin_host::SplitTokens(line, tokens);
        EXPECT_EQ(tessarin_host::CountTokens(line), tokens.size());
    }
}

// `offset` is where the faulty sequence starts, not the byte at which it turned out to be wrong.
// It counts only where `isText` is false.
struct TextCase {
    const char* name;
    std::string bytes;
    bool isText;
    std::size_t offset;
};

TEST(TextEncodingTest, TextIsUtf8WithoutNulBytes) {
    // The overlong forms spell a character in more bytes than it needs: 0xC0 0xAF would be a
    // slash. 0xED 0xA0 0x80 would be the surrogate U+D800, and 0xF4 0x90 0x80 0x80 would be
    // U+110000, one past the last code point. The cut sequence has two of its three bytes and is
    // reported at its first, offset 2.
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

// Line ends are counted up to the first fault, whether they stand in the
// strides read at once or in the bytes around other characters.
TEST(TextEncodingTest, LineEndsAreCountedUpToTheFirstFault) {
    std::mt19937 random(3);
    const std::string pieces[] = {"\n", "v 1 2 3", "\xC3\xA9", "\xE2\x82\xAC\n", " ", "\r\n"};
    for (int k = 0; k < 300; ++k) {
        std::string text;
        while (text.size() < 400) {
            text += pieces[random() % std::size(pieces)];
        }
        // Every third text gets one bad byte: 0xFF when k is even, as for 0, and NUL when it is
        // odd, as for 3.
        if (k % 3 == 0) {
            text.insert(random() % text.size(), std::string(1, k % 2 ? '\0' : '\xFF'));
        }
        const tessarin_host::TextCheck check = tessarin_host::CheckText(text);
        // The end comes from the reported offset, not from where the byte was inserted. The byte
        // can land inside a character of several bytes, and then the fault starts earlier, at that
        // character.
        const std::size_t end = check.fault ? check.fault->offset : text.size();
        EXPECT_EQ(check.fault.has_value(), k % 3 == 0);
        EXPECT_EQ(check.lineEnds, static_cast<std::size_t>(std::count(
                                      text.begin(), text.begin() + static_cast<long>(end), '\n')));
    }
}

TEST(TextEncodingTest, WideTextRoundTripsThroughUtf8) {
    const std::string text = "Checking object : caf\xC3\xA9 \xF0\x9F\x98\x80";
    // The last character lies past U+FFFF and takes two units where wchar_t has 16 bits, so both
    // directions must handle such a pair.
    EXPECT_EQ(tessarin_host::WideToUtf8(tessarin_host::Utf8ToWide(text)), text);
    // A byte that is not UTF-8 becomes U+FFFD, so text with such bytes does not survive the round
    // trip.
    EXPECT_EQ(tessarin_host::Utf8ToWide("a\xFF"), L"a\xFFFD");
}

} // namespace
