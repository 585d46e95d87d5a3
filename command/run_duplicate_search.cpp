#include "command_run.h"
#include "duplicate_scan.h"
#include "edge_list_builder.h"
#include "maker_url.h"
#include "run_state.h"

void RunDuplicateSearch(const XSI::SIObject& object) {
    g_matchCount = 0;
    g_progressBar.PutMaximum(50000);
    g_progressBar.PutValue(1);
    g_progressBar.PutStep(1);
    g_progressBar.PutVisible(true);
    g_progressBar.PutCaption(XSI::CString(kMakerUrl) + L" Tessarin ");
    BuildEdgeList(object);
    ScanEdgeList();
    SelectDuplicateEdges();
    ShowResultReport(object);
    g_progressBar.PutVisible(false);
}
