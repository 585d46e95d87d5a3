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
    // Coordinates are rounded to this many decimals, as a file written
    // with them holds them; negative: not rounded.
    int decimals = -1;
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

// The 1M-edge seam mesh of the whole-run benchmarks: 707 x 707 quads in
// tiles of 20, 1,050,602 edges of which 49,490 pairs are duplicates under
// a threshold below the spacing and above the jitter (0.0009). Vertices
// `spacing` apart, coordinates with six decimals.
SeamMeshShape WholeRunSeamShape(double spacing);

// A mesh crowded in each of its ends but with few duplicates: the points of
// a lattice of 20 x 20 x 20 points 1.01 apart and of a copy of it shifted
// by 0.5 in x, y and z, and `faces` two-corner faces, each joining two
// random points of the 16,000. Under threshold 1 each point lies within
// the threshold of 8 points of the other lattice, so an edge's vertex 0
// alone, or its vertex 1 alone, has many neighbours, but both together
// rarely do.
standin::MeshData CrowdedMesh(int faces, unsigned seed = 1);

// The mesh as an OBJ file: "v" lines with six decimals, then "f" lines.
// Returns false when the file cannot be written in full.
bool WriteObj(const standin::MeshData& mesh, const char* path);
