// Finding the records of g_edgeList that duplicate one another.
#pragma once

#include "run_state.h"

// Takes every record of g_edgeList as outer record, in order, and compares
// it with each record of the list that can match it, once: the results are
// those of comparing it with every record. Before each outer record it
// polls the progress bar's cancel button and stops if it is pressed, stops
// if the bar's value has reached its maximum, advances the bar by one and
// shows "Duplicate Edges Found : " with half of g_matchCount.
//
// Expects: g_edgeList filled, g_duplicateIndices empty, g_matchCount 0, the
// bar shown. The bar is set to run from 0 to the number of records, so a
// walk that is not cancelled takes every record as outer record and leaves
// the bar full. Leaves in g_duplicateIndices and g_matchCount what it found,
// also when cancelled.
//
// Costs a preparation linear in the records, before the first poll, then
// about one comparison per match on a mesh, and never more comparisons
// than one per ordered pair of records.
void ScanEdgeList();

// The most matches that a run holds: 2,097,152 duplicate pairs. Their
// indices, and the selection script that lists them, must fit in memory on
// every platform the plug-in runs on, 32-bit Windows included, where a
// script of 2^22 indices takes some 64 MB.
inline constexpr std::int64_t kMostMatches = std::int64_t{1} << 22;

// When the two records are duplicates under g_threshold (EdgeRecordsMatch),
// appends the outer record's index to g_duplicateIndices and adds 1 to
// g_matchCount. Throws std::length_error, before the list grows, for a
// match beyond kMostMatches; its text says what may help: a smaller
// threshold, or nothing, when edges on top of one another give more
// matches than that by themselves (DescribeStackedEdges says how many lie
// where).
void CompareEdgeRecords(const EdgeRecord& outer, const EdgeRecord& inner);
