// The fast scan against the all-pairs walk: the same indices in the same
// order, the same count and the same host calls, on thousands of seeded
// edge lists made to find the faults a spatial search is prone to.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "helpers.h"
#include "scan_candidates.h"
#include "scan_outcome.h"
#include "seam_mesh.h"

namespace {

using testing_meshes::Segment;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Random = std::mt19937_64;

double Uniform(Random& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

int Below(Random& random, int bound) {
    return static_cast<int>(std::uniform_int_distribution<int>(0, bound - 1)(random));
}

template <typename T, std::size_t N> T Pick(Random& random, const T (&values)[N]) {
    return values[static_cast<std::size_t>(Below(random, static_cast<int>(N)))];
}

// Offsets, in thresholds, that land on either side of the tolerance.
double NearThreshold(Random& random) {
    const double steps[] = {0, 0, 0.25, 0.5, 0.999999, 1, 1.000001, 1.5, 2};
    return (Below(random, 2) ? 1 : -1) * Pick(random, steps);
}

// Each coordinate is one of a few values, moved by about a threshold: many
// exact and near duplicates, reversed copies, degenerate edges.
std::vector<Segment> Palette(Random& random, double threshold, double scale) {
    const double bases[] = {0, 1, -1, 0.5, 3};
    std::vector<Segment> segments(static_cast<std::size_t>(Below(random, 40)));
    for (Segment& s : segments) {
        for (double* end : {s.from, s.to}) {
            for (int axis = 0; axis < 3; ++axis) {
                end[axis] = Pick(random, bases) * scale + NearThreshold(random) * threshold;
            }
        }
        if (Below(random, 4) == 0) {
            std::swap(s.from, s.to);
        }
    }
    return segments;
}

// Points a little under or over a threshold apart along a line: each one
// matches its neighbours or not, and the chain crosses cell borders
// whatever the cells' width.
std::vector<Segment> Chain(Random& random, double threshold, double origin) {
    std::vector<Segment> segments;
    double step = threshold * Uniform(random, 0.3, 1.2);
    double axis[3] = {Uniform(random, -1, 1), Uniform(random, -1, 1), Uniform(random, -1, 1)};
    for (int k = 0, n = Below(random, 50); k < n; ++k) {
        Segment s;
        for (int c = 0; c < 3; ++c) {
            s.from[c] = origin + k * step * axis[c];
            s.to[c] = origin + 1 + k * step * axis[c] * 0.5;
        }
        segments.push_back(s);
    }
    std::shuffle(segments.begin(), segments.end(), random);
    return segments;
}

// Coincident clusters: the count of matches grows with the square of a
// cluster's size.
std::vector<Segment> Clusters(Random& random, double threshold) {
    std::vector<Segment> segments;
    for (int cluster = 0, clusters = 1 + Below(random, 3); cluster < clusters; ++cluster) {
        Segment base{{Uniform(random, -2, 2), 0, 1}, {1, Uniform(random, -2, 2), 0}};
        for (int k = 0, size = Below(random, 25); k < size; ++k) {
            Segment s = base;
            s.from[Below(random, 3)] += threshold * Uniform(random, -0.6, 0.6);
            s.to[Below(random, 3)] += threshold * Uniform(random, -0.6, 0.6);
            segments.push_back(s);
        }
    }
    std::shuffle(segments.begin(), segments.end(), random);
    return segments;
}

// Values that a scan must not trip over: NaN, infinities, -0.0, the
// largest and smallest doubles.
std::vector<Segment> Specials(Random& random) {
    const double values[] = {kNaN,     kInf,    -kInf,  -0.0,  0.0, DBL_MAX,
                             -DBL_MAX, DBL_MIN, 5e-324, 1e300, 1.0, 1.0 + DBL_EPSILON};
    std::vector<Segment> segments(static_cast<std::size_t>(Below(random, 30)));
    for (Segment& s : segments) {
        for (double* end : {s.from, s.to}) {
            for (int axis = 0; axis < 3; ++axis) {
                end[axis] = Pick(random, values);
            }
        }
    }
    return segments;
}

// Ends on two interleaved lattices a little over a threshold apart, joined
// at random: each end lies within the threshold of many others, both ends
// together rarely, so cells narrow enough to part the records hold many
// records near their borders.
std::vector<Segment> Crowded(Random& random, double threshold, double origin) {
    const int side = 2 + Below(random, 4);
    std::vector<std::array<double, 3>> points;
    for (double shift : {0.0, 0.5}) {
        for (int z = 0; z < side; ++z) {
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    points.push_back({origin + (x * 1.01 + shift) * threshold,
                                      origin + (y * 1.01 + shift) * threshold,
                                      origin + (z * 1.01 + shift) * threshold});
                }
            }
        }
    }
    std::vector<Segment> segments(static_cast<std::size_t>(Below(random, 300)));
    for (Segment& s : segments) {
        const auto& from =
            points[static_cast<std::size_t>(Below(random, static_cast<int>(points.size())))];
        const auto& to =
            points[static_cast<std::size_t>(Below(random, static_cast<int>(points.size())))];
        std::copy(from.begin(), from.end(), s.from);
        std::copy(to.begin(), to.end(), s.to);
    }
    return segments;
}

