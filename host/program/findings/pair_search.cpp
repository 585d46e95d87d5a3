/*
 * Makes records of edges and finds the pairs of them that match. Both forms of EdgeRecordsOf share
 * RecordsOf and differ just in how an edge gives its two vertices. ForEachDuplicatePair runs the
 * candidate search once for all the records. For each record it then joins the later candidates
 * from the record's match list and from its group, sorts them, and passes on those that
 * EdgeRecordsMatch accepts.
 */
#include "pair_search.h"

#include <algorithm>
#include <cmath>

#include "scan_candidates.h"

namespace tessarin_host {

namespace {

// Compares the ends in their order, not crosswise: an edge from (0,0,0) to (1,0,0) and its reverse
// differ by 1, not by 0.
double LargestDifference(const EdgeRecord& a, const EdgeRecord& b) {
    double largest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        largest = std::max({largest, std::fabs(a.pos0[axis] - b.pos0[axis]),
                            std::fabs(a.pos1[axis] - b.pos1[axis])});
    }
    return largest;
}

// One record per edge, from the edge's vertex 0 and vertex 1 (`ends`).
template <class Edge, class Ends>
std::vector<EdgeRecord> RecordsOf(const std::vector<std::array<double, 3>>& positions,
                                  const std::vector<Edge>& edges, const Ends& ends) {
    std::vector<EdgeRecord> records(edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        EdgeRecord& record = records[k];
        record.index = static_cast<std::int32_t>(k);
        // The vertices are zero-based indices into `positions`, used unchecked, so the edges must
        // belong to the same file as the positions.
        const std::array<int, 2>& vertices = ends(edges[k]);
        const auto& from = positions[static_cast<std::size_t>(vertices[0])];
        const auto& to = positions[static_cast<std::size_t>(vertices[1])];
        std::copy(from.begin(), from.end(), record.pos0);
        std::copy(to.begin(), to.end(), record.pos1);
    }
    return records;
}

} // namespace

std::vector<EdgeRecord> EdgeRecordsOf(const std::vector<std::array<double, 3>>& positions,
                                      const std::vector<EdgeLocation>& edges) {
    return RecordsOf(positions, edges, [](const EdgeLocation& edge) -> const std::array<int, 2>& {
        return edge.vertices;
    });
}

std::vector<EdgeRecord> EdgeRecordsOf(const std::vector<std::array<double, 3>>& positions,
                                      const std::vector<std::array<int, 2>>& edges) {
    return RecordsOf(
        positions, edges,
        [](const std::array<int, 2>& edge) -> const std::array<int, 2>& { return edge; });
}

void ForEachDuplicatePair(const std::vector<EdgeRecord>& records, double threshold,
                          const std::function<void(const DuplicatePair&)>& visit) {
    ScanCandidates candidates;
    FindScanCandidates(records, threshold, candidates);
    // The candidates after p give each pair once, from its earlier record;
    // sorted, they give the pairs in order of their second record too.
    std::vector<std::uint32_t> later;
    for (std::size_t p = 0; p < records.size(); ++p) {
        later.clear();
        // The matches of p run from `matchStart[p]` up to but not including `matchStart[p + 1]`,
        // so the last record needs an entry after its own. An earlier record in the list is
        // skipped, its pair with p having been visited in that record's round.
        for (std::uint32_t m = candidates.matchStart[p]; m < candidates.matchStart[p + 1]; ++m) {
            if (candidates.matched[m] > p) {
                later.push_back(candidates.matched[m]);
            }
        }
        // A record in no group must not index `groupStart`. The members of a group have to be
        // ascending for the search, and those after p are then its tail: for p = 5 in a group 2,
        // 5, 9 only 9 is added.
        if (const std::uint32_t group = candidates.groupOf[p]; group != kNoGroup) {
            const std::uint32_t* members = candidates.members.data();
            later.insert(later.end(),
                         std::upper_bound(members + candidates.groupStart[group],
                                          members + candidates.groupStart[group + 1], p),
                         members + candidates.groupStart[group + 1]);
        }
        std::sort(later.begin(), later.end());
        for (std::uint32_t q : later) {
            // The search gives candidates, and the match rule decides. As `later` holds only
            // positions above p, the earlier record comes first in the pair.
            if (EdgeRecordsMatch(records[p], records[q], threshold)) {
                visit({{static_cast<int>(p), static_cast<int>(q)},
                       LargestDifference(records[p], records[q])});
            }
        }
    }
}

} // namespace tessarin_host
