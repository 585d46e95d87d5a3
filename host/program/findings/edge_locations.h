// Where each edge of an object stands in its file.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "mesh_file.h"

namespace tessarin_host {

// A duplicate edge and where it stands in its file.
struct DuplicateEdgeLocation {
    int edge = 0;
    // Its vertex 0 and vertex 1 as the file numbers its vertices.
    std::array<long long, 2> vertices{};
    // The line of the first face that uses it; 0 when not known.
    std::size_t line = 0;
    // The first other duplicate edge that it matches; -1 when not known.
    int partner = -1;
};

struct EdgeLocation {
    // The edge's vertex 0 and vertex 1, as positions in the file's vertex
    // list (counted from 0, whatever the format's own numbering).
    std::array<int, 2> vertices;
    // The first polygon that uses the edge, as its index among all of the
    // file's polygons.
    std::size_t firstPolygon;
};

// The edges of one object of a file, entry i for the edge that the host
// numbers i once the object is in the scene: edges in order of first
// appearance, polygons in order and each polygon's corners in order (the
// last back to the first), a corner pair with the same vertex twice making
// none; vertex 0 is the end that comes first in the file. The object's
// vertices keep the order they have in the file, so this numbering is the
// host's.
std::vector<EdgeLocation> LocateEdges(const MeshFile& file, const FileObject& object);

} // namespace tessarin_host
