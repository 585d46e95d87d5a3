// Thresholds that scale with the object: the diagonal of its box, the
// product, and the text that passes it to the command unchanged.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "relative_threshold.h"

namespace {

using tessarin_host::BoundingBoxDiagonal;
using tessarin_host::FileObject;
using tessarin_host::MeshFile;
using tessarin_host::ScaledThreshold;
using tessarin_host::ShortestText;

// The whole text must be one number: from_chars stops at the first character it cannot use, so the
// end pointer is checked as well as the error. On failure value stays 0 and the expectations
// report the text.
double ReadBack(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc()) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

TEST(RelativeThresholdTest, TheTextIsTheShortestThatReadsBackTheSame) {
    struct TextCase {
        double value;
        const char* text;
    };
    // The nearest shorter text is not enough for 0.1 + 0.2: "0.3" reads back as a different
    // double, so all 17 digits are needed. At the other end one digit will do, since "5e-324"
    // already reads back as the smallest double above 0.
    const TextCase cases[] = {
        {0.001, "0.001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-5, "1e-05"},
        {2.5, "2.5"},
        {123456789012.0, "123456789012"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::sqrt(3.0) * 0.01, "0.017320508075688773"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortestText(c.value), c.text);
        EXPECT_EQ(ReadBack(ShortestText(c.value)), c.value);
    }
    // The seed is fixed, so a failure can be met again by running the same build.
    std::mt19937_64 random(7);
    for (int k = 0; k < 10000; ++k) {
        // A fraction from 0.5 up to 1 times a power of two from -1000 to 1000 covers small and
        // large sizes alike, and stays finite and clear of the denormal range.
        double value = std::ldexp(std::uniform_real_distribution<double>(0.5, 1)(random),
                                  std::uniform_int_distribution<int>(-1000, 1000)(random));
        ASSERT_EQ(ReadBack(ShortestText(value)), value);
    }
}

// Object 0 uses vertices 0 to 3, object 1 vertices 4 and 5; vertex 6 is in
// no polygon.
MeshFile TwoObjects(std::vector<std::array<double, 3>> positions) {
    MeshFile file;
    file.positions = std::move(positions);
    // An object is a name, its first polygon and its number of polygons. "a" takes polygons 0 and
    // 1, so the first six corners; "b" takes polygon 2, so the last two. The positions passed in
    // must reach at least index 5.
    file.polygonSizes = {3, 3, 2};
    file.polygonVertices = {0, 1, 2, 2, 3, 0, 4, 5};
    file.namesObjects = true;
    file.objects = {{"a", 0, 2}, {"b", 2, 1}};
    return file;
}

TEST(RelativeThresholdTest, TheDiagonalSpansTheObjectsOwnFiniteVertices) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct DiagonalCase {
        const char* name;
        std::vector<std::array<double, 3>> positions;
        std::optional<double> first;
        std::optional<double> second;
    };
    // Vertex 6 at 100, 100, 100 would stretch a box that took in the whole file. In the second
    // case vertices 1 and 3 drop out whole, leaving x from 0 to 2. Two equal points give a
    // diagonal of 0, which is a size, unlike the empty box. Squaring 2e200 would overflow, yet the
    // diagonal itself fits; 2e308 does not fit and gives infinity.
    const DiagonalCase cases[] = {
        {"a unit box and a segment of 5",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}, {3, 4, 0}, {100, 100, 100}},
         std::sqrt(3.0),
         5},
        {"a vertex with one coordinate not finite is left out",
         {{0, 0, 0}, {1, 0, nan}, {2, 0, 0}, {0, inf, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}},
         2,
         0},
        {"no finite vertex: the box is empty, not a point",
         {{nan, 0, 0}, {inf, 0, 0}, {-inf, 0, 0}, {0, nan, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         std::nullopt,
         0},
        {"huge but not too large",
         {{-1e200, 0, 0}, {1e200, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         2e200,
         0},
        {"too large for a double",
         {{-1e308, 0, 0}, {1e308, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         inf,
         0},
    };
    for (const DiagonalCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile file = TwoObjects(c.positions);
        EXPECT_EQ(BoundingBoxDiagonal(file, file.objects[0]), c.first);
        EXPECT_EQ(BoundingBoxDiagonal(file, file.objects[1]), c.second);
    }
}

TEST(RelativeThresholdTest, AThresholdIsScaledOnlyByAPositiveFiniteSize) {
    struct ScaleCase {
        const char* name;
        double fraction;
        double diagonal;
        std::optional<double> threshold;
    };
    // The product is tested as well as the diagonal: 1e-200 * 1e-200 rounds to 0 and 1e200 * 1e200
    // to infinity, though all the factors are positive and finite. The last case holds the lower
    // bound, where the smallest positive product is still a threshold.
    const ScaleCase cases[] = {
        {"an ordinary object", 0.001, 5, 0.005},
        {"no size", 0.001, 0, std::nullopt},
        {"an infinite size", 0.001, INFINITY, std::nullopt},
        {"a size that is not a number", 0.001, std::nan(""), std::nullopt},
        {"a product too small for a double", 1e-200, 1e-200, std::nullopt},
        {"a product too large for a double", 1e200, 1e200, std::nullopt},
        {"the smallest double that is not 0", 1, 5e-324, 5e-324},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScaledThreshold(c.fraction, c.diagonal), c.threshold);
    }
}

} // namespace
