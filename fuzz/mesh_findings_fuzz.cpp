// Fuzz target: the mesh findings against comparing every pair, on meshes
// made from the fuzzer's bytes. Any difference stops the run.
//
// Byte 0 picks the threshold and byte 1 the vertex count (1 to 32); then
// each vertex takes six bytes, two per coordinate: the first picks one of
// 15 base values, or from 0xf0 up one of 16 special values, the second, a
// signed byte, moves it by that many quarters of a threshold. The bytes
// after are faces: a corner count (1 to 6), then that many vertex numbers.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "reference_findings.h"

namespace {

using tessarin_host::FindingsMesh;
using tessarin_host::MeshFindings;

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

double Coordinate(const std::uint8_t* bytes, double step) {
    if (bytes[0] >= 0xf0) {
        return kSpecials[bytes[0] & 0x0f];
    }
    return kBases[bytes[0] >> 4] + static_cast<std::int8_t>(bytes[1]) * step / 4;
}

bool Same(const MeshFindings& a, const MeshFindings& b) {
    return a.reversedCopies == b.reversedCopies && a.doubledFaces == b.doubledFaces &&
           a.unweldedVertices.groupStart == b.unweldedVertices.groupStart &&
           a.unweldedVertices.members == b.unweldedVertices.members &&
           a.zeroLengthEdges == b.zeroLengthEdges;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const double threshold = kThresholds[data[0] & 0x0f];
    const double step = std::isfinite(threshold) && threshold > 0 ? threshold : 0.001;
    const int vertexCount = 1 + data[1] % 32;
    std::size_t at = 2;
    if (size < at + 6 * static_cast<std::size_t>(vertexCount)) {
        return 0;
    }
    std::vector<std::array<double, 3>> positions(static_cast<std::size_t>(vertexCount));
    for (auto& position : positions) {
        for (double& coordinate : position) {
            coordinate = Coordinate(data + at, step);
            at += 2;
        }
    }
    std::vector<int> sizes;
    std::vector<int> corners;
    while (at < size && sizes.size() < 64) {
        const int count = 1 + data[at++] % 6;
        if (at + static_cast<std::size_t>(count) > size) {
            break;
        }
        sizes.push_back(count);
        for (int k = 0; k < count; ++k) {
            corners.push_back(data[at++] % vertexCount);
        }
    }
    const std::vector<std::array<int, 2>> edges = ReferenceEdges(sizes, corners);
    const FindingsMesh mesh{positions, sizes, corners, edges};
    if (!Same(tessarin_host::FindMeshFindings(mesh, threshold, tessarin_host::kAllMeshFindings),
              ReferenceFindings(mesh, threshold))) {
        std::abort();
    }
    return 0;
}
