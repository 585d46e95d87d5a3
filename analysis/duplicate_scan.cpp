#include "duplicate_scan.h"

#include <cassert>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

#include "scan_candidates.h"
#include "stacked_edges.h"
#include "xsi_value.h"

namespace {

// Appends the outer record's index for one match, as CompareEdgeRecords
// does for a pair that matches.
// Why the run stops at the limit, and what may help: a smaller threshold,
// unless edges lying on top of one another give the matches by themselves.
[[noreturn]] void StopAtTheLimit(const EdgeRecord& outer) {
    std::string advice = "a smaller threshold may help";
    try {
        std::string stacked = DescribeStackedEdges(g_edgeList, kMostMatches);
        if (!stacked.empty()) {
            advice = stacked + ", which no threshold parts";
        }
    } catch (const std::bad_alloc&) {
        // Too short of memory to sort the positions: the plain advice.
    }
    throw std::length_error(
        "too many duplicate edges to hold: " + std::to_string(kMostMatches + 1) +
        " matches found by edge " + std::to_string(outer.index) + " of " +
        std::to_string(g_edgeCount) + ", more than the " + std::to_string(kMostMatches) +
        " a run can hold; " + advice);
}

void CountMatch(const EdgeRecord& outer) {
    if (g_matchCount == kMostMatches) {
        StopAtTheLimit(outer);
    }
    g_duplicateIndices.push_back(outer.index);
    ++g_matchCount;
}

} // namespace

void ScanEdgeList() {
    assert(g_duplicateIndices.empty() && g_matchCount == 0);
    g_progressBar.PutMaximum(static_cast<int>(g_edgeList.size()));
    // The run shows the bar at 1; starting the walk at 0 lets the value test
    // below admit the last record as outer record too.
    g_progressBar.PutValue(0);
    // The candidates are found in two parts, the binning before the first
    // poll and the grouping after it (some 55 and 75 ms for 1M records
    // here), so a cancel pressed meanwhile waits for one part at most.
    ScanCells cells;
    BinScanRecords(g_edgeList, g_threshold, cells);
    ScanCandidates candidates;

    // The status text changes only when the count shown does; building it
    // anew for each record cost 260 ns a record here, more than finding the
    // duplicates.
    std::int64_t shown = -1;
    XSI::CString status;
    for (std::size_t p = 0; p < g_edgeList.size(); ++p) {
        if (g_progressBar.IsCancelPressed()) {
            return;
        }
        if (p == 0) {
            GroupScanCells(cells, g_edgeList, g_threshold, candidates);
        }
        int maximum = g_progressBar.GetMaximum();
        if (g_progressBar.GetValue() >= maximum) {
            return;
        }
        g_progressBar.Increment(1);
        if (g_matchCount / 2 != shown) {
            shown = g_matchCount / 2;
            status = L"Duplicate Edges Found : " + XSI::CString(XSI::CValue(shown));
        }
        g_progressBar.PutStatusText(status);

        const EdgeRecord& outer = g_edgeList[p];
        // The search compared these already: reading each matched record
        // again cost a cache miss per match.
        for (std::uint32_t m = candidates.matchStart[p]; m < candidates.matchStart[p + 1]; ++m) {
            CountMatch(outer);
        }
        std::uint32_t group = candidates.groupOf[p];
        if (group == kNoGroup) {
            continue;
        }
        for (std::uint32_t m = candidates.groupStart[group]; m < candidates.groupStart[group + 1];
             ++m) {
            CompareEdgeRecords(outer, g_edgeList[candidates.members[m]]);
        }
    }
}

void CompareEdgeRecords(const EdgeRecord& outer, const EdgeRecord& inner) {
    if (EdgeRecordsMatch(outer, inner, g_threshold)) {
        CountMatch(outer);
    }
}
