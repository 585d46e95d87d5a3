// Fuzz target: the fast scan against the all-pairs walk on edge lists made
// from the fuzzer's bytes. Any difference in the indices, the count or the
// host calls stops the run.
//
// Byte 0 picks the threshold, byte 1 when cancel is pressed (0: never, k:
// after k - 1 polls), byte 2 an edge the host gives one vertex only (0:
// none); then each edge takes twelve bytes, two per coordinate. The first
// picks one of 15 base values, or from 0xf0 up one of 16 special values;
// the second, a signed byte, moves the base by that many quarters of a
// threshold, so that records fall on either side of the tolerance and of
// cell borders up to some 60 thresholds apart.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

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

double Coordinate(const std::uint8_t* bytes, double step) {
    if (bytes[0] >= 0xf0) {
        return kSpecials[bytes[0] & 0x0f];
    }
    return kBases[bytes[0] >> 4] + static_cast<std::int8_t>(bytes[1]) * step / 4;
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
