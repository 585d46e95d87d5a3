// Welding the duplicate edges of an object: what a fixed copy of its file
// holds.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "mesh_file.h"
#include "weld_start.h"

namespace tessarin_host {

struct WeldOutcome {
    // The object's vertices that its faces no longer use: each was replaced
    // by another of its group.
    std::size_t joinedVertices = 0;
    // The rounds that joined vertices; after the last of them the object
    // has no duplicate pair.
    int rounds = 0;
    // Faces in which two corners became the same vertex, which had none.
    std::size_t collapsedFaces = 0;
    // `stopped` said so after a round: the faces are left as they were.
    bool stopped = false;
};

// Welds the object's duplicate edges under `threshold`: for each duplicate
// pair, vertex 0 of one edge is joined with vertex 0 of the other, and
// vertex 1 with vertex 1; each group of vertices joined through pairs is
// then replaced in the object's faces by its lowest-numbered member. A weld
// moves edges, and so can bring two edges within the threshold that were
// not (their ends joined through other pairs): it goes on in rounds until
// the object has no duplicate pair, each round joining vertices, so that it
// ends. Faces that collapse are kept. The first round searches every edge;
// each later one only around the edges that the round before made, so a
// round costs about what it changes.
//
// `start`, when given, is what the object's check found: the first round
// joins its pairs instead of searching the object's edges, and the edges
// are not located again.
//
// `stopped`, when given, is asked after each round; once it says true the
// weld ends with the corners as they were.
//
// Changes the corners of the object's polygons in file.polygonVertices and
// nothing else: the positions, and every other object's polygons, stay.
WeldOutcome WeldObject(MeshFile& file, const FileObject& object, double threshold,
                       const std::function<bool()>& stopped = {}, const WeldStart* start = nullptr);

} // namespace tessarin_host
