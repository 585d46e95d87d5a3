#include <algorithm>
#include <cmath>

#include "mesh_findings.h"
#include "near_pairs.h"

namespace tessarin_host {

namespace {

// An edge is put in one direction when its ends lie more than this many
// thresholds apart in some coordinate and no more than kLevelInThresholds
// in each coordinate before it: the first such coordinate's lower end
// first. Two reversed copies then face the same way, or one of them is
// put both ways. (Each end of one lies within a threshold of an end of
// the other, so their differences in a coordinate lie within two
// thresholds of each other; the gap between 1 and 4 leaves room for the
// rounding of the differences.)
constexpr double kApartInThresholds = 4.0;
constexpr double kLevelInThresholds = 1.0;

// Whether the edge from `a` to `b` faces from its lower end to its upper,
// in the first coordinate where they lie far apart; -1 when it is not
// told so, and is to be put both ways.
int Facing(const std::array<double, 3>& a, const std::array<double, 3>& b, double threshold) {
    for (int axis = 0; axis < 3; ++axis) {
        const double difference = std::fabs(a[axis] - b[axis]);
        if (difference > kApartInThresholds * threshold) {
            return a[axis] < b[axis] ? 1 : 0;
        }
        if (!(difference <= kLevelInThresholds * threshold)) {
            return -1;
        }
    }
    return -1;
}

EdgeRecord RecordOf(int edge, const std::array<double, 3>& from, const std::array<double, 3>& to) {
    return EdgeRecord{edge, {from[0], from[1], from[2]}, {to[0], to[1], to[2]}};
}

} // namespace

std::vector<std::array<int, 2>> FindReversedCopies(const FindingsMesh& mesh, double threshold,
                                                   const VertexGroupLookup& lookup) {
    std::vector<std::array<int, 2>> found;
    if (!(threshold > 0.0)) {
        return found;
    }
    // Each edge with a loose end, facing one way (or both): reversed copies
    // then match as the plug-in's rule matches duplicates, and so do
    // duplicates, which are told apart below.
    std::vector<EdgeRecord> records;
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        const auto [from, to] = mesh.edges[edge];
        if (!lookup.InAGroup(from) && !lookup.InAGroup(to)) {
            continue;
        }
        const auto& a = mesh.positions[static_cast<std::size_t>(from)];
        const auto& b = mesh.positions[static_cast<std::size_t>(to)];
        const int facing = Facing(a, b, threshold);
        const int number = static_cast<int>(edge);
        if (facing != 0) {
            records.push_back(RecordOf(number, a, b));
        }
        if (facing != 1) {
            records.push_back(RecordOf(number, b, a));
        }
    }
    for (std::uint64_t pair : NearPairs(records, threshold)) {
        const int e = records[pair >> 32].index;
        const int f = records[static_cast<std::uint32_t>(pair)].index;
        const auto& e0 = mesh.positions[static_cast<std::size_t>(mesh.edges[e][0])];
        const auto& e1 = mesh.positions[static_cast<std::size_t>(mesh.edges[e][1])];
        const auto& f0 = mesh.positions[static_cast<std::size_t>(mesh.edges[f][0])];
        const auto& f1 = mesh.positions[static_cast<std::size_t>(mesh.edges[f][1])];
        const bool crosswise =
            PositionsMatch(e0, f1, threshold) && PositionsMatch(e1, f0, threshold);
        const bool direct = PositionsMatch(e0, f0, threshold) && PositionsMatch(e1, f1, threshold);
        if (crosswise && !direct) {
            found.push_back({std::min(e, f), std::max(e, f)});
        }
    }
    // An edge put both ways may pair with another twice.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace tessarin_host
