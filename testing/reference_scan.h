// The plain all-pairs walk that the fast scan must match in every
// observable result: the reference of the differential tests and the
// fuzz target, and the baseline of the benchmarks.
#pragma once

#include "run_state.h"

// Takes every record of g_edgeList as outer record, in order, and calls
// CompareEdgeRecords with it and every record of the list, itself included.
// Drives the progress bar as ScanEdgeList does: the maximum set to the
// number of records and the value to 0 first, then before each outer
// record a poll of the cancel button, the value test, an increment of one
// and the status text with half of g_matchCount.
//
// Expects what ScanEdgeList expects; leaves what ScanEdgeList leaves.
void ReferenceScanEdgeList();
