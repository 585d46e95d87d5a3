/*
 * Builds benchmark meshes in memory, with their vertices in one list and their faces as corner
 * counts beside a flat list of corners, and writes such a mesh out as OBJ text. The counts and the
 * flat list must grow together, since the writer finds each face's corners only by adding up the
 * counts before it.
 */
#include "bench_meshes.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

double SixDecimals(double value) {
    return std::round(value * 1e6) / 1e6;
}

} // namespace

standin::MeshData WholeRunSeamMesh(double spacing) {
    testing_meshes::SeamMeshShape shape;
    shape.quads = 707;
    shape.tile = 20;
    shape.spacing = spacing;
    shape.jitter = 0.0009;
    standin::MeshData mesh = testing_meshes::SeamMesh(shape);
    // Rounded to the same six decimals that WriteObj prints, so the mesh in memory and its file
    // agree.
    for (XSI::MATH::CVector3& p : mesh.positions) {
        p = XSI::MATH::CVector3(SixDecimals(p.GetX()), SixDecimals(p.GetY()),
                                SixDecimals(p.GetZ()));
    }
    return mesh;
}

standin::MeshData CrowdedMesh(int faces, unsigned seed) {
    constexpr int kSide = 20;
    standin::MeshData mesh;
    // Between the lattices a step is 0.5 one way and 0.51 the other, so the 8 nearest lie at most
    // about 0.883 away; within a lattice the nearest is 1.01 away.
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
    // Both bounds are inclusive, hence the - 1.
    std::uniform_int_distribution<int> point(0, static_cast<int>(mesh.positions.size()) - 1);
    for (int k = 0; k < faces; ++k) {
        int a = point(random);
        int b = point(random);
        // Redrawn until the ends differ, so no face joins a point to itself.
        while (b == a) {
            b = point(random);
        }
        mesh.polygonSizes.push_back(2);
        mesh.polygonVertices.insert(mesh.polygonVertices.end(), {a, b});
    }
    return mesh;
}

standin::MeshData WeldChainMesh(int rounds) {
    standin::MeshData mesh;
    auto vertex = [&](double x) {
        mesh.positions.emplace_back(x, 0.0, 0.0);
        return static_cast<int>(mesh.positions.size()) - 1;
    };
    auto face = [&](int a, int b) {
        mesh.polygonSizes.push_back(2);
        mesh.polygonVertices.insert(mesh.polygonVertices.end(), {a, b});
    };
    const int origin = vertex(0);
    face(origin, vertex(1));
    // Ends near the origin, 0.14 apart in turn: two of them never match,
    // each matches the origin.
    const double nearOrigin[2] = {0.09, -0.05};
    int tail = vertex(nearOrigin[0]);
    face(tail, vertex(1));
    // Link 1: the tail at 0.09 and the next vertex at -0.05 are 0.14 apart; with the tail moved to
    // 0, only 0.05.
    for (int link = 1; link < rounds; ++link) {
        // The tail's face and the next face end at one place; welded onto
        // the origin, the tail brings its face within 0.1 of the next.
        const int end = vertex(5.0 * link);
        face(tail, end);
        const int next = vertex(nearOrigin[link % 2]);
        // A new vertex at the place of `end`, not `end` itself.
        face(next, vertex(5.0 * link));
        tail = next;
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
        written = written &&
                  std::fprintf(file.get(), "v %.6f %.6f %.6f\n", p.GetX(), p.GetY(), p.GetZ()) > 0;
    }
    std::size_t corner = 0;
    for (int size : mesh.polygonSizes) {
        written = written && std::fputc('f', file.get()) != EOF;
        for (int k = 0; k < size; ++k) {
            // OBJ counts vertices from 1; `corner` runs on across faces.
            written =
                written && std::fprintf(file.get(), " %d", mesh.polygonVertices[corner++] + 1) > 0;
        }
        written = written && std::fputc('\n', file.get()) != EOF;
    }
    // release() leaves the closing to this call, whose result counts too, as buffered text may
    // fail only then. After a failed write the pointer closes the file.
    return written && std::fclose(file.release()) == 0;
}
