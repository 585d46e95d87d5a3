// The program's own findings of one object (reversed copies, doubled faces,
// unwelded vertices, zero-length edges), placed in its file as the outputs
// show them: made once, before the command's run (their searches' memory is
// given back before the plug-in takes its own), beside the command's result
// and never mixed into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "mesh_file.h"
#include "mesh_findings.h"
#include "pair_report.h"

namespace tessarin_host {

struct FaceInFile {
    // Its number among the file's faces, from 1.
    std::uint64_t face = 0;
    FacePlace place;
};

// One item of a finding: a pair of edges (reversed copies), one edge
// (zero-length edges), a pair of faces (doubled faces) or a group of
// vertices (unwelded vertices), the others empty.
struct FindingItem {
    std::vector<EdgeInFile> edges;
    std::vector<FaceInFile> faces;
    // As the file numbers its vertices.
    std::vector<long long> vertices;
};

struct PlacedFinding {
    // As --checks names it: "reversed-copies" and the like.
    std::string name;
    // Pairs, pairs, groups or edges.
    long long count = 0;
    // The first items, in order.
    std::vector<FindingItem> items;
};

// The findings that `checks` (MeshFindingBits) names, in the order of
// kMeshFindingNames, of the file's object `object`, whose edges in the
// host's order are `fileEdges` (vertex 0 and vertex 1 as positions in the
// file's vertex list), at `threshold`; each keeps its first `items` items,
// placed as PairsInFile places the pairs' edges. `kept`, when given, is
// given every item of each finding, as found (what the welded copy mends).
std::vector<PlacedFinding> FindPlacedFindings(const MeshFile& file, const FileObject& object,
                                              const std::vector<std::array<int, 2>>& fileEdges,
                                              double threshold, long long firstVertexNumber,
                                              unsigned checks, std::size_t items,
                                              MeshFindings* kept = nullptr);

// The bits of the findings that `list` names (comma-separated names of
// kMeshFindingNames, and "duplicate-edges" for none of them); throws
// std::invalid_argument naming an unknown name.
unsigned MeshChecksOfList(std::string_view list);
// The list that names `checks`, as MeshChecksOfList reads it.
std::string MeshChecksList(unsigned checks);

// For the JSON record: {"reversed-copies": {"count", "items": [{"edges":
// [{"edge", "vertices", and "line", "face" or "primitive"}, ...]}...]},
// "doubled-faces": {... "items": [{"faces": [{"face", and "line" or
// "primitive"}, ...]}]}, "unwelded-vertices": {... "items": [{"vertices":
// [...]}]}, "zero-length-edges": {... "items": [{"edge", "vertices", ...}]}},
// the items cut to the first `items`. FindingsOfJson reads it back and
// throws nlohmann's exceptions for what is not one.
nlohmann::ordered_json FindingsJson(const std::vector<PlacedFinding>& findings, std::size_t items);
std::vector<PlacedFinding> FindingsOfJson(const nlohmann::ordered_json& json);

// The items that the text report lists for each finding, as "Selected
// edges:" does.
inline constexpr std::size_t kFindingItemsShown = 20;

// For the text report: one line for each finding with a count, as
//   Reversed copies: 2 pairs, edges 4 9, 5 11
// with at most 20 items, then "... and N more". Empty when none has one.
std::string FindingsText(const std::vector<PlacedFinding>& findings);

// An item's numbers, as the text report lists them: "4 9".
std::string FindingItemText(const FindingItem& item);

// For --quiet: ", 2 reversed copies, 1 doubled face" for each finding
// with a count; empty when none has one.
std::string FindingsQuietText(const std::vector<PlacedFinding>& findings);

// For the run's summary: ", 2 with unwelded vertices, 5 unwelded vertex
// groups", finding `name` being found in `objects` objects, `count` in all.
std::string FindingSummaryText(std::string_view name, std::size_t objects, long long count);

// The largest count of the findings; 0 for none.
long long LargestFindingCount(const std::vector<PlacedFinding>& findings);

} // namespace tessarin_host
