#include "duplicate_scan.h"

#include <cmath>

#include "xsi_value.h"

void ScanEdgeList() {
    g_progressBar.PutMaximum(static_cast<int>(g_edgeList.size()));
    // The run shows the bar at 1; starting the walk at 0 lets the value test
    // below admit the last record as outer record too.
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
        g_progressBar.PutStatusText(L"Duplicate Edges Found : " +
                                    XSI::CString(XSI::CValue(g_matchCount / 2)));
        for (const EdgeRecord& inner : g_edgeList) {
            CompareEdgeRecords(outer, inner);
        }
    }
}

void CompareEdgeRecords(const EdgeRecord& outer, const EdgeRecord& inner) {
    // A NaN difference fails the test, as does every difference when the
    // threshold is NaN.
    for (int axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(outer.pos0[axis] - inner.pos0[axis]) < g_threshold)) {
            return;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(outer.pos1[axis] - inner.pos1[axis]) < g_threshold)) {
            return;
        }
    }
    if (outer.index == inner.index) {
        return;
    }
    g_duplicateIndices.push_back(outer.index);
    ++g_matchCount;
}
