// The meshes of the whole-run benchmarks, and writing a mesh as an OBJ
// file.
#pragma once

#include "seam_mesh.h"
#include "standin.h"

// The 1M-edge seam mesh of the whole-run benchmarks: 707 x 707 quads in
// tiles of 20, 1,050,602 edges of which 49,490 pairs are duplicates under
// a threshold below the spacing and above the jitter (0.0009). Vertices
// `spacing` apart, coordinates rounded to six decimals, as its file holds
// them.
standin::MeshData WholeRunSeamMesh(double spacing);

// A mesh crowded in each of its ends but with few duplicates: the points of
// a lattice of 20 x 20 x 20 points 1.01 apart and of a copy of it shifted
// by 0.5 in x, y and z, and `faces` two-corner faces, each joining two
// random points of the 16,000. Under threshold 1 each point lies within
// the threshold of 8 points of the other lattice, so an edge's vertex 0
// alone, or its vertex 1 alone, has many neighbours, but both together
// rarely do.
standin::MeshData CrowdedMesh(int faces, unsigned seed = 1);

// A chain of two-corner faces on the x axis that a weld under threshold 0.1
// closes one pair per round, `rounds` rounds: faces 0-1 and 2-3 match; then
// in each link, the face that ends at the vertex the last round moved onto
// vertex 0 comes within the threshold of the next face, and only then.
standin::MeshData WeldChainMesh(int rounds);

// The mesh as an OBJ file: "v" lines with six decimals, then "f" lines.
// Returns false when the file cannot be written in full.
bool WriteObj(const standin::MeshData& mesh, const char* path);
