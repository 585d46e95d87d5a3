/*
 * Works out a threshold for one object in two steps: the size of its box from the mesh's flat
 * arrays, then a fraction of that size. An infinite diagonal from the first step is turned into
 * none by the second.
 */
#include "relative_threshold.h"

#include <algorithm>
#include <cmath>

namespace tessarin_host {

std::optional<double> BoundingBoxDiagonal(const MeshFile& file, const FileObject& object) {
    // Corners of successive polygons lie end to end in polygonVertices, so the sizes before the
    // object add up to its first corner. With sizes 3, 4, 3, firstPolygon 2 and polygonCount 1,
    // the range is 7 up to but not including 10.
    std::size_t corner = 0;
    for (std::size_t k = 0; k < object.firstPolygon; ++k) {
        corner += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    std::size_t cornerEnd = corner;
    for (std::size_t k = 0; k < object.polygonCount; ++k) {
        cornerEnd += static_cast<std::size_t>(file.polygonSizes[object.firstPolygon + k]);
    }
    // Inverted limits let the first finite vertex set both ends.
    std::array<double, 3> low{INFINITY, INFINITY, INFINITY};
    std::array<double, 3> high{-INFINITY, -INFINITY, -INFINITY};
    bool any = false;
    for (; corner < cornerEnd; ++corner) {
        const auto& p = file.positions[static_cast<std::size_t>(file.polygonVertices[corner])];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            continue;
        }
        any = true;
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    if (!any) {
        return std::nullopt;
    }
    const double dx = high[0] - low[0];
    const double dy = high[1] - low[1];
    const double dz = high[2] - low[2];
    // GCC 12's hypot of three gives NaN for an infinite side.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz)) {
        return INFINITY;
    }
    // hypot does not overflow on the way to a length that fits.
    return std::hypot(dx, dy, dz);
}

std::optional<double> ScaledThreshold(double fraction, double diagonal) {
    if (!(diagonal > 0) || !std::isfinite(diagonal)) {
        return std::nullopt;
    }
    const double threshold = fraction * diagonal;
    // Two positive finite factors can still give zero or infinity: 1e-200 times 1e-200 underflows
    // to 0.
    if (!(threshold > 0) || !std::isfinite(threshold)) {
        return std::nullopt;
    }
    return threshold;
}

} // namespace tessarin_host
