/*
 * Turns the duplicate edges that a run selected into places in the mesh file: file vertex numbers,
 * polygons, lines and pairs. An edge passes through three numberings: the host's edge number, its
 * rank among the selected edges, and the file's vertex numbers, which the object's vertex list
 * gives. The pair search works on ranks, and its results are mapped back before they are stored.
 * Polygons are then looked up in one walk for just the edges to be listed. The page view is built
 * from the pairs already placed, so it has to follow them, and the copies of the object's edges
 * come last.
 */
#include "object_findings.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "html_report_view.h"
#include "object_vertices.h"
#include "page_findings.h"
#include "pair_search.h"

namespace tessarin_host {

namespace {

// The smaller vertex goes in the high half, so both directions of an edge give one key: (7, 3) and
// (3, 7) both become 3 << 32 | 7. The casts through 32 bits keep a sign from spreading into the
// other half.
std::uint64_t EdgeKey(int a, int b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32) |
           static_cast<std::uint32_t>(std::max(a, b));
}

// Where a face stands as the SARIF log gives it: a line of a text format;
// 0 for binary data, which numbers its faces, and for glTF.
std::size_t LineOf(const MeshFile& file, std::size_t polygon) {
    const FacePlace place = FacePlaceOf(file, polygon);
    return place.kind == FacePlace::Kind::Line ? static_cast<std::size_t>(place.number) : 0;
}

// The object's edges in the file's vertex numbers: `hostEdges` through
// `vertices`, the file's vertex of each of the object's.
std::vector<std::array<int, 2>> FileEdges(const std::vector<std::array<int, 2>>& hostEdges,
                                          const std::vector<int>& vertices) {
    std::vector<std::array<int, 2>> edges;
    edges.reserve(hostEdges.size());
    for (const std::array<int, 2>& edge : hostEdges) {
        // The checked access throws std::out_of_range when a host vertex number has no entry in
        // `vertices`; a negative number becomes a huge index and throws too.
        edges.push_back({vertices.at(static_cast<std::size_t>(edge[0])),
                         vertices.at(static_cast<std::size_t>(edge[1]))});
    }
    return edges;
}

// The page's view of the object and the pairs it lists, from the pairs
// placed in `findings` and the first `items` items of its own findings.
void AddPageView(const MeshFile& file, const FileObject& object, const std::vector<int>& vertices,
                 const std::vector<std::array<int, 2>>& hostEdges,
                 const std::vector<PlacedFinding>& ownFindings, long long firstVertexNumber,
                 std::size_t items, ObjectFindings& findings) {
    // Reads `findings.pairs`, so the pairs must have been placed before this is called. Both are
    // cut to the same limit, since `pairs` was already filled up to it.
    for (const PairInFile& pair : findings.pairs) {
        HtmlReportPair listed;
        for (std::size_t k = 0; k < 2; ++k) {
            listed.edges[k] = pair.edges[k].edge;
            listed.fileVertices[k] = pair.edges[k].vertices;
            listed.lines[k] = pair.edges[k].place.kind == FacePlace::Kind::Line
                                  ? static_cast<std::size_t>(pair.edges[k].place.number)
                                  : 0;
        }
        listed.largestDifference = pair.largestDifference;
        findings.pagePairs.push_back(listed);
    }
    const std::vector<HtmlReportFinding> drawn =
        PageFindings(file, object, vertices, hostEdges, ownFindings, firstVertexNumber, items);
    const bool findingsDrawn = std::any_of(drawn.begin(), drawn.end(),
                                           [](const HtmlReportFinding& f) { return f.items > 0; });
    // With neither a pair nor a drawn item, `pageView` stays unset, which is how a reader tells
    // that the object has no view.
    if (findings.pagePairs.empty() && !findingsDrawn) {
        return;
    }
    findings.pageView = ChooseViewGeometry(ViewMesh(file.positions, vertices, hostEdges),
                                           findings.pagePairs, drawn, object.name);
}

// The object's edges in the file's vertex numbers, for the outputs that
// take them; made last, once the searches have given their memory back, so
// that the 8.4 MB of a 1M-edge object's are not held beside them.
void AddFileEdges(const std::vector<std::array<int, 2>>& hostEdges,
                  const std::vector<int>& vertices, const FindingsWanted& wanted,
                  ObjectFindings& findings) {
    if (wanted.objectEdges) {
        findings.objectEdges = FileEdges(hostEdges, vertices);
    }
    // Also without duplicates: the weld may mend other findings.
    if (wanted.weldStart) {
        findings.weldStart.edges = FileEdges(hostEdges, vertices);
    }
}

} // namespace

