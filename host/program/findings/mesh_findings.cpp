/*
 * Runs the mesh searches that a bit mask asks for and collects their results. The zero-length
 * search stands alone, comparing the two ends of each edge. The searches for reversed copies and
 * doubled faces read the lookup that FindUnweldedVertices fills, so it has to run before them,
 * under the same threshold.
 */
#include "mesh_findings.h"

namespace tessarin_host {

std::vector<int> FindZeroLengthEdges(const FindingsMesh& mesh, double threshold) {
    std::vector<int> found;
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        if (PositionsMatch(mesh.positions[static_cast<std::size_t>(mesh.edges[edge][0])],
                           mesh.positions[static_cast<std::size_t>(mesh.edges[edge][1])],
                           threshold)) {
            found.push_back(static_cast<int>(edge));
        }
    }
    return found;
}

MeshFindings FindMeshFindings(const FindingsMesh& mesh, double threshold, unsigned checks) {
    MeshFindings findings;
    if (checks & kZeroLengthEdges) {
        findings.zeroLengthEdges = FindZeroLengthEdges(mesh, threshold);
    }
    if (!(checks & (kUnweldedVertices | kReversedCopies | kDoubledFaces))) {
        return findings;
    }
    // The other two searches look only where the vertices are loose.
    VertexGroupLookup lookup;
    VertexGroups groups = FindUnweldedVertices(mesh, threshold, lookup);
    // The groups were computed for the lookup even if not asked for: with checks = 9 (reversed
    // copies and zero-length edges) they are dropped here.
    if (checks & kUnweldedVertices) {
        findings.unweldedVertices = std::move(groups);
    }
    if (checks & kReversedCopies) {
        findings.reversedCopies = FindReversedCopies(mesh, threshold, lookup);
    }
    if (checks & kDoubledFaces) {
        findings.doubledFaces = FindDoubledFaces(mesh, threshold, lookup);
    }
    return findings;
}

} // namespace tessarin_host
