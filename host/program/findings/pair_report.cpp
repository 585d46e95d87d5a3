/*
 * Places the pairs of an edge search in the file and writes them as JSON or text. PairsInFile
 * comes first: it shifts the vertex numbers to the file's base and looks up the place of each
 * edge's first face. PairsJson and PairsText then work from its result, without the mesh.
 * PlaceOfJson is the reading side of AddPlaceJson, so the two have to agree on the keys.
 */
#include "pair_report.h"

#include <algorithm>
#include <string>

#include "number_text.h"

namespace tessarin_host {

namespace {

std::string PlaceText(const FacePlace& place) {
    // An edge without a place ends after its vertices, with no separator left over.
    return place.kind == FacePlace::Kind::None ? "" : "; " + FacePlaceText(place);
}

std::string EdgeText(const EdgeInFile& edge) {
    return "edge " + std::to_string(edge.edge) + " (vertices " + std::to_string(edge.vertices[0]) +
           ", " + std::to_string(edge.vertices[1]) + PlaceText(edge.place) + ")";
}

} // namespace

std::vector<PairInFile> PairsInFile(const ObjectDuplicates& found, const MeshFile& file,
                                    long long firstVertexNumber) {
    std::vector<PairInFile> pairs;
    pairs.reserve(found.pairs.size());
    for (const DuplicatePair& pair : found.pairs) {
        PairInFile placed;
        for (std::size_t k = 0; k < 2; ++k) {
            // The pair's edge numbers index `found.edges`, so both must come from the same search.
            // Only the vertices are shifted: with `firstVertexNumber` 1, vertices 1 and 2 become 2
            // and 3, while the edge keeps its number.
            const EdgeLocation& location = found.edges[static_cast<std::size_t>(pair.edges[k])];
            placed.edges[k] = {pair.edges[k],
                               {location.vertices[0] + firstVertexNumber,
                                location.vertices[1] + firstVertexNumber},
                               FacePlaceOf(file, location.firstPolygon)};
        }
        placed.largestDifference = pair.largestDifference;
        pairs.push_back(std::move(placed));
    }
    return pairs;
}

nlohmann::ordered_json EdgeJson(const EdgeInFile& edge) {
    nlohmann::ordered_json entry = {{"edge", edge.edge}, {"vertices", edge.vertices}};
    AddPlaceJson(entry, edge.place);
    return entry;
}

void AddPlaceJson(nlohmann::ordered_json& entry, const FacePlace& place) {
    // Writes at most one field, whose key carries the kind. A primitive stores its pointer, the
    // other places their number, and None leaves the entry as it is, which PlaceOfJson reads back
    // as a default place.
    switch (place.kind) {
    case FacePlace::Kind::Line:
        entry["line"] = place.number;
        break;
    case FacePlace::Kind::Face:
        entry["face"] = place.number;
        break;
    case FacePlace::Kind::Primitive:
        entry["primitive"] = place.pointer;
        break;
    case FacePlace::Kind::None:
        break;
    }
}

FacePlace PlaceOfJson(const nlohmann::ordered_json& entry) {
    // The order of the tests matters: the face entries of FindingsJson have a "face" number
    // besides a "line" or "primitive" place, so "face" may be taken as the place only when neither
    // of the others is there.
    if (entry.contains("line")) {
        return {FacePlace::Kind::Line, entry.at("line").get<std::uint64_t>(), ""};
    }
    if (entry.contains("primitive")) {
        return {FacePlace::Kind::Primitive, 0, entry.at("primitive").get<std::string>()};
    }
    if (entry.contains("face")) {
        return {FacePlace::Kind::Face, entry.at("face").get<std::uint64_t>(), ""};
    }
    return {};
}

nlohmann::ordered_json PairsJson(const std::vector<PairInFile>& pairs) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PairInFile& pair : pairs) {
        nlohmann::ordered_json edges = nlohmann::ordered_json::array();
        for (const EdgeInFile& edge : pair.edges) {
            edges.push_back(EdgeJson(edge));
        }
        list.push_back(
            {{"edges", std::move(edges)}, {"largestDifference", pair.largestDifference}});
    }
    return list;
}

std::string PairsText(const std::vector<PairInFile>& pairs, std::size_t pairCount,
                      std::size_t shown) {
    if (pairCount == 0) {
        return "";
    }
    // `shown` is cut to the pairs that were kept, which may be fewer than `pairCount`. With 10
    // pairs, 3 of them kept and `shown` 5, the heading reads "Duplicate pairs, the first 3 of
    // 10:"; with `shown` 0 it is "Duplicate pairs: 10" and no list follows.
    shown = std::min(shown, pairs.size());
    std::string text = "Duplicate pairs";
    if (shown < pairCount) {
        text += shown == 0
                    ? ": " + std::to_string(pairCount)
                    : ", the first " + std::to_string(shown) + " of " + std::to_string(pairCount);
    }
    text += shown == 0 ? "\n" : ":\n";
    for (std::size_t k = 0; k < shown; ++k) {
        text += "    " + EdgeText(pairs[k].edges[0]) + " and " + EdgeText(pairs[k].edges[1]) +
                ": largest difference " + ShortestText(pairs[k].largestDifference) + "\n";
    }
    return text;
}

} // namespace tessarin_host
