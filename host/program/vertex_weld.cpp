/*
 * Welds the vertices of one object by joining the matching ends of its duplicate edges, round
 * after round, until a round joins nothing. Each round turns edge pairs into vertex groups and
 * rewrites the object's corners to the lowest vertex of each group, which can make new duplicates
 * for the next search. Only the corner indices in the file change; positions and polygon sizes
 * stay. Every join lowers the number of groups, so the rounds come to an end.
 */
#include "vertex_weld.h"

#include <algorithm>
#include <numeric>

#include "duplicate_pairs.h"
#include "edge_locations.h"

namespace tessarin_host {

namespace {

// Groups of the object's vertices, by their rank among them (so by their
// order in the file): each group is known by its lowest member.
class VertexGroups {
public:
    explicit VertexGroups(std::size_t count) : m_parent(count) {
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }

    // Follows the parents to the root and shortens the way as it goes: in the chain 3, 2, 1, 0,
    // asking for 3 hangs it under 1. A parent is never higher than its child, so the root is the
    // lowest member.
    std::size_t Lowest(std::size_t vertex) {
        while (m_parent[vertex] != vertex) {
            m_parent[vertex] = m_parent[m_parent[vertex]];
            vertex = m_parent[vertex];
        }
        return vertex;
    }

    // False when the two were in one group already.
    bool Join(std::size_t a, std::size_t b) {
        a = Lowest(a);
        b = Lowest(b);
        if (a == b) {
            return false;
        }
        // Hanging the higher root under the lower one is what keeps the lowest member as the root.
        m_parent[std::max(a, b)] = std::min(a, b);
        return true;
    }

private:
    std::vector<std::size_t> m_parent;
};

// The equal corners need not be neighbours: 4, 7, 4, 9 counts. Small faces are compared pair by
// pair to avoid an allocation; larger ones are sorted in a copy, leaving the face's order alone.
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

} // namespace

// A filled `firstRound` serves as the first round's pairs and saves a search; its vertices must be
// used by the object, as the rank lookup does not check them.
WeldOutcome WeldObject(MeshFile& file, const FileObject& object, double threshold,
                       const std::vector<std::array<std::array<int, 2>, 2>>& firstRound) {
    std::size_t firstCorner = 0;
    for (std::size_t k = 0; k < object.firstPolygon; ++k) {
        firstCorner += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    std::size_t cornerCount = 0;
    for (std::size_t k = object.firstPolygon; k < object.firstPolygon + object.polygonCount; ++k) {
        cornerCount += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    int* corners = file.polygonVertices.data() + firstCorner;
    const std::vector<int> before(corners, corners + cornerCount);

    // The object's vertices, ascending, and each one's rank among them.
    std::vector<int> vertices(before);
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    const int lowestVertex = vertices.empty() ? 0 : vertices.front();
    // A table over the span of vertex numbers: for vertices 10, 12 and 15 it has 6 slots, with
    // ranks 0, 1 and 2 in slots 0, 2 and 5. The other slots mean nothing.
    std::vector<std::size_t> rankOf(
        vertices.empty() ? 0 : static_cast<std::size_t>(vertices.back() - lowestVertex) + 1);
    for (std::size_t rank = 0; rank < vertices.size(); ++rank) {
        rankOf[static_cast<std::size_t>(vertices[rank] - lowestVertex)] = rank;
    }
    auto rankOfVertex = [&](int vertex) {
        return rankOf[static_cast<std::size_t>(vertex - lowestVertex)];
    };

    VertexGroups groups(vertices.size());
    WeldOutcome outcome;
    for (bool searched = firstRound.empty();; searched = true) {
        bool joined = false;
        if (!searched) {
            for (const auto& [ends0, ends1] : firstRound) {
                // Written with |= so that each Join runs; || would skip it after the first
                // success.
                joined |= groups.Join(rankOfVertex(ends0[0]), rankOfVertex(ends0[1]));
                joined |= groups.Join(rankOfVertex(ends1[0]), rankOfVertex(ends1[1]));
            }
        } else {
            // Located anew in each round, because the corners have changed since the last one.
            const std::vector<EdgeLocation> edges = LocateEdges(file, object);
            ForEachDuplicatePair(
                EdgeRecordsOf(file.positions, edges), threshold, [&](const DuplicatePair& pair) {
                    const EdgeLocation& a = edges[static_cast<std::size_t>(pair.edges[0])];
                    const EdgeLocation& b = edges[static_cast<std::size_t>(pair.edges[1])];
                    joined |= groups.Join(rankOfVertex(a.vertices[0]), rankOfVertex(b.vertices[0]));
                    joined |= groups.Join(rankOfVertex(a.vertices[1]), rankOfVertex(b.vertices[1]));
                });
        }
        if (!joined) {
            break;
        }
        ++outcome.rounds;
        for (std::size_t k = 0; k < cornerCount; ++k) {
            // The lowest member is itself one of the object's vertices, so the rank lookup still
            // holds in later rounds.
            corners[k] = vertices[groups.Lowest(rankOfVertex(corners[k]))];
        }
    }

    for (std::size_t rank = 0; rank < vertices.size(); ++rank) {
        // Counts the members that gave way: a group of three vertices adds 2.
        outcome.joinedVertices += groups.Lowest(rank) != rank ? 1 : 0;
    }
    std::size_t corner = 0;
    for (std::size_t k = object.firstPolygon; k < object.firstPolygon + object.polygonCount; ++k) {
        const auto size = static_cast<std::size_t>(file.polygonSizes[k]);
        // Counts only faces that the weld collapsed, such as 4, 7, 9 turned into 4, 4, 9; one with
        // a repeated corner from the start is left out.
        if (HasRepeatedCorner(corners + corner, size) &&
            !HasRepeatedCorner(before.data() + corner, size)) {
            ++outcome.collapsedFaces;
        }
        corner += size;
    }
    return outcome;
}

} // namespace tessarin_host
