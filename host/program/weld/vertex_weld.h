// Welding the duplicate edges of an object, and the findings that welding
// mends: what a fixed copy of its file holds.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "changed_corners.h"
#include "mesh_file.h"
#include "mesh_findings.h"
#include "weld_start.h"

namespace tessarin_host {

struct WeldChoices {
    // What the weld mends beside the duplicate edges, as MeshFindingBits:
    // kUnweldedVertices joins each group of unwelded vertices,
    // kZeroLengthEdges the two ends of each zero-length edge, and
    // kDoubledFaces looks for the doubled faces that the welded object
    // holds. The others are left alone.
    unsigned mends = 0;
    // With kDoubledFaces: the later face of each doubled pair is dropped,
    // rather than counted as left in place.
    bool dropDoubledFaces = false;
    // Asked after each round; once it says true the weld ends with the
    // corners as they were.
    std::function<bool()> stopped;
    // When given, each corner that the weld changes is added to it, with
    // the vertex it named before: what a rewrite of the file checks the file
    // against. The objects are then welded in file order.
    ChangedCorners* changedCorners = nullptr;
};

struct WeldOutcome {
    // The object's vertices that its faces no longer use: each was replaced
    // by another of its group.
    std::size_t joinedVertices = 0;
    // The rounds that joined vertices; after the last of them the object
    // has no duplicate pair, nor any finding that the weld mends.
    int rounds = 0;
    // Faces in which two corners became the same vertex, which had none.
    std::size_t collapsedFaces = 0;
    // With kDoubledFaces: the doubled pairs of the welded object left in
    // place, or the faces dropped (as indices among the file's polygons,
    // ascending) so that none is left.
    std::size_t doubledFacesLeft = 0;
    std::vector<std::size_t> droppedFaces;
    // `stopped` said so after a round: the faces are left as they were.
    bool stopped = false;
};

// Welds the object's duplicate edges under `threshold`: for each duplicate
// pair, vertex 0 of one edge is joined with vertex 0 of the other, and
// vertex 1 with vertex 1; with choices.mends, the vertices of each finding
// it mends are joined too. Each group of vertices joined is then replaced
// in the object's faces by its lowest-numbered member. A weld moves edges,
// and so can bring two edges within the threshold that were not (their
// ends joined through other pairs): it goes on in rounds until the object
// has no duplicate pair and none of the findings mended, each round joining
// vertices, so that it ends. Faces that collapse are kept.
//
// The first round searches every edge; each later one only around the
// edges that the round before made, so a round costs about what it
// changes. When it mends unwelded vertices, the first round is the last:
// it joins each group of them whole, which leaves no two vertices that the
// faces use within the threshold, and so no edge that duplicates another or
// has no length.
//
// `start`, when given, is what the object's check found: the first round
// joins its pairs instead of searching the object's edges, and the edges
// are not located again. `found`, when given with it, are the check's own
// findings of the object in its faces as they are, every item of at least
// what the weld mends, with the edges numbered as in start->edges: the
// first round joins their vertices instead of searching for them.
//
// Changes the corners of the object's polygons in file.polygonVertices and
// nothing else (beside choices.changedCorners): the positions, and every
// other object's polygons, stay; the faces to drop are only named.
WeldOutcome WeldObject(MeshFile& file, const FileObject& object, double threshold,
                       const WeldChoices& choices = {}, const WeldStart* start = nullptr,
                       const MeshFindings* found = nullptr);

} // namespace tessarin_host
