/*
 * Turns edges into records of their end positions, then hands the caller each pair of records that
 * match within a threshold. FindScanCandidates first gathers records into groups, so that only
 * members of one group are compared, and EdgeRecordsMatch decides on each pair. Pairs come in
 * ascending order of their first record, then of their second.
 */
#include "duplicate_pairs.h"

#include <algorithm>
#include <cmath>

#include "scan_candidates.h"

namespace tessarin_host {

namespace {

// The largest gap on a single axis, not a distance: ends apart by 0.1 in x and 0.3 in y give 0.3.
double LargestDifference(const EdgeRecord& a, const EdgeRecord& b) {
    double largest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        largest = std::max({largest, std::fabs(a.pos0[axis] - b.pos0[axis]),
                            std::fabs(a.pos1[axis] - b.pos1[axis])});
    }
    return largest;
}

} // namespace

std::vector<EdgeRecord> EdgeRecordsOf(const std::vector<std::array<double, 3>>& positions,
                                      const std::vector<EdgeLocation>& edges) {
    std::vector<EdgeRecord> records(edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        EdgeRecord& record = records[k];
        record.index = static_cast<std::int32_t>(k);
        // The vertex numbers are not checked here: each must be a valid index into `positions`.
        const auto& from = positions[static_cast<std::size_t>(edges[k].vertices[0])];
        const auto& to = positions[static_cast<std::size_t>(edges[k].vertices[1])];
        std::copy(from.begin(), from.end(), record.pos0);
        std::copy(to.begin(), to.end(), record.pos1);
    }
    return records;
}

void ForEachDuplicatePair(const std::vector<EdgeRecord>& records, double threshold,
                          const std::function<void(const DuplicatePair&)>& visit) {
    ScanCandidates candidates;
    FindScanCandidates(records, threshold, candidates);
    for (std::size_t p = 0; p < records.size(); ++p) {
        const std::uint32_t group = candidates.groupOf[p];
        if (group == kNoCandidates) {
            continue;
        }
        // Members are ascending: those after p give each pair once, from its
        // earlier record.
        const std::uint32_t* first = candidates.members.data() + candidates.groupStart[group];
        const std::uint32_t* last = candidates.members.data() + candidates.groupStart[group + 1];
        // With members 2, 5 and 9 and p = 5, the search starts at 9; the pair of 2 and 5 was
        // already tried at p = 2.
        for (const std::uint32_t* m = std::upper_bound(first, last, p); m != last; ++m) {
            if (EdgeRecordsMatch(records[p], records[*m], threshold)) {
                visit({{static_cast<int>(p), static_cast<int>(*m)},
                       LargestDifference(records[p], records[*m])});
            }
        }
    }
}

} // namespace tessarin_host
