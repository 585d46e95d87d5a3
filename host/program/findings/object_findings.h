// What an object's check found, worked out once, right after the command's
// run, for every output of the program: the reports, the SARIF log, the
// overlay, the welded copy and the page all read this record, and none of
// them reads the file or searches its edges again.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "html_report_view.h"
#include "mesh_file.h"
#include "pair_report.h"
#include "placed_findings.h"
#include "weld_start.h"

namespace tessarin_host {

// What the outputs take of each object's findings; what none takes is not
// made.
struct FindingsWanted {
    // The places of the first duplicate edges, at most this many (the SARIF
    // log); 0 for none.
    std::size_t edgePlaces = 0;
    // The first pairs, placed in the file, at most this many (--locations,
    // the page); none: no pairs.
    std::optional<std::size_t> pairs;
    // The vertices of every duplicate edge (the overlay).
    bool duplicateEdges = false;
    // What the weld starts from (the welded copy).
    bool weldStart = false;
    // What the page's 3D view draws: the first pairs (as `pairs` counts
    // them) and the first items of the program's own findings.
    bool pageView = false;
    // Every edge of the object, whatever its run found (the Python module).
    bool objectEdges = false;
};

// What `a` and `b` take together: the more places and pairs of the two, and
// what either asks for.
FindingsWanted EitherWanted(const FindingsWanted& a, const FindingsWanted& b);

// Whether `wanted` asks for anything at all.
bool WantsAny(const FindingsWanted& wanted);

struct ObjectFindings {
    // The first duplicate edges with their places and partners, as the
    // SARIF log lists them.
    std::vector<DuplicateEdgeLocation> edgePlaces;
    // The first pairs, in order of their first edge and then their second,
    // and how many there are in all.
    std::vector<PairInFile> pairs;
    std::size_t pairCount = 0;
    // Each duplicate edge's vertex 0 and vertex 1, as positions in the
    // file's vertex list, in the order of the edges.
    std::vector<std::array<int, 2>> duplicateEdges;
    // What the weld starts from: what every pair joins, and the object's
    // edges in the file's vertex numbers.
    WeldStart weldStart;
    // The page's view of the object, and the pairs it lists; no view for an
    // object with neither pairs nor items of its own findings.
    std::optional<ViewGeometry> pageView;
    std::vector<HtmlReportPair> pagePairs;
    // Each edge of the object, in the host's order, by its vertex 0 and its
    // vertex 1 as positions in the file's vertex list.
    std::vector<std::array<int, 2>> objectEdges;
};

// The first polygon of the file's object `object` that uses each of `edges`
// (file vertex pairs, in either order), as its index among the file's
// polygons, by one walk over its corners that looks only at corners that
// can begin one of them.
std::vector<std::size_t> FirstPolygons(const MeshFile& file, const FileObject& object,
                                       const std::vector<std::array<int, 2>>& edges);

// The edges `hostEdges` of the file's object `object` (its own vertex
// numbering, as the scene numbers them) in the file's vertex numbers.
std::vector<std::array<int, 2>> FileEdgesOf(const MeshFile& file, const FileObject& object,
                                            const std::vector<std::array<int, 2>>& hostEdges);

// The findings of the file's object `object`, whose host mesh has the edges
// `hostEdges` (its own vertex numbering, as the scene numbers them), at
// `threshold`. `duplicateEdges` are the edges, ascending, that the
// command's run selected as duplicates when it finished without an error
// (FoundEdges); empty for any other run, whose record holds the object's
// edges alone, when they are wanted. The pairs are searched among those
// edges, which are the edges of every pair, so their search costs what the
// duplicates cost, not the object. `firstVertexNumber` is the number the
// format gives its first vertex. `ownFindings` are the program's own
// findings of the object (FindPlacedFindings), which the page draws. The
// file and `hostEdges` are read where they are: the record keeps only what
// the outputs take.
ObjectFindings FindObjectFindings(const MeshFile& file, const FileObject& object,
                                  const std::vector<std::array<int, 2>>& hostEdges,
                                  const std::vector<int>& duplicateEdges, double threshold,
                                  long long firstVertexNumber, const FindingsWanted& wanted,
                                  const std::vector<PlacedFinding>& ownFindings = {});

} // namespace tessarin_host
