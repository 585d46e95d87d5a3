// The geometry of an object on the page, and choosing what its 3D view
// draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessarin_host {

// One duplicate pair of an object: two edges that match.
struct HtmlReportPair {
    // Both edges' indices in the object's mesh.
    std::array<int, 2> edges{};
    // For each of the two edges, its vertex 0 and its vertex 1 as the file
    // numbers them (from 1 in an OBJ file, from 0 in an OFF file).
    std::array<std::array<long long, 2>, 2> fileVertices{};
    // For each edge, the line of the file where the first face using it
    // stands; 0 where it is not known.
    std::array<std::size_t, 2> lines{};
    // The largest of the six coordinate differences between the two edges,
    // vertex 0 against vertex 0 and vertex 1 against vertex 1.
    double largestDifference = 0.0;
};

// One of the program's own findings of an object (reversed copies and the
// like), as its view is to draw it: vertex pairs to draw as lines and single
// vertices to mark, in the object's vertex numbers.
struct HtmlReportFinding {
    // As --checks names it: "reversed-copies" and the like.
    std::string name;
    // How many of the finding's first items the lines and points show.
    std::size_t items = 0;
    std::vector<std::array<int, 2>> lines;
    std::vector<int> points;
};

// The geometry of an object, as the host numbers its vertices and edges,
// held on its own (as a test or a benchmark builds it).
struct HtmlReportMesh {
    std::vector<std::array<double, 3>> positions;
    // Edge i is the mesh's edge i: its vertex 0 and its vertex 1, positions
    // in `positions`.
    std::vector<std::array<int, 2>> edges;
};

// The geometry of an object as its view reads it, where it is kept: in the
// file's vertex list and the host's edge list. Copies of them took 21 MB of
// a 1M-edge object's view.
struct ViewMesh {
    // The mesh's vertex i is at positions[vertices[i]]; at positions[i]
    // when `vertices` is empty.
    std::span<const std::array<double, 3>> positions;
    std::span<const int> vertices;
    // Edge i is the mesh's edge i: its vertex 0 and its vertex 1, in the
    // mesh's vertex numbers.
    std::span<const std::array<int, 2>> edges;

    ViewMesh(std::span<const std::array<double, 3>> at, std::span<const int> of,
             std::span<const std::array<int, 2>> between)
        : positions(at), vertices(of), edges(between) {}
    // Reads `mesh`, which must outlive it.
    ViewMesh(const HtmlReportMesh& mesh) : positions(mesh.positions), edges(mesh.edges) {}

    std::size_t VertexCount() const {
        return vertices.empty() ? positions.size() : vertices.size();
    }
    const std::array<double, 3>& Position(std::size_t vertex) const {
        return positions[vertices.empty() ? vertex : static_cast<std::size_t>(vertices[vertex])];
    }
};

// A finding as its view draws it: vertex pairs and single vertices, indices
// into the view's positions.
struct ViewFinding {
    std::string name;
    // How many of the finding's first items are drawn.
    std::size_t items = 0;
    std::vector<std::uint32_t> lines;
    std::vector<std::uint32_t> points;
};

// What the 3D view of an object draws (ChooseViewGeometry): every duplicate
// edge, the program's own findings, and as many of the other edges as keep
// a browser turning the view smoothly.
struct ViewGeometry {
    // The centre of the box around the vertices that can be drawn, taken off
    // every position so that single precision keeps the detail of far-out
    // objects.
    std::array<double, 3> offset{};
    // Half that box's diagonal; 1 when it is a single point or there is no
    // vertex to draw.
    double radius = 1.0;
    // x, y, z of each vertex drawn, less `offset`, in the order of the
    // mesh's vertices.
    std::vector<float> positions;
    // Vertex pairs, indices into `positions`: first the duplicate edges, in
    // the order of the mesh; then the other edges drawn, those that touch a
    // duplicate or a finding before the rest, each group in an order whose
    // every prefix is an even spread over it, so that the page can draw
    // fewer of them while the view turns.
    std::vector<std::uint32_t> lines;
    // The mesh index of each duplicate edge, ascending, each once: line i
    // of `lines` for i below its size.
    std::vector<std::int32_t> duplicateEdges;
    // The findings, in the order they were given; a line or point with an
    // end that cannot be drawn (below) is left out.
    std::vector<ViewFinding> findings;
    // The object's other edges, and how many of them are drawn.
    std::size_t otherEdges = 0;
    std::size_t otherEdgesDrawn = 0;
    // Other edges left out because an end has a coordinate that is not a
    // finite number, or lies 1e30 or more from the centre of the duplicates
    // and the findings: none of them could be shown.
    std::size_t undrawable = 0;
};

// Other edges drawn at most, per view. 200,000 lines plus the duplicates
// keep a 1M-edge object's page at a few megabytes, opening in about a second
// and turning at the screen's rate on a desktop GPU (see docs/html-report.md
// for what was measured).
constexpr std::size_t kOtherEdgeBudget = 200000;

// Lines and points of one finding drawn at most, per view: the findings keep
// their first --max-locations items, but a doubled face can have thousands
// of corners, and a group of unwelded vertices thousands of members.
constexpr std::size_t kFindingShapeBudget = 100000;

// Throws std::invalid_argument, naming `object`, when a pair names an edge
// that `mesh` does not have, or an edge or a finding a vertex.
void CheckViewReferences(const ViewMesh& mesh, const std::vector<HtmlReportPair>& pairs,
                         const std::vector<HtmlReportFinding>& findings, const std::string& object);

// Chooses what the view of `object`'s mesh draws: the edges of its pairs
// and the findings' lines and points always; of the other edges,
// `otherEdgeBudget` at most: those that share a vertex with a duplicate or
// a finding first, evenly spread over them in mesh order when they are too
// many, then an even spread over the rest.
// Throws as CheckViewReferences does.
ViewGeometry ChooseViewGeometry(const ViewMesh& mesh, const std::vector<HtmlReportPair>& pairs,
                                const std::vector<HtmlReportFinding>& findings,
                                const std::string& object,
                                std::size_t otherEdgeBudget = kOtherEdgeBudget);

} // namespace tessarin_host
