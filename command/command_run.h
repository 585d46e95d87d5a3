// The steps of a run of the command, after the edge analysis.
//
// What a run may throw, and what it then leaves: every step throws
// std::bad_alloc when the host or the plug-in runs out of memory, and the
// scan (through CompareEdgeRecords) throws std::length_error at a match
// beyond kMostMatches. Nothing in a run catches either: RunDuplicateSearch
// lets it pass, with both lists as far as they got (g_edgeList partly built,
// or g_duplicateIndices partly filled), g_matchCount as counted so far, the
// progress bar shown, and no message box. The handler that catches it calls
// AbandonRun, which puts that right.
#pragma once

#include <string>

#include "plugin_names.h"
#include "xsi_siobject.h"

// One whole run on a polygon mesh object: resets the match count, prepares
// and shows the progress bar, builds the edge list, scans it, selects the
// duplicate edges, reports them, and hides the bar. Expects g_threshold set.
void RunDuplicateSearch(const XSI::SIObject& object);

// Prepares g_progressBar for a run, in this order: maximum 50000, value 1,
// step 1, shown, then the caption, the maker's address and " Tessarin ".
// The scan then sets its own maximum and value.
void PrepareProgressBar();

// Makes the host's edge-selection tool active and then, only for two
// entries or more in g_duplicateIndices, selects those edges of the object
// named g_targetFullName with one script. Changes nothing in the run state.
void SelectDuplicateEdges();

// Shows the message box that names the object and the number of duplicate
// edges found (half of g_matchCount), or that none were found; returns when
// the box has returned.
void ShowResultReport(const XSI::SIObject& object);

// Ends a run that something was thrown out of, from inside the handler that
// caught it: empties both lists, releasing their memory, hides the progress
// bar and logs "The run was stopped" with what happened (LogFailure). Never
// throws.
void AbandonRun() noexcept;

// From inside a handler: logs at severity 2 "Tessarin :: ", `what`, ": " and
// the failure in words ("out of memory", or what the exception says).
// Changes nothing else. Never throws.
void LogFailure(const wchar_t* what) noexcept;

// The UTF-8 text `what` (an exception's what()) in the host's wide
// characters: UTF-16 where they have 16 bits (Windows), code points where
// they have 32. A byte that belongs to no well-formed sequence (overlong
// forms, surrogates and points past U+10FFFF included) becomes U+FFFD.
std::wstring WideFromUtf8(const std::string& what);
