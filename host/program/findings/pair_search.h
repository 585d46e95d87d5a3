// The duplicate pairs among an object's edges, found by the plug-in's own
// match rule and candidate search, without the host: what the command's
// scan finds, as pairs instead of selected edges.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "edge_locations.h"
#include "edge_record.h"

namespace tessarin_host {

struct DuplicatePair {
    // The two records' positions in the list, the earlier first.
    std::array<int, 2> edges{};
    // The largest of the six coordinate differences between the two edges,
    // vertex 0 against vertex 0 and vertex 1 against vertex 1.
    double largestDifference = 0;
};

// One record per edge, record i for edges[i] with index i: the positions of
// its vertex 0 and vertex 1, taken from `positions` (the file's vertices).
std::vector<EdgeRecord> EdgeRecordsOf(const std::vector<std::array<double, 3>>& positions,
                                      const std::vector<EdgeLocation>& edges);
// The same for edges given by their vertex 0 and vertex 1 alone.
std::vector<EdgeRecord> EdgeRecordsOf(const std::vector<std::array<double, 3>>& positions,
                                      const std::vector<std::array<int, 2>>& edges);

// Calls `visit` once for each pair of records that are duplicates under
// `threshold` (EdgeRecordsMatch), in order of the first record's position
// and then the second's. The pairs are those whose matches the command's
// scan counts, each pair once where the scan counts it twice. Costs the
// candidate search, linear in the records, and then about one comparison
// per match.
void ForEachDuplicatePair(const std::vector<EdgeRecord>& records, double threshold,
                          const std::function<void(const DuplicatePair&)>& visit);

} // namespace tessarin_host
