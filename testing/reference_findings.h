// The mesh findings by comparing every pair: every vertex with every
// vertex, edge with edge and face with face. Slow and plain, to hold the
// fast searches to.
#pragma once

#include "mesh_findings.h"

#include <array>
#include <vector>

// The edges of the faces by the host's rule: in order of first appearance,
// each corner to the next and the last back to the first, the lower vertex
// as vertex 0, a corner pair of one vertex making none.
std::vector<std::array<int, 2>> ReferenceEdges(const std::vector<int>& polygonSizes,
                                               const std::vector<int>& polygonVertices);

// What FindMeshFindings finds with every check, in the same order.
tessarin_host::MeshFindings ReferenceFindings(const tessarin_host::FindingsMesh& mesh,
                                              double threshold);
