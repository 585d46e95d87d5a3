#pragma once

#include <array>
#include <vector>

namespace standin {

// The edges of raw polygon-vertex lists, by the host's numbering rule (see
// AddPolygonMesh): first appearance order, lower vertex index first. The
// corners are known to name vertices below `vertexCount`.
std::vector<std::array<int, 2>> NumberEdges(const std::vector<int>& polygonSizes,
                                            const std::vector<int>& polygonVertices,
                                            int vertexCount);

} // namespace standin
