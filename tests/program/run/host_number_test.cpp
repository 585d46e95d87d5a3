// A number as the host reads it: the texts the program reads thresholds
// from, the values a command's default holds, and the texts the program
// hands back to the command.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "host_number.h"
#include "number_text.h"

namespace {

using tessarin_host::HostNumber;
using tessarin_host::IsBeyondDouble;
using tessarin_host::ShortestText;

TEST(HostNumberTest, ATextIsANumberOnlyInFull) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct TextCase {
        const char* text;
        // Empty when the text must be refused, whether it is malformed or out of range;
        // `beyondDouble` tells the two apart.
        std::optional<double> number;
        // True only for a well-formed number that a double cannot hold, too large or too close to
        // zero: "1e-400" sets it, while the subnormal "1e-310" is still a number and "1e309x" is
        // merely malformed.
        bool beyondDouble;
    };
    const TextCase cases[] = {
        {"0.001", 0.001, false},
        {" 0.5\t", 0.5, false},
        {"+2", 2.0, false},
        {"-0", -0.0, false},
        {"1e-310", 1e-310, false},
        {"5e-324", std::numeric_limits<double>::denorm_min(), false},
        {"1e300", 1e300, false},
        {"-1e300", -1e300, false},
        // The host reads them; a threshold check refuses them itself.
        {"nan", nan, false},
        {"inf", INFINITY, false},
        {"-inf", -INFINITY, false},
        {"1e309", std::nullopt, true},
        {"-1e309", std::nullopt, true},
        {" +1e309 ", std::nullopt, true},
        {"1e-400", std::nullopt, true},
        {"0.5x", std::nullopt, false},
        {"1e309x", std::nullopt, false},
        {"1,5", std::nullopt, false},
        {"0x10", std::nullopt, false},
        {"+-2", std::nullopt, false},
        {"++2", std::nullopt, false},
        {"", std::nullopt, false},
        {" \t", std::nullopt, false},
        {"1 2", std::nullopt, false},
        {"\xc2\xbd", std::nullopt, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const std::optional<double> number = HostNumber(std::string(c.text));
        // Both sides must agree here before either optional is dereferenced below; a mismatch ends
        // the whole test, so later rows do not run.
        ASSERT_EQ(number.has_value(), c.number.has_value());
        // NaN is unequal even to itself, so an equality check would fail on the right answer.
        if (number && std::isnan(*c.number)) {
            EXPECT_TRUE(std::isnan(*number));
        } else if (number) {
            EXPECT_EQ(*number, *c.number);
            // -0.0 == 0.0 holds, so only the sign bit shows that "-0" kept its sign.
            EXPECT_EQ(std::signbit(*number), std::signbit(*c.number));
        }
        EXPECT_EQ(IsBeyondDouble(c.text), c.beyondDouble);
    }
}

TEST(HostNumberTest, AValueIsANumberWhereTheHostMakesOne) {
    EXPECT_EQ(HostNumber(XSI::CValue(L"0.001")), 0.001);
    EXPECT_EQ(HostNumber(XSI::CValue(0.25)), 0.25);
    EXPECT_EQ(HostNumber(XSI::CValue(3)), 3.0);
    EXPECT_EQ(HostNumber(XSI::CValue(true)), 1.0);
    EXPECT_EQ(HostNumber(XSI::CValue(L"abc")), std::nullopt);
    // An empty value gives no number, rather than 0.
    EXPECT_EQ(HostNumber(XSI::CValue()), std::nullopt);
}

TEST(HostNumberTest, TheShortestTextReadsBackAsTheSameNumber) {
    // 0.1 + 0.2 is 0.30000000000000004, which needs all 17 significant digits to read back
    // exactly.
    const double cases[] = {0.0, -0.0, std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(), 0.1 + 0.2};
    for (double value : cases) {
        SCOPED_TRACE(ShortestText(value));
        const std::optional<double> back = HostNumber(ShortestText(value));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, value);
        EXPECT_EQ(std::signbit(*back), std::signbit(value));
    }
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937_64 random(11);
    for (int k = 0; k < 10000; ++k) {
        // Drawing the exponent evenly spreads the values over the whole range of a double, down to
        // subnormals: at -1074, 0.75 rounds to the smallest one and 0.25 to zero.
        const double value = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                                        std::uniform_int_distribution<int>(-1074, 1024)(random));
        // An empty result also compares unequal to the value, so a text that is refused fails here
        // too.
        ASSERT_EQ(HostNumber(ShortestText(value)), value) << ShortestText(value);
    }
}

} // namespace
