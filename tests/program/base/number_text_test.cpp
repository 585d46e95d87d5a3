// The shortest text of a double: what reports, the overlay, the page and
// the threshold handed to the command write.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "number_text.h"

namespace {

using tessarin_host::ShortestText;

// Reads with from_chars and expects it to use up the whole text, so a number followed by stray
// characters is reported. After a failed read the result stays 0 and the test goes on.
double ReadBack(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc()) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

TEST(NumberTextTest, TheTextIsTheShortestThatReadsBackTheSame) {
    struct TextCase {
        double value;
        const char* text;
    };
    // 0.1 + 0.2 needs 17 digits, because "0.3" reads back as a different double. The smallest
    // subnormal, about 4.94e-324, needs one digit: no other double is nearer to 5e-324.
    const TextCase cases[] = {
        {0.001, "0.001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-5, "1e-05"},
        {2.5, "2.5"},
        {123456789012.0, "123456789012"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::sqrt(3.0) * 0.01, "0.017320508075688773"},
        {0.0, "0"},
        {-0.0, "-0"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortestText(c.value), c.text);
        const double back = ReadBack(ShortestText(c.value));
        EXPECT_EQ(back, c.value);
        // 0.0 == -0.0 holds, so a lost sign would pass the comparison above.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
    std::mt19937_64 random(7);
    for (int k = 0; k < 10000; ++k) {
        // Drawing the binary exponent apart from the fraction spreads the values over the whole
        // range, down to subnormals. A plain uniform draw would give large numbers almost without
        // exception.
        double value = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                                  std::uniform_int_distribution<int>(-1074, 1024)(random));
        ASSERT_EQ(ReadBack(ShortestText(value)), value);
    }
}

TEST(NumberTextTest, NumbersWithoutDigitsAreNamed) {
    EXPECT_EQ(ShortestText(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(ShortestText(INFINITY), "inf");
    EXPECT_EQ(ShortestText(-INFINITY), "-inf");
}

} // namespace
