#include <algorithm>
#include <climits>

#include "mesh_findings.h"
#include "vertex_lists.h"

namespace tessarin_host {

namespace {

// An edge that may be a reversed copy of the edges from one vertex a: it
// ends at a or at a vertex that a matches, and starts at `from`.
struct Candidate {
    int edge;
    int end;
    bool startMatchesA;
    std::array<double, 3> from;
};

} // namespace

std::vector<std::array<int, 2>> FindReversedCopies(const FindingsMesh& mesh, double threshold,
                                                   const VertexGroupLookup& lookup) {
    std::vector<std::array<int, 2>> found;
    if (!(threshold > 0.0)) {
        return found;
    }
    // The edges with a loose end, and the span of their ends.
    std::vector<int> loose;
    int lowest = INT_MAX;
    int highest = INT_MIN;
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        const auto [from, to] = mesh.edges[edge];
        if (lookup.InAGroup(from) || lookup.InAGroup(to)) {
            loose.push_back(static_cast<int>(edge));
            lowest = std::min({lowest, from, to});
            highest = std::max({highest, from, to});
        }
    }
    if (loose.size() < 2) {
        return found;
    }
    const auto endsOf = [&](int edge) -> const std::array<int, 2>& {
        return mesh.edges[static_cast<std::size_t>(edge)];
    };
    const auto positionOf = [&](int vertex) -> const std::array<double, 3>& {
        return mesh.positions[static_cast<std::size_t>(vertex)];
    };
    // Each edge listed by its vertex 0, and by its vertex 1 with its vertex
    // 0 beside it: read in turn, where the edges' own ends would be read
    // from anywhere.
    const ByVertex<std::array<int, 2>> byStart = ListByVertex<std::array<int, 2>>(
        loose, lowest, highest, [&](int edge) { return endsOf(edge)[0]; },
        [&](int edge) {
            return std::array<int, 2>{edge, endsOf(edge)[1]};
        });
    const ByVertex<std::array<int, 2>> byEnd = ListByVertex<std::array<int, 2>>(
        loose, lowest, highest, [&](int edge) { return endsOf(edge)[1]; },
        [&](int edge) {
            return std::array<int, 2>{edge, endsOf(edge)[0]};
        });
    // The edges from one vertex at a time, against the edges that end at it
    // or at a vertex it matches, gathered once for all of them.
    std::vector<Candidate> candidates;
    for (int a = lowest; a <= highest; ++a) {
        const std::span<const std::array<int, 2>> edgesFromA = byStart.At(a);
        if (edgesFromA.empty()) {
            continue;
        }
        const std::array<double, 3>& atA = positionOf(a);
        candidates.clear();
        const auto gather = [&](int end) {
            if (!PositionsMatch(atA, positionOf(end), threshold)) {
                return;
            }
            for (const auto& [edge, from] : byEnd.At(end)) {
                candidates.push_back({edge, end, PositionsMatch(atA, positionOf(from), threshold),
                                      positionOf(from)});
            }
        };
        gather(a);
        for (int match : lookup.MatchesOf(a)) {
            gather(match);
        }
        for (const auto& [e, b] : edgesFromA) {
            const std::array<double, 3>& atB = positionOf(b);
            for (const Candidate& f : candidates) {
                // Found once, from the lower of the two; a duplicate by the
                // plug-in's rule is not a reversed copy.
                if (f.edge > e && PositionsMatch(atB, f.from, threshold) &&
                    !(f.startMatchesA && PositionsMatch(atB, positionOf(f.end), threshold))) {
                    found.push_back({e, f.edge});
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace tessarin_host
