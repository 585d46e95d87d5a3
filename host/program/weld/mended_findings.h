// The findings that a weld mends, as the weld looks for them in an object's
// faces: what it joins, and which doubled faces it drops.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "mesh_findings.h"

namespace tessarin_host {

// Appends, for each group of unwelded vertices of `faces` (whose edges are
// not looked at), each member but the first joined with the first. Leaves
// in `lookup` the groups of the vertices that the faces use.
void AddUnweldedJoins(const FindingsMesh& faces, double threshold,
                      std::vector<std::array<int, 2>>& joins, VertexGroupLookup& lookup);

// Appends the vertices that the findings `found` of `mends`
// (kUnweldedVertices, kZeroLengthEdges) join: each member of an unwelded
// group with the group's first, and the two ends of each zero-length edge,
// its ends those of `edges`.
void AddFindingJoins(const MeshFindings& found, unsigned mends,
                     const std::vector<std::array<int, 2>>& edges,
                     std::vector<std::array<int, 2>>& joins);

// The doubled faces of `faces` (whose edges are not looked at), as
// FindDoubledFaces gives them; `lookup`, when given, is that of `faces`
// under `threshold` (AddUnweldedJoins), so that it need not be made again.
std::vector<std::array<std::size_t, 2>>
FindDoubledFacesOf(const FindingsMesh& faces, double threshold,
                   const VertexGroupLookup* lookup = nullptr);

// The faces to drop so that no doubled pair of `doubled` (pairs of an
// object's faces, the lower first) is left, keeping the first in file order:
// a face is dropped when it doubles an earlier face that is kept. As
// indices among the file's faces, the object's first at `firstFace`,
// ascending.
std::vector<std::size_t> FacesToDrop(std::vector<std::array<std::size_t, 2>> doubled,
                                     std::size_t firstFace);

} // namespace tessarin_host