// Many records near the origin and a few far out (a stray vertex, as
// broken exports leave them): some at the same far place, some within the
// threshold of another far one, some reaching far out at one end only,
// some at the edge of what cells of one of the scan's widths can count
// (2^40 cells out), where a record too far out for the cells may match one
// that is not.
std::vector<Segment> FewFarAmongMany(Random& random, double threshold) {
    std::vector<Segment> segments = Palette(random, threshold, 1);
    const std::vector<Segment> more = Chain(random, threshold, 0.0);
    segments.insert(segments.end(), more.begin(), more.end());
    const double places[] = {1e15, -1e15, 3e14, 1e300, 4.2e12, 1e18};
    for (int k = 0, n = 1 + Below(random, 4); k < n; ++k) {
        Segment s = segments.empty() ? Segment{{0, 0, 0}, {1, 0, 0}}
                                     : segments[static_cast<std::size_t>(
                                           Below(random, static_cast<int>(segments.size())))];
        double* end = Below(random, 2) ? s.from : s.to;
        const int axis = Below(random, 3);
        // The edge of the cells: a coordinate of 2^40 cells less the
        // border shift, for one width.
        const double place = Below(random, 2)
                                 ? Pick(random, places)
                                 : (0x1p40 - kScanBorderShift) *
                                       Pick(random, kScanCellWidthsInThresholds) * threshold;
        end[axis] = place + NearThreshold(random) * threshold;
        segments.push_back(s);
        // Copies in place, or moved by less than the threshold or by about
        // it: to either side of the cells' edge.
        for (int copies = Below(random, 3); copies > 0; --copies) {
            Segment copy = s;
            (end == s.from ? copy.from : copy.to)[axis] += NearThreshold(random) * threshold / 2;
            segments.push_back(copy);
        }
    }
    std::shuffle(segments.begin(), segments.end(), random);
    return segments;
}

double AnyThreshold(Random& random) {
    const double thresholds[] = {0.001, 0.001, 0.5,   1.0,     1e-9,   0.0,    -0.001, kNaN,
                                 kInf,  -kInf, 1e300, DBL_MAX, 1e-300, 5e-324, 3.7};
    return Pick(random, thresholds);
}

struct Family {
    const char* name;
    ScanInput (*make)(Random&);
};

ScanInput FromSegments(std::vector<Segment> segments, double threshold) {
    return {testing_meshes::Segments(segments), threshold, -1, {}};
}

const Family kFamilies[] = {
    {"palette, unit scale",
     [](Random& r) {
         double t = AnyThreshold(r);
         return FromSegments(Palette(r, std::isfinite(t) ? t : 0.001, 1), t);
     }},
    {"palette, far from the origin",
     [](Random& r) {
         double t = Pick(r, {1e-9, 1e-6, 0.001, 1.0});
         return FromSegments(Palette(r, t, Pick(r, {1e6, 1e9, 1e12, 1e15, 1e18})), t);
     }},
    {"chain across cell borders",
     [](Random& r) {
         double t = Pick(r, {1e-9, 0.001, 0.5, 1.0, 7.0});
         return FromSegments(Chain(r, t, Pick(r, {0.0, 1.0, -3.25, 1e6, 1e12})), t);
     }},
    {"coincident clusters",
     [](Random& r) {
         double t = Pick(r, {0.001, 0.1});
         return FromSegments(Clusters(r, t), t);
     }},
    {"special values", [](Random& r) { return FromSegments(Specials(r), AnyThreshold(r)); }},
    {"crowded lattices",
     [](Random& r) {
         double t = Pick(r, {0.001, 1.0, 0.37});
         return FromSegments(Crowded(r, t, Pick(r, {0.0, -2.5, 1e6, 1e12})), t);
     }},
    {"palette, threshold coarse against the spacing",
     [](Random& r) {
         // Values a few thresholds apart: the cells are chosen narrow.
         double t = Pick(r, {0.3, 0.6, 1.1});
         return FromSegments(Palette(r, t, 1), t);
     }},
    {"a few far records among many near ones",
     [](Random& r) {
         double t = Pick(r, {1e-6, 0.001, 0.5});
         return FromSegments(FewFarAmongMany(r, t), t);
     }},
    {"fan around one pole",
     [](Random& r) {
         // Rim points closer than, as close as, or farther than a threshold.
         double t = Pick(r, {0.001, 0.01, 0.1});
         return ScanInput{testing_meshes::Fan(3 + Below(r, 120)), t, -1, {}};
     }},
};

