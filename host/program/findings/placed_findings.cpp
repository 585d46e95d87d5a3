/*
 * Runs the chosen mesh checks on one object and places what they find in the file, then carries
 * the result into JSON, back out of it, and into report text. FindPlacedFindings cuts the object's
 * faces out of the file, has FindMeshFindings search them, and looks up first faces just for the
 * edges that its items name. The JSON and text functions work from the PlacedFinding list alone,
 * where `count` is the full number and `items` may hold fewer. FindingsJson and FindingsOfJson
 * share one layout and must change together.
 */
#include "placed_findings.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "mesh_findings.h"
#include "object_findings.h"

namespace tessarin_host {

namespace {

using Json = nlohmann::ordered_json;

// The wording for one kind of finding. The views point to string literals, so they stay valid
// after WordsOf returns. FindingsText uses the heading, `one`, `many` and `places`; the shorter
// texts use the quiet forms.
struct FindingWords {
    std::string_view heading;  // "Reversed copies"
    std::string_view one;      // "pair"
    std::string_view many;     // "pairs"
    std::string_view quietOne; // "reversed copy"
    std::string_view quietMany;
    std::string_view places; // "edges"
};

FindingWords WordsOf(std::string_view name) {
    if (name == "reversed-copies") {
        return {"Reversed copies", "pair", "pairs", "reversed copy", "reversed copies", "edges"};
    }
    if (name == "doubled-faces") {
        return {"Doubled faces",      "pair", "pairs", "doubled face pair",
                "doubled face pairs", "faces"};
    }
    if (name == "unwelded-vertices") {
        return {"Unwelded vertices",      "group",   "groups", "unwelded vertex group",
                "unwelded vertex groups", "vertices"};
    }
    // Reached by every name not tested above, so a further kind of finding needs its own case
    // before this line.
    return {"Zero-length edges", "edge", "edges", "zero-length edge", "zero-length edges", "edges"};
}

std::string Counted(long long count, std::string_view one, std::string_view many) {
    // Zero takes the plural, as in "0 pairs".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

// Joins the item's numbers with spaces, so a pair of edges 4 and 9 gives "4 9". Items built by
// FindPlacedFindings fill just one of the three lists, so numbers of different kinds do not mix
// there.
std::string FindingItemText(const FindingItem& item) {
    std::string text;
    const auto add = [&](long long number) {
        text += text.empty() ? "" : " ";
        text += std::to_string(number);
    };
    for (const EdgeInFile& edge : item.edges) {
        add(edge.edge);
    }
    for (const FaceInFile& face : item.faces) {
        add(static_cast<long long>(face.face));
    }
    for (long long vertex : item.vertices) {
        add(vertex);
    }
    return text;
}

std::vector<PlacedFinding> FindPlacedFindings(const MeshFile& file, const FileObject& object,
                                              const std::vector<std::array<int, 2>>& fileEdges,
                                              double threshold, long long firstVertexNumber,
                                              unsigned checks, std::size_t items,
                                              MeshFindings* kept) {
    std::vector<PlacedFinding> placed;
    // With no mesh check chosen nothing is searched, and `kept` is left as it was.
    if (!(checks & kAllMeshFindings)) {
        return placed;
    }
    // Corners have no offset per object, so the start is the sum of the polygon sizes before it:
    // with sizes 4, 4, 3 and an object that begins at polygon 2, its corners start at 8.
    std::size_t firstCorner = 0;
    for (std::size_t k = 0; k < object.firstPolygon; ++k) {
        firstCorner += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    std::size_t corners = 0;
    for (std::size_t k = 0; k < object.polygonCount; ++k) {
        corners += static_cast<std::size_t>(file.polygonSizes[object.firstPolygon + k]);
    }
    FindingsMesh mesh;
    mesh.positions = file.positions;
    // The spans view the file's arrays, cut to the object. The face numbers that come back
    // therefore count from the object's first polygon, while the vertex numbers are still
    // positions in the whole file.
    mesh.polygonSizes =
        std::span<const int>(file.polygonSizes).subspan(object.firstPolygon, object.polygonCount);
    mesh.polygonVertices = std::span<const int>(file.polygonVertices).subspan(firstCorner, corners);
    mesh.edges = fileEdges;
    MeshFindings meshFound = FindMeshFindings(mesh, threshold, checks);
    const MeshFindings& found = meshFound;

    // The edges that the items name, placed by one walk over the faces.
    std::vector<int> listedEdges;
    // These limits must equal those of the item loops below, because `edgeInFile` can place only
    // edges that are collected here.
    for (std::size_t k = 0; k < std::min(items, found.reversedCopies.size()); ++k) {
        listedEdges.insert(listedEdges.end(), found.reversedCopies[k].begin(),
                           found.reversedCopies[k].end());
    }
    listedEdges.insert(listedEdges.end(), found.zeroLengthEdges.begin(),
                       found.zeroLengthEdges.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                           items, found.zeroLengthEdges.size())));
    // Sorted for the binary search in `edgeInFile`, and each edge kept once so that it is looked
    // up once: 7, 3, 7 becomes 3, 7.
    std::sort(listedEdges.begin(), listedEdges.end());
    listedEdges.erase(std::unique(listedEdges.begin(), listedEdges.end()), listedEdges.end());
    std::vector<std::array<int, 2>> listedEnds;
    listedEnds.reserve(listedEdges.size());
    for (int edge : listedEdges) {
        listedEnds.push_back(fileEdges[static_cast<std::size_t>(edge)]);
    }
    // Has its entries in the order of `listedEdges`, so a position in one is a position in the
    // other.
    const std::vector<std::size_t> firstPolygons = FirstPolygons(file, object, listedEnds);
    // Two numberings meet here: the edge number indexes `fileEdges`, its position among the listed
    // edges indexes `firstPolygons`. With 3 and 7 listed, edge 7 reads `firstPolygons[1]`.
    const auto edgeInFile = [&](int edge) {
        const std::size_t at = static_cast<std::size_t>(
            std::lower_bound(listedEdges.begin(), listedEdges.end(), edge) - listedEdges.begin());
        const std::array<int, 2>& ends = fileEdges[static_cast<std::size_t>(edge)];
        return EdgeInFile{edge,
                          {ends[0] + firstVertexNumber, ends[1] + firstVertexNumber},
                          FacePlaceOf(file, firstPolygons[at])};
    };
    // Goes from a face of the object, counted from 0, to a face of the file, counted from 1. With
    // `firstPolygon` 10, face 2 is polygon 12 and gets the number 13; FacePlaceOf takes the 12.
    const auto faceInFile = [&](std::size_t face) {
        const std::size_t polygon = object.firstPolygon + face;
        return FaceInFile{polygon + 1, FacePlaceOf(file, polygon)};
    };

    // The table sets the order of the records. A chosen check that found nothing still gets a
    // record, with count 0, which keeps it apart from a check that was not run.
    for (const MeshFindingName& finding : kMeshFindingNames) {
        if (!(checks & finding.bit)) {
            continue;
        }
        PlacedFinding record;
        record.name = std::string(finding.name);
        switch (finding.bit) {
        case kReversedCopies:
            // The count is taken from the whole result, before the item limit applies; the same
            // holds for the other kinds.
            record.count = static_cast<long long>(found.reversedCopies.size());
            for (std::size_t k = 0; k < std::min(items, found.reversedCopies.size()); ++k) {
                // The braces fill edges, faces and vertices by position, so they depend on the
                // order of the members in FindingItem.
                record.items.push_back({{edgeInFile(found.reversedCopies[k][0]),
                                         edgeInFile(found.reversedCopies[k][1])},
                                        {},
                                        {}});
            }
            break;
        case kDoubledFaces:
            record.count = static_cast<long long>(found.doubledFaces.size());
            for (std::size_t k = 0; k < std::min(items, found.doubledFaces.size()); ++k) {
                record.items.push_back(
                    {{},
                     {faceInFile(found.doubledFaces[k][0]), faceInFile(found.doubledFaces[k][1])},
                     {}});
            }
            break;
        case kUnweldedVertices: {
            const VertexGroups& groups = found.unweldedVertices;
            record.count = static_cast<long long>(groups.Count());
            for (std::size_t g = 0; g < std::min(items, groups.Count()); ++g) {
                FindingItem item;
                // One flat array holds the members of all groups, each group ending where the next
                // begins. The limit counts groups, not vertices, so a group that is listed is
                // listed whole.
                for (std::uint32_t m = groups.groupStart[g]; m < groups.groupStart[g + 1]; ++m) {
                    item.vertices.push_back(groups.members[m] + firstVertexNumber);
                }
                record.items.push_back(std::move(item));
            }
            break;
        }
        case kZeroLengthEdges:
            record.count = static_cast<long long>(found.zeroLengthEdges.size());
            for (std::size_t k = 0; k < std::min(items, found.zeroLengthEdges.size()); ++k) {
                record.items.push_back({{edgeInFile(found.zeroLengthEdges[k])}, {}, {}});
            }
            break;
        default:
            break;
        }
        placed.push_back(std::move(record));
    }
    // Moved out only after the loop, because `found` refers to the same object. The caller gets
    // the full result in the search's own numbering, without the item limit.
    if (kept) {
        *kept = std::move(meshFound);
    }
    return placed;
}

unsigned MeshChecksOfList(std::string_view list) {
    unsigned checks = 0;
    // Handles one name per round and returns after the one with no comma behind it. An empty name
    // is unknown like any other, so an empty list, a doubled comma or a comma at the end throws.
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        // A known name without a bit: "duplicate-edges" alone gives 0, and
        // "duplicate-edges,doubled-faces" gives just the bit of the doubled faces.
        bool known = name == "duplicate-edges";
        for (const MeshFindingName& finding : kMeshFindingNames) {
            if (name == finding.name) {
                checks |= finding.bit;
                known = true;
            }
        }
        if (!known) {
            throw std::invalid_argument(
                "unknown check \"" + std::string(name) +
                "\" (known: duplicate-edges, reversed-copies, doubled-faces, unwelded-vertices, "
                "zero-length-edges)");
        }
        if (comma == std::string_view::npos) {
            return checks;
        }
        list.remove_prefix(comma + 1);
    }
}

std::string MeshChecksList(unsigned checks) {
    // Named in every list, as no bit stands for it. With `checks` 0 it is the whole text, and
    // MeshChecksOfList reads the text back to the bits written here.
    std::string list = "duplicate-edges";
    for (const MeshFindingName& finding : kMeshFindingNames) {
        if (checks & finding.bit) {
            list += "," + std::string(finding.name);
        }
    }
    return list;
}

nlohmann::ordered_json FindingsJson(const std::vector<PlacedFinding>& findings, std::size_t items) {
    Json json = Json::object();
    for (const PlacedFinding& finding : findings) {
        Json listed = Json::array();
        for (std::size_t k = 0; k < std::min(items, finding.items.size()); ++k) {
            const FindingItem& item = finding.items[k];
            // A zero-length edge is the entry itself, with no "edges" array around it. Its
            // "vertices" are then the two ends of the edge, and the "edge" key is what tells the
            // reader so.
            if (finding.name == "zero-length-edges" && item.edges.size() == 1) {
                listed.push_back(EdgeJson(item.edges[0]));
                continue;
            }
            Json entry = Json::object();
            // Lists that are empty get no key, and FindingsOfJson takes a missing key as an empty
            // list.
            if (!item.edges.empty()) {
                entry["edges"] = Json::array();
                for (const EdgeInFile& edge : item.edges) {
                    entry["edges"].push_back(EdgeJson(edge));
                }
            }
            if (!item.faces.empty()) {
                entry["faces"] = Json::array();
                for (const FaceInFile& face : item.faces) {
                    // A place of the kind Face goes under this same "face" key; a line or a
                    // primitive adds a second key beside it.
                    Json placed = {{"face", face.face}};
                    AddPlaceJson(placed, face.place);
                    entry["faces"].push_back(std::move(placed));
                }
            }
            if (!item.vertices.empty()) {
                entry["vertices"] = item.vertices;
            }
            listed.push_back(std::move(entry));
        }
        // The count stays the full number even where `items` cuts the list, so a reader can tell
        // that more were found.
        json[finding.name] = {{"count", finding.count}, {"items", std::move(listed)}};
    }
    return json;
}

std::vector<PlacedFinding> FindingsOfJson(const nlohmann::ordered_json& json) {
    std::vector<PlacedFinding> findings;
    // A missing key or a value of the wrong type throws from the JSON library, so a damaged record
    // gives no partial result.
    const auto edgeOf = [](const Json& entry) {
        return EdgeInFile{entry.at("edge").get<int>(),
                          entry.at("vertices").get<std::array<long long, 2>>(), PlaceOfJson(entry)};
    };
    for (const auto& [name, value] : json.items()) {
        PlacedFinding finding;
        finding.name = name;
        finding.count = value.at("count").get<long long>();
        for (const Json& entry : value.at("items")) {
            FindingItem item;
            if (entry.contains("edge")) {
                item.edges.push_back(edgeOf(entry));
            }
            if (entry.contains("edges")) {
                for (const Json& edge : entry.at("edges")) {
                    item.edges.push_back(edgeOf(edge));
                }
            }
            if (entry.contains("faces")) {
                for (const Json& face : entry.at("faces")) {
                    item.faces.push_back({face.at("face").get<std::uint64_t>(), PlaceOfJson(face)});
                }
            }
            // Beside an "edge" key the vertices are that edge's ends, which `edgeOf` has already
            // read; taken here as well, they would turn the edge into a vertex group.
            if (entry.contains("vertices") && !entry.contains("edge")) {
                item.vertices = entry.at("vertices").get<std::vector<long long>>();
            }
            finding.items.push_back(std::move(item));
        }
        findings.push_back(std::move(finding));
    }
    return findings;
}

std::string FindingsText(const std::vector<PlacedFinding>& findings) {
    std::string text;
    for (const PlacedFinding& finding : findings) {
        if (finding.count == 0) {
            continue;
        }
        const FindingWords words = WordsOf(finding.name);
        text += std::string(words.heading) + ": " + Counted(finding.count, words.one, words.many) +
                ", " + std::string(words.places) + " ";
        // Limited both by what is printed at most and by what the finding holds. The remainder is
        // reckoned from the full count: 12 found and 5 shown ends in " ... and 7 more".
        const std::size_t shown = std::min(finding.items.size(), kFindingItemsShown);
        for (std::size_t k = 0; k < shown; ++k) {
            text += (k ? ", " : "") + FindingItemText(finding.items[k]);
        }
        if (static_cast<long long>(shown) < finding.count) {
            text += " ... and " + std::to_string(finding.count - static_cast<long long>(shown)) +
                    " more";
        }
        text += '\n';
    }
    return text;
}

std::string FindingsQuietText(const std::vector<PlacedFinding>& findings) {
    std::string text;
    for (const PlacedFinding& finding : findings) {
        if (finding.count > 0) {
            const FindingWords words = WordsOf(finding.name);
            // Each part brings its own leading comma, so the text can follow another directly, and
            // it is empty when nothing was found.
            text += ", " + Counted(finding.count, words.quietOne, words.quietMany);
        }
    }
    return text;
}

std::string FindingSummaryText(std::string_view name, std::size_t objects, long long count) {
    const FindingWords words = WordsOf(name);
    std::string found(words.heading);
    // The heading now stands inside a sentence. The cast keeps a negative char from std::tolower,
    // which is undefined for it. For "reversed-copies", 2 objects and a count of 5 the text is ",
    // 2 with reversed copies, 5 reversed copies".
    found[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(found[0])));
    return ", " + std::to_string(objects) + " with " + found + ", " +
           Counted(count, words.quietOne, words.quietMany);
}

long long LargestFindingCount(const std::vector<PlacedFinding>& findings) {
    // Starting from 0 gives an empty list the same answer as findings that all count 0.
    long long largest = 0;
    for (const PlacedFinding& finding : findings) {
        largest = std::max(largest, finding.count);
    }
    return largest;
}

} // namespace tessarin_host
