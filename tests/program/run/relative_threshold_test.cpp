// Thresholds that scale with the object: the diagonal of its box and the
// product.
#include <gtest/gtest.h>

#include <cmath>

#include "relative_threshold.h"

namespace {

using tessarin_host::BoundingBoxDiagonal;
using tessarin_host::FileObject;
using tessarin_host::MeshFile;
using tessarin_host::ScaledThreshold;

// Object 0 uses vertices 0 to 3, object 1 vertices 4 and 5; vertex 6 is in
// no polygon.
MeshFile TwoObjects(std::vector<std::array<double, 3>> positions) {
    MeshFile file;
    file.positions = std::move(positions);
    // The sizes cut the eight corners into faces 0 1 2, 2 3 0 and 4 5. Object a takes two faces
    // from face 0 on, object b the one face 2.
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
    // In the first case vertex 6 lies at (100, 100, 100), so a box over the whole file would give
    // about 173 for both objects. In the huge case the square of 2e200 does not fit in a double,
    // so a plain root of summed squares would give infinity instead of 2e200.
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
        // An empty optional equals no number, so an object without finite vertices cannot pass for
        // one whose box is a single point with diagonal 0.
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
    // Checking the two factors is not enough: 1e-200 times 1e-200 rounds to 0 and 1e200 times
    // 1e200 to infinity, though each factor is positive and finite. The product has to be checked
    // as well, while 5e-324, the least positive double, still counts as a threshold.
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
