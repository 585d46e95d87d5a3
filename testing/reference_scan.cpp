/*
 * Compares each edge record with the whole list through CompareEdgeRecords, whose findings collect
 * in the shared run state. The edge list must therefore be built, and the results empty, before
 * the walk starts.
 */
#include "reference_scan.h"

#include <cassert>

#include "duplicate_scan.h"
#include "xsi_value.h"

void ReferenceScanEdgeList() {
    assert(g_duplicateIndices.empty() && g_matchCount == 0);
    g_progressBar.PutMaximum(static_cast<int>(g_edgeList.size()));
    g_progressBar.PutValue(0);
    for (const EdgeRecord& outer : g_edgeList) {
        if (g_progressBar.IsCancelPressed()) {
            return;
        }
        int maximum = g_progressBar.GetMaximum();
        if (g_progressBar.GetValue() >= maximum) {
            return;
        }
        g_progressBar.Increment(1);
        // Every pair is met from both sides, so one pair adds 2 to the count and shows as 1.
        g_progressBar.PutStatusText(L"Duplicate Edges Found : " +
                                    XSI::CString(XSI::CValue(g_matchCount / 2)));
        for (const EdgeRecord& inner : g_edgeList) {
            CompareEdgeRecords(outer, inner);
        }
    }
}
