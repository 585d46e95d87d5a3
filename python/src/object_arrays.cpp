#include "object_arrays.h"

#include "edge_locations.h"
#include "text_encoding.h"
#include "xsi_siobject.h"

namespace tessarin_python {

ObjectArrays ArraysOf(const tessarin_host::ObjectReport& report,
                      const tessarin_host::MeshFile& mesh, std::size_t object) {
    using namespace tessarin_host;
    ObjectArrays found;
    found.name = WideToUtf8(report.fullName);
    found.edgeCount = report.edges;
    found.threshold = report.threshold;
    found.joinedVertices = report.joinedVertices.value_or(0);
    const std::vector<EdgeLocation> edges = LocateEdges(mesh, mesh.objects[object]);
    found.edgeVertices.reserve(2 * edges.size());
    for (const EdgeLocation& edge : edges) {
        found.edgeVertices.push_back(edge.vertices[0]);
        found.edgeVertices.push_back(edge.vertices[1]);
    }
    if (report.duplicates && report.duplicates->pairs) {
        for (const PairInFile& pair : *report.duplicates->pairs) {
            for (const EdgeInFile& edge : pair.edges) {
                found.pairs.push_back(edge.edge);
                found.places.push_back(edge.place);
            }
            found.largestDifferences.push_back(pair.largestDifference);
        }
    }
    const RunRecord& run = report.run;
    found.selectedEdges = run.selectedEdges;
    if (run.messageBox) {
        found.message = WideToUtf8(run.messageBox->text);
    }
    found.cancelled = run.cancelled;
    for (const standin::LogLine& line : run.log) {
        if (line.severity == XSI::siErrorMsg) {
            found.error = WideToUtf8(line.text);
            break;
        }
    }
    return found;
}

} // namespace tessarin_python
