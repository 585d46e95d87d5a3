#include "vertex_weld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_map>

#include "edge_locations.h"
#include "mended_findings.h"
#include "mesh_findings.h"
#include "object_vertices.h"
#include "pair_search.h"

namespace tessarin_host {

namespace {

// Groups of the object's vertices, by their rank among them (so by their
// order in the file), in 32 bits as the ranks are: each group is known by
// its lowest member. Each group's members stand in a ring, so that a join
// can tell which vertices it moved.
class JoinedVertices {
public:
    explicit JoinedVertices(std::size_t count) : m_parent(count), m_nextMember(count) {
        std::iota(m_parent.begin(), m_parent.end(), 0u);
        std::iota(m_nextMember.begin(), m_nextMember.end(), 0u);
    }

    std::size_t Lowest(std::size_t vertex) {
        while (m_parent[vertex] != vertex) {
            m_parent[vertex] = m_parent[m_parent[vertex]];
            vertex = m_parent[vertex];
        }
        return vertex;
    }

    // False when the two were in one group already. Otherwise appends to
    // `moved` the members of the group whose lowest member changed.
    bool Join(std::size_t a, std::size_t b, std::vector<std::size_t>& moved) {
        a = Lowest(a);
        b = Lowest(b);
        if (a == b) {
            return false;
        }
        const std::size_t low = std::min(a, b);
        const std::size_t high = std::max(a, b);
        std::size_t member = high;
        do {
            moved.push_back(member);
            member = m_nextMember[member];
        } while (member != high);
        m_parent[high] = static_cast<std::uint32_t>(low);
        std::swap(m_nextMember[low], m_nextMember[high]);
        return true;
    }

private:
    std::vector<std::uint32_t> m_parent;
    std::vector<std::uint32_t> m_nextMember;
};

bool HasRepeatedCorner(const int* corners, std::size_t size) {
    if (size <= 8) {
        for (std::size_t a = 0; a < size; ++a) {
            if (std::find(corners + a + 1, corners + size, corners[a]) != corners + size) {
                return true;
            }
        }
        return false;
    }
    std::vector<int> sorted(corners, corners + size);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// An edge between two group members, by their ranks: the lower in the high
// half, as vertex 0 is the end that comes first in the file.
using EdgeKey = std::uint64_t;
constexpr EdgeKey kNoEdge = ~EdgeKey{0};

EdgeKey KeyOf(std::size_t a, std::size_t b) {
    if (a == b) {
        return kNoEdge;
    }
    return (static_cast<EdgeKey>(std::min(a, b)) << 32) | static_cast<EdgeKey>(std::max(a, b));
}

std::size_t End0(EdgeKey key) {
    return static_cast<std::size_t>(key >> 32);
}

std::size_t End1(EdgeKey key) {
    return static_cast<std::size_t>(key & 0xffffffffu);
}

// Two pairs of vertices that a duplicate pair joins: vertex 0 with vertex 0,
// vertex 1 with vertex 1.
void AddJoins(EdgeKey a, EdgeKey b, std::vector<std::array<std::size_t, 2>>& joins) {
    joins.push_back({End0(a), End0(b)});
    joins.push_back({End1(a), End1(b)});
}

// Looking around one edge costs about this many edges of a search of all.
constexpr std::size_t kEdgesAroundAsOneSearched = 16;

// The record of an edge between group members, their positions those of
// the members.
EdgeRecord RecordOfEdge(const std::vector<std::array<double, 3>>& positions,
                        const std::vector<int>& vertices, EdgeKey key, std::int32_t index) {
    EdgeRecord record;
    record.index = index;
    const auto& from = positions[static_cast<std::size_t>(vertices[End0(key)])];
    const auto& to = positions[static_cast<std::size_t>(vertices[End1(key)])];
    std::copy(from.begin(), from.end(), record.pos0);
    std::copy(to.begin(), to.end(), record.pos1);
    return record;
}

// The object's current edges, with the search for those near the edges a
// round made. A round's new pairs each hold an edge that the round made (two
// edges that both stood before and matched were welded into one), so each
// round after the first looks only around those: with one pair a round over
// 16,000 rounds of 32,000 edges, a search of every edge in every round took
// 190 s. The edges are put in a grid of cells three thresholds wide, in six
// coordinates (vertex 0 and vertex 1), each in its own cell; an edge that
// matches another lies in its cell or, in each coordinate, in the
// neighbouring cell on the side of the middle it lies on: 64 cells.
class EdgeGrid {
public:
    EdgeGrid(const std::vector<std::array<double, 3>>& positions, const std::vector<int>& vertices,
             double threshold)
        : m_positions(positions), m_vertices(vertices), m_threshold(threshold),
          m_cellsPerUnit(1 / (3 * threshold)), m_usable(CellsHoldEveryEdge()) {}

    // Whether JoinsAround can be used; otherwise only the edges are kept.
    bool Usable() const { return m_usable; }

    // Counts one more original edge on `key`; true when the key is new.
    bool Add(EdgeKey key) {
        if (key == kNoEdge || ++m_uses[key] > 1) {
            return false;
        }
        if (m_usable && Finite(key)) {
            m_cells[HomeCell(key)].push_back(key);
        }
        return true;
    }

    void Remove(EdgeKey key) {
        if (key == kNoEdge) {
            return;
        }
        auto use = m_uses.find(key);
        if (--use->second > 0) {
            return;
        }
        m_uses.erase(use);
        if (m_usable && Finite(key)) {
            auto cell = m_cells.find(HomeCell(key));
            std::vector<EdgeKey>& keys = cell->second;
            *std::find(keys.begin(), keys.end(), key) = keys.back();
            keys.pop_back();
            if (keys.empty()) {
                m_cells.erase(cell);
            }
        }
    }

    bool Holds(EdgeKey key) const { return m_uses.count(key) > 0; }

    // Adds the joins of every edge that duplicates `key`.
    void JoinsAround(EdgeKey key, std::vector<std::array<std::size_t, 2>>& joins) const {
        if (!Finite(key)) {
            return;
        }
        const EdgeRecord record = RecordOfEdge(m_positions, m_vertices, key, 0);
        const std::array<double, 6> coordinates = CoordinatesOf(key);
        std::int64_t cells[6];
        std::int64_t sides[6];
        for (int axis = 0; axis < 6; ++axis) {
            const double scaled = coordinates[axis] * m_cellsPerUnit;
            const double cell = std::floor(scaled);
            cells[axis] = static_cast<std::int64_t>(cell);
            sides[axis] = scaled - cell < 0.5 ? -1 : 1;
        }
        for (unsigned neighbour = 0; neighbour < 64; ++neighbour) {
            std::int64_t at[6];
            for (int axis = 0; axis < 6; ++axis) {
                at[axis] = cells[axis] + ((neighbour >> axis) & 1u ? sides[axis] : 0);
            }
            auto cell = m_cells.find(CellHash(at));
            if (cell == m_cells.end()) {
                continue;
            }
            for (EdgeKey other : cell->second) {
                if (other != key &&
                    EdgeRecordsMatch(record, RecordOfEdge(m_positions, m_vertices, other, 1),
                                     m_threshold)) {
                    AddJoins(key, other, joins);
                }
            }
        }
    }

private:
    // A threshold far below the coordinates leaves a cell no room for the
    // rounding.
    bool CellsHoldEveryEdge() const {
        if (!(m_threshold > 0) || !std::isfinite(3 * m_threshold) ||
            !std::isfinite(m_cellsPerUnit)) {
            return false;
        }
        for (int vertex : m_vertices) {
            for (double coordinate : m_positions[static_cast<std::size_t>(vertex)]) {
                if (std::isfinite(coordinate) &&
                    !(std::fabs(coordinate * m_cellsPerUnit) <= kLargestScaledCoordinate)) {
                    return false;
                }
            }
        }
        return true;
    }

    // The scaled coordinates stay below this many cells, where their
    // rounding error is below 2^-12 of a cell, far from the sixth of a cell
    // between the reach of a match and the cell's border.
    static constexpr double kLargestScaledCoordinate = 1099511627776.0; // 2^40

    // Vertex 0's coordinates, then vertex 1's.
    std::array<double, 6> CoordinatesOf(EdgeKey key) const {
        const auto& from = m_positions[static_cast<std::size_t>(m_vertices[End0(key)])];
        const auto& to = m_positions[static_cast<std::size_t>(m_vertices[End1(key)])];
        return {from[0], from[1], from[2], to[0], to[1], to[2]};
    }

    // An edge with a NaN or infinite coordinate matches nothing.
    bool Finite(EdgeKey key) const {
        const std::array<double, 6> coordinates = CoordinatesOf(key);
        return std::all_of(coordinates.begin(), coordinates.end(),
                           [](double coordinate) { return std::isfinite(coordinate); });
    }

    static std::uint64_t CellHash(const std::int64_t (&cell)[6]) {
        constexpr std::uint64_t kFactors[6] = {
            0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
            0xd6e8feb86659fd93ull, 0xff51afd7ed558ccdull, 0xc4ceb9fe1a85ec53ull,
        };
        std::uint64_t hash = 0;
        for (int axis = 0; axis < 6; ++axis) {
            hash += static_cast<std::uint64_t>(cell[axis]) * kFactors[axis];
        }
        return hash ^ (hash >> 29);
    }

    std::uint64_t HomeCell(EdgeKey key) const {
        const std::array<double, 6> coordinates = CoordinatesOf(key);
        std::int64_t cell[6];
        for (int axis = 0; axis < 6; ++axis) {
            cell[axis] = static_cast<std::int64_t>(std::floor(coordinates[axis] * m_cellsPerUnit));
        }
        return CellHash(cell);
    }

    const std::vector<std::array<double, 3>>& m_positions;
    const std::vector<int>& m_vertices;
    double m_threshold;
    double m_cellsPerUnit;
    bool m_usable;
    // How many of the object's original edges each current edge stands for.
    std::unordered_map<EdgeKey, std::size_t> m_uses;
    // A hash that two cells share only merges their candidates.
    std::unordered_map<std::uint64_t, std::vector<EdgeKey>> m_cells;
};

} // namespace

WeldOutcome WeldObject(MeshFile& file, const FileObject& object, double threshold,
                       const WeldChoices& choices, const WeldStart* start,
                       const MeshFindings* found) {
    std::size_t firstCorner = 0;
    for (std::size_t k = 0; k < object.firstPolygon; ++k) {
        firstCorner += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    std::size_t cornerCount = 0;
    for (std::size_t k = object.firstPolygon; k < object.firstPolygon + object.polygonCount; ++k) {
        cornerCount += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    int* corners = file.polygonVertices.data() + firstCorner;

    // The object's vertices, ascending, and each one's rank among them: in
    // 32 bits, as the vertices are ints.
    const std::vector<int> vertices = ObjectVertices(file, object);
    const int lowestVertex = vertices.empty() ? 0 : vertices.front();
    std::vector<std::uint32_t> rankOf(
        vertices.empty() ? 0 : static_cast<std::size_t>(vertices.back() - lowestVertex) + 1);
    for (std::size_t rank = 0; rank < vertices.size(); ++rank) {
        rankOf[static_cast<std::size_t>(vertices[rank] - lowestVertex)] =
            static_cast<std::uint32_t>(rank);
    }
    auto rankOfVertex = [&](int vertex) -> std::size_t {
        return rankOf[static_cast<std::size_t>(vertex - lowestVertex)];
    };

    // The object's edges, by their two vertices in the file.
    std::vector<std::array<int, 2>> locatedEdges;
    if (!start) {
        for (const EdgeLocation& at : LocateEdges(file, object)) {
            locatedEdges.push_back(at.vertices);
        }
    }
    const std::vector<std::array<int, 2>>& located = start ? start->edges : locatedEdges;
    const bool mendsUnwelded = (choices.mends & kUnweldedVertices) != 0;
    // The edges as the rounds move them, for the searches of pairs: a weld
    // that mends unwelded vertices looks for those alone, since every
    // duplicate pair joins vertices of its groups.
    std::vector<EdgeKey> keyOf(mendsUnwelded ? 0 : located.size());
    for (std::size_t e = 0; e < keyOf.size(); ++e) {
        keyOf[e] = KeyOf(rankOfVertex(located[e][0]), rankOfVertex(located[e][1]));
    }
    const FindingsMesh objectFaces{
        file.positions,
        std::span<const int>(file.polygonSizes).subspan(object.firstPolygon, object.polygonCount),
        std::span<const int>(corners, cornerCount),
        {}};
    // The vertices that the findings mended join, by rank.
    std::vector<std::array<int, 2>> vertexJoins;
    auto joinVertices = [&](std::vector<std::array<std::size_t, 2>>& joins) {
        for (const auto& [a, b] : vertexJoins) {
            joins.push_back({rankOfVertex(a), rankOfVertex(b)});
        }
        vertexJoins.clear();
    };
    // With unwelded vertices mended, the groups of unwelded vertices of the
    // faces as they are at the end: as looked for before any round, or none
    // once a round has joined them all.
    VertexGroupLookup lookup;
    // The first round joins what the check's pairs and findings join, or
    // searches every edge, and every finding mended, as the check does.
    std::vector<std::array<std::size_t, 2>> joins;
    if (start) {
        for (const auto& [ends0, ends1] : start->pairJoins) {
            joins.push_back({rankOfVertex(ends0[0]), rankOfVertex(ends0[1])});
            joins.push_back({rankOfVertex(ends1[0]), rankOfVertex(ends1[1])});
        }
    }
    if (start && found) {
        AddFindingJoins(*found, choices.mends, start->edges, vertexJoins);
    } else {
        if (mendsUnwelded) {
            AddUnweldedJoins(objectFaces, threshold, vertexJoins, lookup);
        }
        if (choices.mends & kZeroLengthEdges) {
            for (const std::array<int, 2>& edge : located) {
                if (PositionsMatch(file.positions[static_cast<std::size_t>(edge[0])],
                                   file.positions[static_cast<std::size_t>(edge[1])], threshold)) {
                    vertexJoins.push_back(edge);
                }
            }
        }
    }
    joinVertices(joins);
    if (!start) {
        std::vector<EdgeRecord> records;
        records.reserve(keyOf.size());
        for (std::size_t e = 0; e < keyOf.size(); ++e) {
            records.push_back(
                RecordOfEdge(file.positions, vertices, keyOf[e], static_cast<std::int32_t>(e)));
        }
        ForEachDuplicatePair(records, threshold, [&](const DuplicatePair& pair) {
            AddJoins(keyOf[static_cast<std::size_t>(pair.edges[0])],
                     keyOf[static_cast<std::size_t>(pair.edges[1])], joins);
        });
    }

    // Each vertex's original edges, by rank, for the searches of pairs.
    std::vector<std::size_t> edgesStart;
    std::vector<std::size_t> edgesOfVertex;
    if (!mendsUnwelded) {
        edgesStart.assign(vertices.size() + 1, 0);
        for (EdgeKey key : keyOf) {
            ++edgesStart[End0(key) + 1];
            ++edgesStart[End1(key) + 1];
        }
        std::partial_sum(edgesStart.begin(), edgesStart.end(), edgesStart.begin());
        edgesOfVertex.resize(2 * keyOf.size());
        std::vector<std::size_t> filled(edgesStart.begin(), edgesStart.end() - 1);
        for (std::size_t e = 0; e < keyOf.size(); ++e) {
            edgesOfVertex[filled[End0(keyOf[e])]++] = e;
            edgesOfVertex[filled[End1(keyOf[e])]++] = e;
        }
    }

    JoinedVertices groups(vertices.size());
    WeldOutcome outcome;
    // Built at the first round that made few edges, and kept up since.
    std::optional<EdgeGrid> grid;
    bool gridUsable = true;
    std::vector<std::size_t> moved;
    std::vector<int> seenInRound(mendsUnwelded ? 0 : located.size(), 0);
    std::vector<EdgeKey> madeEdges;
    while (true) {
        moved.clear();
        bool joined = false;
        for (const auto& [a, b] : joins) {
            joined |= groups.Join(a, b, moved);
        }
        if (!joined) {
            break;
        }
        ++outcome.rounds;
        if (choices.stopped && choices.stopped()) {
            // The corners change only once the weld is done.
            outcome.stopped = true;
            return outcome;
        }
        joins.clear();
        if (mendsUnwelded) {
            // The round joined every group of unwelded vertices of the faces
            // as read, whole, so each group it made holds every vertex that
            // matches one of its members; the welded faces use one vertex of
            // each, and no two of those match. So none is unwelded, and
            // looking again (half of the weld of 1M edges) would find
            // nothing: the weld is done.
            lookup = VertexGroupLookup();
            break;
        }
        // The original edges at the vertices that moved take their new ends.
        madeEdges.clear();
        for (std::size_t vertex : moved) {
            for (std::size_t k = edgesStart[vertex]; k < edgesStart[vertex + 1]; ++k) {
                const std::size_t e = edgesOfVertex[k];
                if (seenInRound[e] == outcome.rounds) {
                    continue;
                }
                seenInRound[e] = outcome.rounds;
                const EdgeKey key = KeyOf(groups.Lowest(rankOfVertex(located[e][0])),
                                          groups.Lowest(rankOfVertex(located[e][1])));
                if (key == keyOf[e]) {
                    continue;
                }
                if (grid) {
                    grid->Remove(keyOf[e]);
                    if (grid->Add(key)) {
                        madeEdges.push_back(key);
                    }
                } else if (key != kNoEdge) {
                    madeEdges.push_back(key);
                }
                keyOf[e] = key;
            }
        }
        // Looking around an edge takes 64 cells, some 16 times what one
        // edge costs in a search of them all; the grid of a million edges
        // took 2.5 s to build, more than the second round of a seam mesh
        // whose first round moved a tenth of its edges.
        const bool fewMade = madeEdges.size() * kEdgesAroundAsOneSearched <= keyOf.size();
        if (fewMade && !grid && gridUsable) {
            grid.emplace(file.positions, vertices, threshold);
            gridUsable = grid->Usable();
            if (gridUsable) {
                for (EdgeKey key : keyOf) {
                    grid->Add(key);
                }
            } else {
                grid.reset();
            }
        }
        if (fewMade && grid) {
            for (EdgeKey key : madeEdges) {
                if (grid->Holds(key)) {
                    grid->JoinsAround(key, joins);
                }
            }
        } else {
            std::vector<EdgeKey> keys(keyOf);
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            if (!keys.empty() && keys.back() == kNoEdge) {
                keys.pop_back();
            }
            std::vector<EdgeRecord> records;
            records.reserve(keys.size());
            for (std::size_t k = 0; k < keys.size(); ++k) {
                records.push_back(
                    RecordOfEdge(file.positions, vertices, keys[k], static_cast<std::int32_t>(k)));
            }
            ForEachDuplicatePair(records, threshold, [&](const DuplicatePair& pair) {
                AddJoins(keys[static_cast<std::size_t>(pair.edges[0])],
                         keys[static_cast<std::size_t>(pair.edges[1])], joins);
            });
        }
        if (choices.mends & kZeroLengthEdges) {
            // Only an edge that the round made can have lost its length.
            for (EdgeKey key : madeEdges) {
                if (PositionsMatch(file.positions[static_cast<std::size_t>(vertices[End0(key)])],
                                   file.positions[static_cast<std::size_t>(vertices[End1(key)])],
                                   threshold)) {
                    joins.push_back({End0(key), End1(key)});
                }
            }
        }
    }

    std::size_t corner = 0;
    for (std::size_t k = object.firstPolygon; k < object.firstPolygon + object.polygonCount; ++k) {
        int* face = corners + corner;
        const auto size = static_cast<std::size_t>(file.polygonSizes[k]);
        // The face as it was is looked at before its first corner changes,
        // which spares a copy of the object's corners.
        bool changed = false;
        bool repeatedBefore = false;
        for (std::size_t c = 0; c < size; ++c) {
            const int welded = vertices[groups.Lowest(rankOfVertex(face[c]))];
            if (welded == face[c]) {
                continue;
            }
            if (!changed) {
                changed = true;
                repeatedBefore = HasRepeatedCorner(face, size);
            }
            if (choices.changedCorners) {
                choices.changedCorners->Add(firstCorner + corner + c, face[c]);
            }
            face[c] = welded;
        }
        if (changed && !repeatedBefore && HasRepeatedCorner(face, size)) {
            ++outcome.collapsedFaces;
        }
        corner += size;
    }
    for (std::size_t rank = 0; rank < vertices.size(); ++rank) {
        outcome.joinedVertices += groups.Lowest(rank) != rank ? 1 : 0;
    }
    if (choices.mends & kDoubledFaces) {
        // Welding moves corners, so the faces doubled are looked for again,
        // unless nothing moved and the check found them.
        const std::vector<std::array<std::size_t, 2>> doubled =
            outcome.rounds == 0 && found
                ? found->doubledFaces
                : FindDoubledFacesOf(objectFaces, threshold, mendsUnwelded ? &lookup : nullptr);
        if (choices.dropDoubledFaces) {
            outcome.droppedFaces = FacesToDrop(doubled, object.firstPolygon);
        } else {
            outcome.doubledFacesLeft = doubled.size();
        }
    }
    return outcome;
}

} // namespace tessarin_host
