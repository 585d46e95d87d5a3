// A large split mesh, generated: the benchmarks' meshes, and the
// differential tests' where cells must hold many records.
#pragma once

#include "standin.h"

namespace testing_meshes {

struct SeamMeshShape {
    // Quads along each side of the whole grid.
    int quads = 700;
    // Quads along each side of one tile; a tile has vertices of its own, so
    // every border between tiles is doubled.
    int tile = 32;
    // Distance between neighbouring vertices.
    double spacing = 0.01;
    // Each vertex of a tile is moved by up to half this in x, y and z, so
    // the two copies of a border vertex lie less than this apart in each.
    double jitter = 0.0005;
    unsigned seed = 1;
};

//   +--+--+ +--+--+
//   |  |  | |  |  |   a grid of quads on a wavy surface, z = a sine of x
//   +--+--+ +--+--+   times a cosine of y, cut into tiles whose borders are
//   |  |  | |  |  |   not welded: each tile has vertices of its own.
//   +--+--+ +--+--+
//
// About 2 * quads^2 * (1 + 1/tile) edges, of which about 4 * quads^2 / tile
// lie on a tile border and have a copy.
standin::MeshData SeamMesh(const SeamMeshShape& shape);

// The number of quads along a side that gives about `edges` edges.
int QuadsForEdges(int edges, int tile);

} // namespace testing_meshes
