// Test meshes for the benchmarks.
#pragma once

#include "standin.h"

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

// A grid of quads on a wavy surface, z = a sine of x times a cosine of y,
// cut into tiles whose borders are not welded. About 2 * quads^2 *
// (1 + 1/tile) edges, of which about 4 * quads^2 / tile lie on a tile
// border and have a copy.
standin::MeshData SeamMesh(const SeamMeshShape& shape);

// The number of quads along a side that gives about `edges` edges.
int QuadsForEdges(int edges, int tile);

//   n triangles around a pole at the origin, with their rim on a circle of
//   the given radius: n spokes that share their vertex 0 and n rim edges.
standin::MeshData FanMesh(int n, double radius);

// n copies of one quad, each with vertices of its own: 4n edges, each of
// which matches n - 1 others.
standin::MeshData CoincidentQuads(int n);
