// Everything a run of the command works on. Built when the library is
// loaded, in the order of the definitions in run_state.cpp, and destroyed in
// the reverse order when it is released; one set serves every run.
#pragma once

#include <cstdint>
#include <vector>

#include "edge_record.h"
#include "xsi_geometry.h"
#include "xsi_siobject.h"
#include "xsi_string.h"
#include "xsi_uitoolkit.h"

// Matching tolerance of the current run. Written by Tessarin_Execute on every
// call; read by CompareEdgeRecords.
extern double g_threshold;
// Edges of g_targetMesh. Written by BuildEdgeList.
extern std::int32_t g_edgeCount;
// Ordered matches of the current run: each duplicate pair counts twice.
// Reset by RunDuplicateSearch, counted by CompareEdgeRecords, read halved by
// the progress bar's status text and the result report. 64 bits wide: N
// coincident edges give N x (N - 1) matches.
extern std::int64_t g_matchCount;
// One record per edge, in edge index order. Filled by BuildEdgeList, walked
// by ScanEdgeList.
extern std::vector<EdgeRecord> g_edgeList;
// The outer record's index, once per match, in the order found. Emptied by
// BuildEdgeList, appended to by CompareEdgeRecords, read by
// SelectDuplicateEdges.
extern std::vector<std::int32_t> g_duplicateIndices;
// The object being examined, its mesh and its full name. Written by
// BuildEdgeList; the full name is read by SelectDuplicateEdges.
extern XSI::X3DObject g_targetObject;
extern XSI::PolygonMesh g_targetMesh;
extern XSI::CString g_targetFullName;
// The host's UI toolkit, taken at load only to take the progress bar.
extern XSI::UIToolkit g_uiToolkit;
// The host's progress bar, the same for every run. Prepared, shown and
// hidden by RunDuplicateSearch; driven by ScanEdgeList.
extern XSI::ProgressBar g_progressBar;
