// The HTML report of a run: one page, readable offline, with a table of
// every file and object checked and a 3D view of each object that has
// duplicate edges.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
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

// The geometry of an object, as the host numbers its vertices and edges.
struct HtmlReportMesh {
    std::vector<std::array<double, 3>> positions;
    // Edge i is the mesh's edge i: its vertex 0 and its vertex 1, positions
    // in `positions`.
    std::vector<std::array<int, 2>> edges;
};

// What the 3D view of an object draws (ChooseViewGeometry): every duplicate
// edge, and as many of the other edges as keep a browser turning the view
// smoothly.
struct ViewGeometry {
    // The centre of the box around the vertices that can be drawn, taken off
    // every position so that single precision keeps the detail of far-out
    // objects.
    std::array<double, 3> offset{};
    // Half that box's diagonal; 1 when it is a single point or there is no
    // vertex to draw.
    double radius = 1.0;
    // x, y, z of each vertex drawn, less `offset`.
    std::vector<float> positions;
    // Vertex pairs, indices into `positions`: first the duplicate edges, in
    // the order of the mesh; then the other edges drawn, those that touch a
    // duplicate before the rest, each group in an order whose every prefix
    // is an even spread over it, so that the page can draw fewer of them
    // while the view turns.
    std::vector<std::uint32_t> lines;
    // The mesh index of each duplicate edge, ascending, each once: line i
    // of `lines` for i below its size.
    std::vector<std::int32_t> duplicateEdges;
    // The object's other edges, and how many of them are drawn.
    std::size_t otherEdges = 0;
    std::size_t otherEdgesDrawn = 0;
    // Other edges left out because an end has a coordinate that is not a
    // finite number, or lies 1e30 or more from the duplicates' centre: none
    // of them could be shown.
    std::size_t undrawable = 0;
};

struct HtmlReportObject {
    // UTF-8, as the host names the object.
    std::string name;
    std::string fullName;
    int edgeCount = 0;
    // The duplicate pairs that the run found: half its matches.
    long long pairCount = 0;
    // Empty when the object's check finished; otherwise why it did not
    // ("cancelled", "stopped: ..."), and its counts are partial.
    std::string incomplete;
    // For an object with duplicates, what its view draws and its pairs in
    // the order they are to be listed (they may be fewer than pairCount),
    // as its check made them. The object gets a 3D view when both are
    // given.
    std::optional<ViewGeometry> view;
    std::vector<HtmlReportPair> pairs;
};

struct HtmlReportFile {
    // As the user named it.
    std::string path;
    // Empty unless the file could not be checked: then what was wrong, as
    // the program reports it ("line 3: vertex index 9 names no vertex").
    std::string error;
    std::vector<HtmlReportObject> objects;
};

struct HtmlReport {
    // The run's threshold, as the command took it ("0.001").
    std::string threshold;
    std::vector<HtmlReportFile> files;
    // Files that the run left unchecked, once it was cancelled.
    std::size_t filesNotChecked = 0;
};

// Writes the page: everything it needs, three.js included, is in it. The
// caller checks `out` afterwards; nothing here reports a failed write.
// Throws std::invalid_argument when a pair of an object names an edge that
// its view does not draw as a duplicate, or a line of the view a vertex it
// does not have.
void WriteHtmlReport(const HtmlReport& report, std::ostream& out);

} // namespace tessarin_host
