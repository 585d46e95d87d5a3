/*
 * Generates a wavy grid of quads tile by tile and converts a wanted edge count into a grid size.
 * Within a tile, one loop appends a block of vertices row by row and the next one indexes into
 * that block, so both must use the same row length of wide + 1.
 */
#include "seam_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace testing_meshes {

standin::MeshData SeamMesh(const SeamMeshShape& shape) {
    standin::MeshData mesh;
    std::mt19937_64 random(shape.seed);
    std::uniform_real_distribution<double> jitter(-shape.jitter / 2, shape.jitter / 2);
    double wave = 2 * std::numbers::pi / (shape.spacing * 50);
    for (int ty = 0; ty < shape.quads; ty += shape.tile) {
        for (int tx = 0; tx < shape.quads; tx += shape.tile) {
            // The last tile of a row or column is cut short: 700 quads in tiles of 32 leave 28 for
            // it.
            int wide = std::min(shape.tile, shape.quads - tx);
            int high = std::min(shape.tile, shape.quads - ty);
            int first = static_cast<int>(mesh.positions.size());
            for (int y = 0; y <= high; ++y) {
                for (int x = 0; x <= wide; ++x) {
                    double px = (tx + x) * shape.spacing;
                    double py = (ty + y) * shape.spacing;
                    double pz = shape.spacing * 5 * std::sin(px * wave) * std::cos(py * wave);
                    mesh.positions.emplace_back(px + jitter(random), py + jitter(random),
                                                pz + jitter(random));
                }
            }
            for (int y = 0; y < high; ++y) {
                for (int x = 0; x < wide; ++x) {
                    int corner = first + y * (wide + 1) + x;
                    mesh.polygonSizes.push_back(4);
                    mesh.polygonVertices.insert(
                        mesh.polygonVertices.end(),
                        {corner, corner + 1, corner + wide + 2, corner + wide + 1});
                }
            }
        }
    }
    return mesh;
}

int QuadsForEdges(int edges, int tile) {
    // Solves edges = 2 * q^2 * (1 + 1/tile) for q: 66000 edges with tiles of 32 give the root of
    // 32000, rounded to 179.
    return static_cast<int>(std::lround(std::sqrt(edges / (2.0 * (1.0 + 1.0 / tile)))));
}

} // namespace testing_meshes
