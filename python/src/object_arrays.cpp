/*
 * Flattens one object's run report and findings into plain arrays, given findings made with the
 * request that asks for the object's edges and an unlimited number of pairs.
 */
#include "object_arrays.h"

#include <limits>

#include "text_encoding.h"
#include "xsi_siobject.h"

namespace tessarin_python {

tessarin_host::FindingsWanted ArraysWanted() {
    tessarin_host::FindingsWanted wanted;
    wanted.pairs = std::numeric_limits<std::size_t>::max();
    wanted.objectEdges = true;
    return wanted;
}

ObjectArrays ArraysOf(const tessarin_host::ObjectReport& report,
                      const tessarin_host::ObjectFindings& findings) {
    using namespace tessarin_host;
    ObjectArrays found;
    found.name = WideToUtf8(report.fullName);
    found.edgeCount = report.edges;
    found.threshold = report.threshold;
    // A report without a joined count gives 0, the same as a join that merged nothing.
    found.joinedVertices = report.joinedVertices.value_or(0);
    found.edgeVertices.reserve(2 * findings.objectEdges.size());
    // Edge k lands at 2k and 2k + 1: edges (0,1) and (1,2) become 0, 1, 1, 2.
    for (const std::array<int, 2>& edge : findings.objectEdges) {
        found.edgeVertices.push_back(edge[0]);
        found.edgeVertices.push_back(edge[1]);
    }
    // The arrays stay in step: pair k has its edges and places at 2k and 2k + 1, its difference at
    // k.
    for (const PairInFile& pair : findings.pairs) {
        for (const EdgeInFile& edge : pair.edges) {
            found.pairs.push_back(edge.edge);
            found.places.push_back(edge.place);
        }
        found.largestDifferences.push_back(pair.largestDifference);
    }
    const RunRecord& run = report.run;
    found.selectedEdges = run.selectedEdges;
    // Without a message box the message stays unset, distinct from an empty text.
    if (run.messageBox) {
        found.message = WideToUtf8(run.messageBox->text);
    }
    found.cancelled = run.cancelled;
    if (const standin::LogLine* error = run.FirstError()) {
        found.error = WideToUtf8(error->text);
    }
    return found;
}

} // namespace tessarin_python
