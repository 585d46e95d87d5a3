// The duplicate pairs of an object as its report shows them: each edge with
// its vertices and the place of its first face, as the file numbers them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mesh_file.h"
#include "object_pairs.h"

namespace tessarin_host {

struct EdgeInFile {
    int edge = 0;
    // Its vertex 0 and vertex 1, numbered as the file numbers its vertices.
    std::array<long long, 2> vertices{};
    // Of the first face that uses it.
    FacePlace place;
};

struct PairInFile {
    std::array<EdgeInFile, 2> edges;
    double largestDifference = 0;
};

// The pairs found in `file`, each edge placed there: its vertices counted
// from `firstVertexNumber` (1 in OBJ, 0 in the other formats), its first
// face by FacePlaceOf (mesh_file.h).
std::vector<PairInFile> PairsInFile(const ObjectDuplicates& found, const MeshFile& file,
                                    long long firstVertexNumber);

// An edge for the JSON record: {"edge", "vertices": [v0, v1], and "line",
// "face" or "primitive"}; AddPlaceJson adds a place's field to `entry`, and
// PlaceOfJson reads it back (no place for an entry without one).
nlohmann::ordered_json EdgeJson(const EdgeInFile& edge);
void AddPlaceJson(nlohmann::ordered_json& entry, const FacePlace& place);
FacePlace PlaceOfJson(const nlohmann::ordered_json& entry);

// For the JSON record: [{"edges": [{"edge", "vertices": [v0, v1], and
// "line", "face" or "primitive"}, {...}], "largestDifference"}...]
nlohmann::ordered_json PairsJson(const std::vector<PairInFile>& pairs);

// For the text report: a line "Duplicate pairs:" (with "the first N of M"
// when not all are shown), then one indented line per pair of the first
// `shown`:
//     edge 1 (vertices 2, 3; line 12) and edge 10 (vertices 7, 10; line 20): largest difference 0
// `pairCount` counts them all. Empty when there are none.
std::string PairsText(const std::vector<PairInFile>& pairs, std::size_t pairCount,
                      std::size_t shown);

} // namespace tessarin_host
