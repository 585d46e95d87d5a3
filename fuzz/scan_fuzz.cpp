// Fuzz target: the fast scan against the all-pairs walk on edge lists made
// from the fuzzer's bytes. Any difference in the indices, the count or the
// host calls stops the run.
//
// Byte 0 picks the threshold, byte 1 when cancel is pressed (0: never, k:
// after k - 1 polls), byte 2 an edge the host gives one vertex only (0:
// none); then each edge takes twelve bytes, two per coordinate. The first
// picks one of 15 base values (its top four bits), or from 0xf0 up one of
// 16 special values. When its low four bits are 0, the second, a signed
// byte, moves the base by that many quarters of a threshold, so that
// records fall on either side of the tolerance and of cell borders up to
// some 60 thresholds apart. Otherwise they pick a width of the scan's
// cells, and the coordinate lies exactly at a border of those cells, the
// second byte counting borders from the base: the last double below the
// border or the first at it, as the scan computes the cell.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#include "scan_candidates.h"
#include "scan_outcome.h"
#include "test_meshes.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const double kThresholds[] = {0.001, 0.5,   1.0,     1e-9,   0.0,    -0.001, kNaN,     kInf,
                              -kInf, 1e300, DBL_MAX, 1e-300, 5e-324, 3.7,    1e-3 * 3, 100.0};
const double kBases[] = {0,      1,    -1,      0.5,     3,
                         1e6,    -1e6, 1e12,    1e15,    -1e15,
                         1e-300, 0.1,  123.456, 1.0 / 3, 4503599627370496.0};
const double kSpecials[] = {kNaN,     kInf,    -kInf,  -0.0,  0.0,    DBL_MAX,
                            -DBL_MAX, DBL_MIN, 5e-324, 1e300, -1e300, 1.0 + DBL_EPSILON,
                            1e308,    -1e308,  2.5,    1e-320};

constexpr std::size_t kMostEdges = 80;

// Where the scan puts `x` in cells of `perUnit` per unit of length.
double Scaled(double x, double perUnit) {
    return x * perUnit + kScanBorderShift;
}

// The coordinate next to the `borders`-th cell border from `base`, for the
// `choice`-th of the scan's widths (0 to 14: six widths, four times each,
// as the cells grow, and the first three again with borders counted from
// just past 2^40 cells, the most the cells count, past which a record is
// compared apart): the last double whose scaled value lies below the border when
// `below`, else the first at it. The border's own value is a guess that a
// few steps of one ulp put right, where they can; far out, where an ulp
// spans cells, the guess is kept.
double AtCellBorder(double base, int borders, unsigned choice, bool below, double threshold) {
    constexpr std::size_t kWidths = std::size(kScanCellWidthsInThresholds);
    double width = kScanCellWidthsInThresholds[choice % kWidths] * threshold;
    width *= choice / kWidths == 1 ? 4 : 1;
    width = std::max(width, kScanSmallestCellWidth);
    const double perUnit = 1.0 / width;
    const double border =
        (choice / kWidths == 2 ? std::nextafter(0x1p40, kInf) : std::floor(Scaled(base, perUnit))) +
        borders;
    double x = (border - kScanBorderShift) / perUnit;
    if (!std::isfinite(x)) {
        return base;
    }
    for (int steps = 0; steps < 64 && Scaled(x, perUnit) >= border; ++steps) {
        x = std::nextafter(x, -kInf);
    }
    for (int steps = 0; steps < 64 && Scaled(x, perUnit) < border; ++steps) {
        x = std::nextafter(x, kInf);
    }
    // Now at the first double at the border, or as near as the steps came.
    return below ? std::nextafter(x, -kInf) : x;
}

double Coordinate(const std::uint8_t* bytes, double step) {
    if (bytes[0] >= 0xf0) {
        return kSpecials[bytes[0] & 0x0f];
    }
    const double base = kBases[bytes[0] >> 4];
    const unsigned low = bytes[0] & 0x0f;
    const auto moved = static_cast<std::int8_t>(bytes[1]);
    if (low == 0) {
        return base + moved * step / 4;
    }
    return AtCellBorder(base, moved >> 1, low - 1, (moved & 1) != 0, step);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    ScanInput input;
    input.threshold = kThresholds[data[0] & 0x0f];
    // Offsets count in thresholds where the threshold allows it.
    double step = std::isfinite(input.threshold) && input.threshold > 0 ? input.threshold : 0.001;
    input.cancelAfterPolls = static_cast<long long>(data[1]) - 1;
    std::vector<testing_meshes::Segment> segments;
    for (std::size_t at = 3; at + 12 <= size && segments.size() < kMostEdges; at += 12) {
        testing_meshes::Segment s;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            s.from[axis] = Coordinate(data + at + 2 * axis, step);
            s.to[axis] = Coordinate(data + at + 6 + 2 * axis, step);
        }
        segments.push_back(s);
    }
    input.mesh = testing_meshes::Segments(segments);
    if (data[2] != 0 && !segments.empty()) {
        input.damagedEdges.push_back(data[2] % static_cast<int>(segments.size()));
    }
    ScanOutcome expected = RunScan(ScanKind::Reference, input);
    ScanOutcome actual = RunScan(ScanKind::Fast, input);
    if (!(actual == expected)) {
        __builtin_trap();
    }
    return 0;
}
