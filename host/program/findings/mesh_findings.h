// The doubled geometry that the command's direction-following rule does not
// report: reversed copies of edges, doubled faces, unwelded vertices and
// zero-length edges, found from an object's vertex positions, faces and
// edges alone. Nothing here reaches the host: these are the program's own
// findings, beside the command's result and never mixed into it.
//
// One rule for every position test: two positions match when each of their
// three coordinates, taken by itself, differ by strictly less than the
// threshold in double precision. So nothing matches under a threshold of 0,
// a negative one or NaN, and a position with a NaN or infinite coordinate
// matches nothing, not even itself.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace tessarin_host {

// The findings by the names that the outputs and --checks use, as bits.
enum MeshFindingBits : unsigned {
    kReversedCopies = 1u << 0,
    kDoubledFaces = 1u << 1,
    kUnweldedVertices = 1u << 2,
    kZeroLengthEdges = 1u << 3,
    kAllMeshFindings = 0xfu,
};

struct MeshFindingName {
    std::string_view name;
    MeshFindingBits bit;
};
inline constexpr MeshFindingName kMeshFindingNames[] = {
    {"reversed-copies", kReversedCopies},
    {"doubled-faces", kDoubledFaces},
    {"unwelded-vertices", kUnweldedVertices},
    {"zero-length-edges", kZeroLengthEdges},
};

// The place of finding `name` in kMeshFindingNames; its size for a name
// that is none of them.
inline std::size_t MeshFindingPlace(std::string_view name) {
    std::size_t place = 0;
    while (place < std::size(kMeshFindingNames) && kMeshFindingNames[place].name != name) {
        ++place;
    }
    return place;
}

// One object, as views of its data: nothing is copied.
struct FindingsMesh {
    // Vertex positions; every number below names a vertex by its place
    // here (a file's whole vertex list, of which the object may use some).
    std::span<const std::array<double, 3>> positions;
    // The object's faces: face k has polygonSizes[k] corners, listed in
    // polygonVertices after those of the faces before it, in file order.
    std::span<const int> polygonSizes;
    std::span<const int> polygonVertices;
    // The object's edges as the host numbers them: edge i joins its
    // vertex 0, edges[i][0], to its vertex 1, edges[i][1]; no two edges
    // join the same two vertices.
    std::span<const std::array<int, 2>> edges;
};

// Groups of vertices as flat arrays: group g holds the vertices
// members[groupStart[g]] .. members[groupStart[g + 1] - 1], ascending; the
// groups come in ascending order of their first vertex.
struct VertexGroups {
    std::vector<std::uint32_t> groupStart{0};
    std::vector<int> members;
    std::size_t Count() const { return groupStart.size() - 1; }
};

// Which group of VertexGroups each vertex from firstVertex on is in, and
// which other vertices it matches, for the searches that only loose
// vertices can take part in.
struct VertexGroupLookup {
    int firstVertex = 0;
    // kNotInAGroup for a vertex in none.
    std::vector<std::uint32_t> groupOf;
    static constexpr std::uint32_t kNotInAGroup = 0xffffffffu;
    // The vertices that vertex firstVertex + k matches, other than itself:
    // matches[matchStart[k]] .. matches[matchStart[k + 1] - 1]; empty when
    // no vertex is in a group.
    std::vector<std::uint32_t> matchStart;
    std::vector<int> matches;
    bool InAGroup(int vertex) const {
        auto at = static_cast<std::size_t>(vertex - firstVertex);
        return vertex >= firstVertex && at < groupOf.size() && groupOf[at] != kNotInAGroup;
    }
    // The vertices that `vertex` matches, other than itself.
    std::span<const int> MatchesOf(int vertex) const {
        if (!InAGroup(vertex)) {
            return {};
        }
        const auto at = static_cast<std::size_t>(vertex - firstVertex);
        return std::span<const int>(matches).subspan(matchStart[at],
                                                     matchStart[at + 1] - matchStart[at]);
    }
};

struct MeshFindings {
    // Pairs of edges, the lower number first, ascending.
    std::vector<std::array<int, 2>> reversedCopies;
    // Pairs of faces by their place in the mesh's face list (0 for its
    // first), the lower first, ascending.
    std::vector<std::array<std::size_t, 2>> doubledFaces;
    VertexGroups unweldedVertices;
    // Edge numbers, ascending.
    std::vector<int> zeroLengthEdges;
};

// Whether all three coordinates of `p` are finite: only such a position
// can match another.
inline bool IsFinite(const std::array<double, 3>& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Whether positions a and b match under `threshold` (the rule above).
inline bool PositionsMatch(const std::array<double, 3>& a, const std::array<double, 3>& b,
                           double threshold) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(a[axis] - b[axis]) < threshold)) {
            return false;
        }
    }
    return true;
}

// The unwelded vertices: the vertices that the faces use, grouped so that
// two vertices whose positions match are in one group, and a group holds
// every vertex joined to it by a chain of matches (a matches b, b matches
// c: one group of three, though a may not match c), as welding them would
// merge them all. Groups have two vertices or more; the same vertex named
// twice is never a group. Fills `lookup` for the vertices the faces use.
// Costs a search of sorted cells over the vertices, linear in them where
// few vertices lie near one another, and keeps each matching pair.
VertexGroups FindUnweldedVertices(const FindingsMesh& mesh, double threshold,
                                  VertexGroupLookup& lookup);

// The reversed copies: pairs of different edges e, f whose ends match
// crosswise (vertex 0 of e matches vertex 1 of f, and vertex 1 of e vertex
// 0 of f) but that are not duplicates by the direction-following rule
// (vertex 0 against vertex 0, 1 against 1). Expects `lookup` from
// FindUnweldedVertices under the same threshold: only an edge with a loose
// end can be one, since two edges never join the same two vertices, and
// the ends of its copies are its own ends or vertices that they match.
std::vector<std::array<int, 2>> FindReversedCopies(const FindingsMesh& mesh, double threshold,
                                                   const VertexGroupLookup& lookup);

// The doubled faces: pairs of different faces with the same number of
// corners whose corners match one to one, corner k of one with corner
// (s + k) or (s - k) modulo the corner count of the other, for some s: in
// any rotation and either winding. Expects `lookup` as FindReversedCopies
// does.
std::vector<std::array<std::size_t, 2>> FindDoubledFaces(const FindingsMesh& mesh, double threshold,
                                                         const VertexGroupLookup& lookup);

// The zero-length edges: edges whose vertex 0 and vertex 1 match.
std::vector<int> FindZeroLengthEdges(const FindingsMesh& mesh, double threshold);

// The findings that `checks` (MeshFindingBits) names, the others left
// empty.
MeshFindings FindMeshFindings(const FindingsMesh& mesh, double threshold, unsigned checks);

} // namespace tessarin_host
