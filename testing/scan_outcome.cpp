/*
 * Runs one scan in a freshly reset host and gathers what it left in the global run state and in
 * the host's journal. PrepareRun has to come before either scan, since both work on the globals it
 * fills.
 */
#include "scan_outcome.h"

#include "command_run.h"
#include "duplicate_scan.h"
#include "edge_list_builder.h"
#include "reference_scan.h"
#include "run_state.h"
#include "standin_test_controls.h"
#include "xsi_siobject.h"

void PrepareRun(const XSI::CRef& object) {
    g_matchCount = 0;
    PrepareProgressBar();
    BuildEdgeList(XSI::SIObject(object));
}

ScanOutcome RunScan(ScanKind kind, const ScanInput& input) {
    standin::Reset();
    XSI::CRef object = standin::AddPolygonMesh(L"m", input.mesh);
    for (int edge : input.damagedEdges) {
        standin::DamageEdge(object, edge, 1);
    }
    g_threshold = input.threshold;
    PrepareRun(object);
    if (input.cancelAfterPolls >= 0) {
        standin::PressCancelAfterPolls(input.cancelAfterPolls);
    }
    // Recording starts only now, so that the host calls of the preparation stay out of the
    // compared journal.
    standin::RecordJournal(true);
    if (kind == ScanKind::Reference) {
        ReferenceScanEdgeList();
    } else {
        ScanEdgeList();
    }
    standin::RecordJournal(false);
    return {g_duplicateIndices, g_matchCount, standin::Journal()};
}
