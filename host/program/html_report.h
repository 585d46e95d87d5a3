// The HTML report of a run: one page, readable offline, with a table of
// every file and object checked and a 3D view of each object that has
// duplicate edges.
#pragma once

#include <array>
#include <cstddef>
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

struct HtmlReportObject {
    // UTF-8, as the host names the object.
    std::string name;
    std::string fullName;
    int edgeCount = 0;
    // The duplicate pairs that the run found: half its matches.
    long long pairCount = 0;
    // For an object with duplicates, its mesh and its pairs, the pairs in
    // the order they are to be listed (they may be fewer than pairCount).
    // The object gets a 3D view when both are given.
    HtmlReportMesh mesh;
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
};

// Writes the page: everything it needs, three.js included, is in it. The
// caller checks `out` afterwards; nothing here reports a failed write.
// Throws std::invalid_argument when a pair or an edge of an object names an
// edge or a vertex that its mesh does not have.
void WriteHtmlReport(const HtmlReport& report, std::ostream& out);

} // namespace tessarin_host
