/*
 * Runs one search on an object, its steps sharing their results through globals.
 */
#include "command_run.h"
#include "duplicate_scan.h"
#include "edge_list_builder.h"
#include "run_state.h"

void RunDuplicateSearch(const XSI::SIObject& object) {
    g_matchCount = 0;
    PrepareProgressBar();
    BuildEdgeList(object);
    ScanEdgeList();
    SelectDuplicateEdges();
    ShowResultReport(object);
    // Skipped when a step throws; ExamineSelection then calls AbandonRun.
    g_progressBar.PutVisible(false);
}
