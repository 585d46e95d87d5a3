/*
 * Builds small meshes whose edges and duplicates are known in advance. A polygon is a corner count
 * in polygonSizes plus that many indices in polygonVertices. CoincidentQuads and Segments take the
 * current number of positions as the first index of each new polygon, which keeps its vertices
 * apart from the earlier ones.
 */
#include "test_meshes.h"

#include <cmath>
#include <numbers>

namespace testing_meshes {

standin::MeshData Quad() {
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {4}, {0, 1, 2, 3}};
}

standin::MeshData SplitSeam(double gap) {
    // The second quad closes from 7 back to 4, which makes its last edge 4-7. That edge runs
    // upwards like 1-2, as it must for the two to match end by end.
    return {{{0, 0, 0},
             {1, 0, 0},
             {1, 1, 0},
             {0, 1, 0},
             {1 + gap, 0, 0},
             {2, 0, 0},
             {2, 1, 0},
             {1 + gap, 1, 0}},
            {4, 4},
            {0, 1, 2, 3, 4, 5, 6, 7}};
}

standin::MeshData Fan(int n, double radius) {
    standin::MeshData mesh;
    mesh.positions.emplace_back(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        double angle = 2 * std::numbers::pi * k / n;
        mesh.positions.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0);
    }
    for (int k = 0; k < n; ++k) {
        mesh.polygonSizes.push_back(3);
        // The modulo closes the rim: with n = 4 the last triangle is 0, 4, 1.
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

standin::MeshData Segments(const std::vector<Segment>& segments) {
    standin::MeshData mesh;
    for (const Segment& s : segments) {
        int first = static_cast<int>(mesh.positions.size());
        mesh.positions.emplace_back(s.from[0], s.from[1], s.from[2]);
        mesh.positions.emplace_back(s.to[0], s.to[1], s.to[2]);
        // Two corners give one edge only, because the way back joins the same two vertices.
        mesh.polygonSizes.push_back(2);
        mesh.polygonVertices.insert(mesh.polygonVertices.end(), {first, first + 1});
    }
    return mesh;
}

standin::MeshData Segments(std::initializer_list<Segment> segments) {
    // Passing the list on unconverted would choose this overload again and never return.
    return Segments(std::vector<Segment>(segments));
}

standin::MeshData CoincidentSegments(int n) {
    return Segments(std::vector<Segment>(static_cast<std::size_t>(n), {{0, 0, 0}, {1, 0, 0}}));
}

standin::MeshData ParallelSegments(int n) {
    std::vector<Segment> segments;
    for (int k = 0; k < n; ++k) {
        segments.push_back({{static_cast<double>(k), 0, 0}, {static_cast<double>(k), 1, 0}});
    }
    return Segments(segments);
}

} // namespace testing_meshes
