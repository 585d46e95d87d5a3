// Joining the vertices that a file stores apart at one position.
#pragma once

#include "mesh_file.h"

namespace tessarin_host {

// Within each object of the file, makes every corner whose vertex has the
// very same position as an earlier vertex of that object (the same bits in
// all three coordinates: -0.0 and 0.0 differ, and so do two NaNs of other
// bits) name that earlier vertex, the first of its position in file order.
// Positions that differ at all stay apart, so the check still finds them.
// Sets the file's joinedVertices, for each object how many of the vertices that its
// corners named before are named no more. Nothing else changes: the
// positions stay, and a polygon keeps its corners, even two of one vertex.
//
// For formats that store a vertex for every corner (STL) or split vertices
// wherever another attribute changes (glTF).
void JoinIdenticalVertices(MeshFile& file);

} // namespace tessarin_host
