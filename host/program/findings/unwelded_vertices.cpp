#include <algorithm>
#include <numeric>

#include "mesh_findings.h"
#include "near_points.h"

namespace tessarin_host {

namespace {

// The root of the set of the vertex at p in the span, halving the path on
// the way.
std::uint32_t Root(std::vector<std::uint32_t>& parent, std::uint32_t p) {
    while (parent[p] != p) {
        parent[p] = parent[parent[p]];
        p = parent[p];
    }
    return p;
}

} // namespace

VertexGroups FindUnweldedVertices(const FindingsMesh& mesh, double threshold,
                                  VertexGroupLookup& lookup) {
    VertexGroups groups;
    lookup.groupOf.clear();
    lookup.matchStart.clear();
    lookup.matches.clear();
    if (mesh.polygonVertices.empty()) {
        return groups;
    }
    // The vertices the faces use, marked over the span of their numbers:
    // an object of a file uses one stretch of its vertices, as a rule, and
    // a mark per vertex costs less than sorting the corners.
    const auto [lowest, highest] =
        std::minmax_element(mesh.polygonVertices.begin(), mesh.polygonVertices.end());
    lookup.firstVertex = *lowest;
    lookup.groupOf.assign(static_cast<std::size_t>(*highest - *lowest) + 1,
                          VertexGroupLookup::kNotInAGroup);
    std::vector<std::uint32_t>& used = lookup.groupOf;
    for (int vertex : mesh.polygonVertices) {
        used[static_cast<std::size_t>(vertex - lookup.firstVertex)] = 0;
    }
    std::vector<int> vertices;
    for (std::size_t at = 0; at < used.size(); ++at) {
        if (used[at] == 0) {
            vertices.push_back(lookup.firstVertex + static_cast<int>(at));
        }
    }
    std::fill(used.begin(), used.end(), VertexGroupLookup::kNotInAGroup);

    // Each vertex's set, over the span of the numbers: the pairs join as
    // they are found, and are kept for each vertex's matches.
    std::vector<std::uint32_t> parent(used.size());
    std::iota(parent.begin(), parent.end(), 0u);
    std::vector<std::uint64_t> pairs;
    const auto at = [&](int vertex) {
        return static_cast<std::uint32_t>(vertex - lookup.firstVertex);
    };
    ForEachNearPointPair(mesh.positions, vertices, threshold, [&](int first, int second) {
        pairs.push_back(std::uint64_t{at(first)} << 32 | at(second));
        std::uint32_t a = Root(parent, at(first));
        std::uint32_t b = Root(parent, at(second));
        if (a != b) {
            // The lower becomes the root: a set's root is its first vertex.
            parent[std::max(a, b)] = std::min(a, b);
        }
    });
    vertices = std::vector<int>();
    if (pairs.empty()) {
        return groups;
    }
    // Each vertex's matches, both ways.
    lookup.matchStart.assign(used.size() + 1, 0);
    for (std::uint64_t pair : pairs) {
        ++lookup.matchStart[(pair >> 32) + 1];
        ++lookup.matchStart[static_cast<std::uint32_t>(pair) + 1];
    }
    for (std::size_t k = 0; k < used.size(); ++k) {
        lookup.matchStart[k + 1] += lookup.matchStart[k];
    }
    lookup.matches.resize(lookup.matchStart.back());
    {
        std::vector<std::uint32_t> next(lookup.matchStart.begin(), lookup.matchStart.end() - 1);
        for (std::uint64_t pair : pairs) {
            const auto a = static_cast<std::uint32_t>(pair >> 32);
            const auto b = static_cast<std::uint32_t>(pair);
            lookup.matches[next[a]++] = lookup.firstVertex + static_cast<int>(b);
            lookup.matches[next[b]++] = lookup.firstVertex + static_cast<int>(a);
        }
    }
    pairs = std::vector<std::uint64_t>();
    // A set's root is its lowest vertex: numbering the sets of two or more
    // at their roots, in ascending order, orders the groups by their first
    // vertex. `used` holds each vertex's group from here on.
    for (std::uint32_t p = 0; p < parent.size(); ++p) {
        parent[p] = Root(parent, p);
        if (parent[p] != p) {
            used[parent[p]] = 0;
        }
    }
    std::vector<std::uint32_t> sizes;
    for (std::uint32_t p = 0; p < parent.size(); ++p) {
        if (parent[p] == p && used[p] == 0) {
            used[p] = static_cast<std::uint32_t>(sizes.size());
            sizes.push_back(0);
        }
        if (used[parent[p]] != VertexGroupLookup::kNotInAGroup) {
            used[p] = used[parent[p]];
            ++sizes[used[p]];
        }
    }
    groups.groupStart.resize(sizes.size() + 1);
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        groups.groupStart[g + 1] = groups.groupStart[g] + sizes[g];
    }
    groups.members.resize(groups.groupStart.back());
    std::vector<std::uint32_t> fill(groups.groupStart.begin(), groups.groupStart.end() - 1);
    for (std::uint32_t p = 0; p < parent.size(); ++p) {
        if (used[p] != VertexGroupLookup::kNotInAGroup) {
            groups.members[fill[used[p]]++] = lookup.firstVertex + static_cast<int>(p);
        }
    }
    return groups;
}

} // namespace tessarin_host
