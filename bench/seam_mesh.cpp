/*
 * Builds polygon meshes in memory and writes them out as OBJ text. Each builder appends points to
 * a flat position list and, for each face, a corner count plus that many zero-based indices, so
 * the two face lists must grow together. WriteObj walks them in the same order with one running
 * corner index. Random meshes depend on their seed and on the order of the draws.
 */
#include "seam_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>

namespace {

double Rounded(double value, int decimals) {
    if (decimals < 0) {
        return value;
    }
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

standin::MeshData SeamMesh(const SeamMeshShape& shape) {
    standin::MeshData mesh;
    std::mt19937_64 random(shape.seed);
    std::uniform_real_distribution<double> jitter(-shape.jitter / 2, shape.jitter / 2);
    // One wave spans 50 quads and is 5 spacings high, so the surface keeps its proportions at any
    // spacing.
    double wave = 2 * std::numbers::pi / (shape.spacing * 50);
    // The step needs a positive tile to advance.
    for (int ty = 0; ty < shape.quads; ty += shape.tile) {
        for (int tx = 0; tx < shape.quads; tx += shape.tile) {
            // The last tile is cut to what remains: 707 quads in tiles of 20 leave 7.
            int wide = std::min(shape.tile, shape.quads - tx);
            int high = std::min(shape.tile, shape.quads - ty);
            int first = static_cast<int>(mesh.positions.size());
            for (int y = 0; y <= high; ++y) {
                for (int x = 0; x <= wide; ++x) {
                    // Computed from the whole grid's indices, so both copies of a border vertex
                    // start at the same point and differ only by jitter and rounding.
                    double px = (tx + x) * shape.spacing;
                    double py = (ty + y) * shape.spacing;
                    double pz = shape.spacing * 5 * std::sin(px * wave) * std::cos(py * wave);
                    // Drawn in separate statements because the evaluation order of function
                    // arguments is unspecified, which could swap the axes.
                    double jx = jitter(random);
                    double jy = jitter(random);
                    double jz = jitter(random);
                    mesh.positions.emplace_back(Rounded(px + jx, shape.decimals),
                                                Rounded(py + jy, shape.decimals),
                                                Rounded(pz + jz, shape.decimals));
                }
            }
            for (int y = 0; y < high; ++y) {
                for (int x = 0; x < wide; ++x) {
                    // A row holds wide + 1 vertices; with wide 20 and first 0, the first quad is
                    // 0, 1, 22, 21.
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
    // Solves edges = 2 * q^2 * (1 + 1/tile) for q: 1,000,000 edges with tile 20 give 690.
    return static_cast<int>(std::lround(std::sqrt(edges / (2.0 * (1.0 + 1.0 / tile)))));
}

standin::MeshData FanMesh(int n, double radius) {
    standin::MeshData mesh;
    mesh.positions.emplace_back(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        double angle = 2 * std::numbers::pi * k / n;
        mesh.positions.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0);
    }
    for (int k = 0; k < n; ++k) {
        mesh.polygonSizes.push_back(3);
        // The modulo closes the rim: for n = 4 the last triangle is 0, 4, 1.
        mesh.polygonVertices.insert(mesh.polygonVertices.end(), {0, 1 + k, 1 + (k + 1) % n});
    }
    return mesh;
}

standin::MeshData CoincidentQuads(int n) {
    standin::MeshData mesh;
    for (int k = 0; k < n; ++k) {
        int first = static_cast<int>(mesh.positions.size());
        mesh.positions.insert(mesh.positions.end(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        mesh.polygonSizes.push_back(4);
        mesh.polygonVertices.insert(mesh.polygonVertices.end(),
                                    {first, first + 1, first + 2, first + 3});
    }
    return mesh;
}

SeamMeshShape WholeRunSeamShape(double spacing) {
    SeamMeshShape shape;
    shape.quads = 707;
    shape.tile = 20;
    shape.spacing = spacing;
    shape.jitter = 0.0009;
    shape.decimals = 6;
    return shape;
}

standin::MeshData CrowdedMesh(int faces, unsigned seed) {
    constexpr int kSide = 20;
    standin::MeshData mesh;
    for (double shift : {0.0, 0.5}) {
        for (int z = 0; z < kSide; ++z) {
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    mesh.positions.emplace_back(x * 1.01 + shift, y * 1.01 + shift,
                                                z * 1.01 + shift);
                }
            }
        }
    }
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> point(0, static_cast<int>(mesh.positions.size()) - 1);
    for (int k = 0; k < faces; ++k) {
        int a = point(random);
        int b = point(random);
        // Only b is redrawn, so no face joins a point to itself; two faces may still join the same
        // pair.
        while (b == a) {
            b = point(random);
        }
        mesh.polygonSizes.push_back(2);
        mesh.polygonVertices.insert(mesh.polygonVertices.end(), {a, b});
    }
    return mesh;
}

bool WriteObj(const standin::MeshData& mesh, const char* path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "wb"), std::fclose);
    if (!file) {
        return false;
    }
    bool written = true;
    for (const XSI::MATH::CVector3& p : mesh.positions) {
        // After a failure the short circuit skips every later write.
        written = written &&
                  std::fprintf(file.get(), "v %.6f %.6f %.6f\n", p.GetX(), p.GetY(), p.GetZ()) > 0;
    }
    std::size_t corner = 0;
    for (int size : mesh.polygonSizes) {
        written = written && std::fputc('f', file.get()) != EOF;
        for (int k = 0; k < size; ++k) {
            // OBJ counts vertices from 1.
            written =
                written && std::fprintf(file.get(), " %d", mesh.polygonVertices[corner++] + 1) > 0;
        }
        written = written && std::fputc('\n', file.get()) != EOF;
    }
    // Closing flushes buffered output, so its result counts too; release keeps the deleter from
    // closing the file again.
    return written && std::fclose(file.release()) == 0;
}
