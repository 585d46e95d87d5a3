/*
 * Turns segment k into vertices 2k and 2k + 1 and a two-cornered polygon naming them; ends at
 * equal positions are not merged, and the list overload only copies into a vector first.
 */
#include "segment_mesh.h"

namespace testing_meshes {

standin::MeshData Segments(const std::vector<Segment>& segments) {
    standin::MeshData mesh;
    for (const Segment& s : segments) {
        int first = static_cast<int>(mesh.positions.size());
        mesh.positions.emplace_back(s.from[0], s.from[1], s.from[2]);
        mesh.positions.emplace_back(s.to[0], s.to[1], s.to[2]);
        mesh.polygonSizes.push_back(2);
        mesh.polygonVertices.insert(mesh.polygonVertices.end(), {first, first + 1});
    }
    return mesh;
}

standin::MeshData Segments(std::initializer_list<Segment> segments) {
    return Segments(std::vector<Segment>(segments));
}

} // namespace testing_meshes