TEST(ScanDifferentialTest, TheFastScanLeavesWhatTheAllPairsWalkLeaves) {
    constexpr int kCasesPerFamily = 600;
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        for (int seed = 0; seed < kCasesPerFamily; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            Random random(static_cast<std::uint64_t>(seed) * 7919 + 17);
            ScanInput input = family.make(random);
            int edges = static_cast<int>(input.mesh.polygonSizes.size());
            if (edges > 0 && Below(random, 4) == 0) {
                input.damagedEdges.push_back(Below(random, edges));
            }
            if (Below(random, 3) == 0) {
                input.cancelAfterPolls = Below(random, edges + 2);
            }
            ScanOutcome expected = RunScan(ScanKind::Reference, input);
            ScanOutcome actual = RunScan(ScanKind::Fast, input);
            EXPECT_EQ(actual.matchCount, expected.matchCount);
            EXPECT_EQ(actual.indices, expected.indices);
            EXPECT_EQ(actual.calls, expected.calls);
            if (HasFailure()) {
                return;
            }
        }
    }
}

TEST(ScanDifferentialTest, ACoordinateJustUnderACellBorderKeepsItsPair) {
    // Scaled to cells, -0.012222912360003365 lands on -2^-54: its offset
    // into its cell rounded up to 1.0, and its fine print read as the
    // cell's first sixteenth instead of its last, so the print test
    // dropped the pair of edges 3 and 4 from both their cells.
    std::vector<Segment> segments;
    for (int k = 0; k < 10; ++k) {
        double x = 10.0 + k;
        segments.push_back({{x, 5, 5}, {x, 6, 5}});
    }
    segments[3] = {{-0.012222912360003365, 0, 0}, {0, 0, 0}};
    segments[4] = {{-0.012222912360003365 + 0.0005, 0, 0}, {0.0005, 0, 0}};
    ScanInput input = FromSegments(segments, 0.001);
    ScanOutcome actual = RunScan(ScanKind::Fast, input);
    EXPECT_EQ(actual.matchCount, 2);
    EXPECT_EQ(actual.indices, (std::vector<std::int32_t>{3, 4}));
    ScanOutcome expected = RunScan(ScanKind::Reference, input);
    EXPECT_EQ(actual.calls, expected.calls);
}

TEST(ScanDifferentialTest, SplitTilesOfAWavySheetMatchTheWalk) {
    // A sheet big enough that cells hold many records and many records lie
    // near a cell border; the two copies of a border vertex lie less than
    // `jitter` thresholds apart in each coordinate.
    struct Case {
        const char* name;
        int tile;
        double jitter;
        double threshold;
        // Added to every coordinate.
        double offset;
    };
    const Case cases[] = {
        {"copies in place", 4, 0.0, 0.001, 0},
        {"copies jittered below the threshold", 4, 0.98, 0.001, 0},
        {"copies jittered about the threshold", 3, 2.4, 0.01, 0},
        {"threshold wider than a quad", 5, 0.6, 0.3, 0},
        {"threshold half the spacing", 4, 0.8, 0.125, 0},
        {"threshold a tenth of the spacing", 4, 1.8, 0.025, 0},
        {"far from the origin", 4, 0.98, 0.001, 1e7},
        {"farther out than the cells can count", 4, 0.98, 1e-6, 1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_meshes::SeamMeshShape shape;
        shape.quads = 20;
        shape.tile = c.tile;
        shape.spacing = 0.25;
        shape.jitter = c.jitter * c.threshold;
        shape.seed = 42;
        ScanInput input{testing_meshes::SeamMesh(shape), c.threshold, -1, {}};
        for (XSI::MATH::CVector3& p : input.mesh.positions) {
            p = XSI::MATH::CVector3(p.GetX() + c.offset, p.GetY() + c.offset, p.GetZ() + c.offset);
        }
        ScanOutcome expected = RunScan(ScanKind::Reference, input);
        EXPECT_GT(expected.matchCount, 0);
        ScanOutcome actual = RunScan(ScanKind::Fast, input);
        EXPECT_EQ(actual.matchCount, expected.matchCount);
        EXPECT_EQ(actual.indices, expected.indices);
        EXPECT_EQ(actual.calls, expected.calls);
    }
}

} // namespace