// Sorts the wanted edges by key, then walks the object's corners in polygon order and looks each
// side up among the keys. The walk goes upward, so the first hit of an edge is its lowest polygon:
// one used by polygons 5 and 9 gets 5. An edge that no polygon uses gets the index one past the
// object's last polygon.
std::vector<std::size_t> FirstPolygons(const MeshFile& file, const FileObject& object,
                                       const std::vector<std::array<int, 2>>& edges) {
    // Each key carries its edge's position in `edges`, so the results return to the caller's order
    // after sorting, and an edge given twice keeps two entries.
    std::vector<std::pair<std::uint64_t, std::size_t>> keys;
    keys.reserve(edges.size());
    // Marks the vertices that are the smaller end of a wanted edge, so that most other sides are
    // passed over without a binary search.
    std::vector<char> lowEnd(file.positions.size(), 0);
    for (std::size_t k = 0; k < edges.size(); ++k) {
        keys.emplace_back(EdgeKey(edges[k][0], edges[k][1]), k);
        lowEnd[static_cast<std::size_t>(std::min(edges[k][0], edges[k][1]))] = 1;
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::size_t> first(edges.size(), object.firstPolygon + object.polygonCount);
    // Counts the edges still without a polygon; at 0 the walk ends early, and with no edges it
    // never starts.
    std::size_t left = edges.size();
    // Position in `polygonVertices` of the current polygon's first corner. Polygons differ in
    // size, so it is summed: with sizes 4 and 3 ahead of the object, its corners begin at 7.
    std::size_t corner = 0;
    for (std::size_t k = 0; k < object.firstPolygon; ++k) {
        corner += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    for (std::size_t p = object.firstPolygon; p < object.firstPolygon + object.polygonCount && left;
         ++p) {
        const auto size = static_cast<std::size_t>(file.polygonSizes[p]);
        for (std::size_t k = 0; k < size; ++k) {
            const int a = file.polygonVertices[corner + k];
            // The last corner wraps to the first to close the polygon: in a triangle, k = 2 pairs
            // with corner 0.
            const int b = file.polygonVertices[corner + (k + 1) % size];
            if (a == b || !lowEnd[static_cast<std::size_t>(std::min(a, b))]) {
                continue;
            }
            const std::uint64_t key = EdgeKey(a, b);
            // Position 0 is the smallest that can accompany a key, so the search lands on the
            // first of equal keys and the loop covers the rest.
            auto found = std::lower_bound(keys.begin(), keys.end(), std::pair{key, std::size_t{0}});
            for (; found != keys.end() && found->first == key; ++found) {
                // True just once per entry, since the starting value lies above every p and later
                // polygons are higher. `left` therefore drops once for each entry, however many
                // polygons share the edge.
                if (first[found->second] > p) {
                    first[found->second] = p;
                    --left;
                }
            }
        }
        corner += size;
    }
    return first;
}

FindingsWanted EitherWanted(const FindingsWanted& a, const FindingsWanted& b) {
    FindingsWanted wanted;
    wanted.edgePlaces = std::max(a.edgePlaces, b.edgePlaces);
    // Stays unset when neither side asks, because a limit of 0 differs from none: with 0 the pairs
    // are still searched and counted, though not listed.
    if (a.pairs || b.pairs) {
        wanted.pairs = std::max(a.pairs.value_or(0), b.pairs.value_or(0));
    }
    wanted.duplicateEdges = a.duplicateEdges || b.duplicateEdges;
    wanted.weldStart = a.weldStart || b.weldStart;
    wanted.pageView = a.pageView || b.pageView;
    wanted.objectEdges = a.objectEdges || b.objectEdges;
    return wanted;
}

std::vector<std::array<int, 2>> FileEdgesOf(const MeshFile& file, const FileObject& object,
                                            const std::vector<std::array<int, 2>>& hostEdges) {
    return FileEdges(hostEdges, ObjectVertices(file, object));
}

bool WantsAny(const FindingsWanted& wanted) {
    return wanted.edgePlaces > 0 || wanted.pairs || wanted.duplicateEdges || wanted.weldStart ||
           wanted.pageView || wanted.objectEdges;
}

ObjectFindings FindObjectFindings(const MeshFile& file, const FileObject& object,
                                  const std::vector<std::array<int, 2>>& hostEdges,
                                  const std::vector<int>& duplicateEdges, double threshold,
                                  long long firstVertexNumber, const FindingsWanted& wanted,
                                  const std::vector<PlacedFinding>& ownFindings) {
    ObjectFindings findings;
    const bool found = !duplicateEdges.empty();
    const bool pageFindings = wanted.pageView && AnyItems(ownFindings);
    // Returns before the object's vertex list is built, as no output would use it.
    if (!found && !wanted.objectEdges && !wanted.weldStart && !pageFindings) {
        return findings;
    }
    const std::vector<int> vertices = ObjectVertices(file, object);
    // Without duplicates there are no pairs to search or place, so what remains is the view of the
    // program's own findings and the edge copies.
    if (!found) {
        if (pageFindings) {
            AddPageView(file, object, vertices, hostEdges, ownFindings, firstVertexNumber,
                        wanted.pairs.value_or(0), findings);
        }
        AddFileEdges(hostEdges, vertices, wanted, findings);
        return findings;
    }
    const std::vector<int>& selected = duplicateEdges;
    // The selected edges' ends in the file, in the order of the edges.
    std::vector<std::array<int, 2>> ends;
    ends.reserve(selected.size());
    for (int edge : selected) {
        const std::array<int, 2>& local = hostEdges.at(static_cast<std::size_t>(edge));
        ends.push_back({vertices.at(static_cast<std::size_t>(local[0])),
                        vertices.at(static_cast<std::size_t>(local[1]))});
    }
    // Binary search, so `selected` must be ascending. The edge must be one of them: for another,
    // the result would be the rank of the next higher edge.
    const auto rankOf = [&](int edge) {
        return static_cast<std::size_t>(std::lower_bound(selected.begin(), selected.end(), edge) -
                                        selected.begin());
    };

    // The pairs, among the selected edges only: every edge of a pair is one.
    // Each placed edge's partner is the smallest other edge it pairs with.
    const std::size_t placedFirst = std::min(wanted.edgePlaces, selected.size());
    // -1 stands for no partner found. The list covers just the edges to be placed: a limit of 100
    // with 3 selected edges gives 3 entries.
    std::vector<int> partners(placedFirst, -1);
    const auto partner = [&](std::size_t rank, int other) {
        // Keeps the minimum, so the order in which pairs arrive does not matter: an edge met with
        // 9 and then 6 ends with 6.
        if (rank < placedFirst && (partners[rank] < 0 || other < partners[rank])) {
            partners[rank] = other;
        }
    };
    std::vector<DuplicatePair> pairs;
    if (wanted.pairs || wanted.weldStart || placedFirst > 0) {
        ForEachDuplicatePair(
            EdgeRecordsOf(file.positions, ends), threshold, [&](const DuplicatePair& pair) {
                // The search ran over `ends`, so a pair's edges are ranks. With `selected` holding
                // 3, 8 and 12, the pair (0, 2) means edges 3 and 12.
                const std::size_t a = static_cast<std::size_t>(pair.edges[0]);
                const std::size_t b = static_cast<std::size_t>(pair.edges[1]);
                // Keeps the pairs that arrive first, up to the limit, while the count below takes
                // in the rest: of 5 pairs under a limit of 2, 2 are kept and `pairCount` is 5.
                if (wanted.pairs && pairs.size() < *wanted.pairs) {
                    pairs.push_back({{selected[a], selected[b]}, pair.largestDifference});
                }
                ++findings.pairCount;
                partner(a, selected[b]);
                partner(b, selected[a]);
                if (wanted.weldStart) {
                    // Joins vertex 0 to vertex 0 and vertex 1 to vertex 1, as file vertex numbers,
                    // for every pair regardless of the listing limit.
                    findings.weldStart.pairJoins.push_back(
                        {{{ends[a][0], ends[b][0]}, {ends[a][1], ends[b][1]}}});
                }
            });
    }

    // The places of the edges that are listed: the first duplicate edges,
    // and the edges of the first pairs.
    std::vector<int> placed(selected.begin(),
                            selected.begin() + static_cast<std::ptrdiff_t>(placedFirst));
    for (const DuplicatePair& pair : pairs) {
        placed.insert(placed.end(), pair.edges.begin(), pair.edges.end());
    }
    // An edge can be among the first duplicates and in several pairs. Sorting and dropping repeats
    // looks it up once, and the sorted order is what `placeOf` searches by.
    std::sort(placed.begin(), placed.end());
    placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
    std::vector<std::array<int, 2>> placedEnds;
    for (int edge : placed) {
        placedEnds.push_back(ends[rankOf(edge)]);
    }
    const std::vector<std::size_t> firstPolygons = FirstPolygons(file, object, placedEnds);
    // Valid just for edges in `placed`, whose positions match those of `firstPolygons`.
    const auto placeOf = [&](int edge) {
        return firstPolygons[static_cast<std::size_t>(
            std::lower_bound(placed.begin(), placed.end(), edge) - placed.begin())];
    };

    for (std::size_t k = 0; k < placedFirst; ++k) {
        findings.edgePlaces.push_back(
            {selected[k],
             {ends[k][0] + firstVertexNumber, ends[k][1] + firstVertexNumber},
             LineOf(file, placeOf(selected[k])),
             partners[k]});
    }
    for (const DuplicatePair& pair : pairs) {
        PairInFile placedPair;
        for (std::size_t k = 0; k < 2; ++k) {
            const std::array<int, 2>& end = ends[rankOf(pair.edges[k])];
            placedPair.edges[k] = {pair.edges[k],
                                   {end[0] + firstVertexNumber, end[1] + firstVertexNumber},
                                   FacePlaceOf(file, placeOf(pair.edges[k]))};
        }
        placedPair.largestDifference = pair.largestDifference;
        findings.pairs.push_back(std::move(placedPair));
    }
    if (wanted.duplicateEdges) {
        // Empties `ends` by moving it, so this has to stay below the loops that read it.
        findings.duplicateEdges = std::move(ends);
    }

    if (wanted.pageView) {
        AddPageView(file, object, vertices, hostEdges, ownFindings, firstVertexNumber,
                    wanted.pairs.value_or(0), findings);
    }
    AddFileEdges(hostEdges, vertices, wanted, findings);
    return findings;
}

} // namespace tessarin_host
