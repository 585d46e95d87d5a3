#include <algorithm>
#include <numeric>

#include "mesh_findings.h"
#include "near_pairs.h"

namespace tessarin_host {

namespace {

// The root of record p's set, halving the path on the way: the pairs join
// records near one another in the list, so the sets stay shallow.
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
    // One record per vertex, its position as vertex 0 and the origin as
    // vertex 1: two records match exactly when their vertices do.
    std::vector<EdgeRecord> records;
    for (std::size_t at = 0; at < used.size(); ++at) {
        if (used[at] == 0) {
            const int vertex = lookup.firstVertex + static_cast<int>(at);
            const auto& position = mesh.positions[static_cast<std::size_t>(vertex)];
            records.push_back(
                EdgeRecord{vertex, {position[0], position[1], position[2]}, {0.0, 0.0, 0.0}});
        }
        used[at] = VertexGroupLookup::kNotInAGroup;
    }
    std::vector<std::uint64_t> pairs = NearPairs(records, threshold);
    if (pairs.empty()) {
        return groups;
    }

    std::vector<std::uint32_t> parent(records.size());
    std::iota(parent.begin(), parent.end(), 0u);
    for (std::uint64_t pair : pairs) {
        std::uint32_t a = Root(parent, static_cast<std::uint32_t>(pair >> 32));
        std::uint32_t b = Root(parent, static_cast<std::uint32_t>(pair));
        if (a != b) {
            // The lower record becomes the root: a set's root is its first
            // vertex.
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
    pairs = std::vector<std::uint64_t>();
    // A set's root is its lowest record, and records come in ascending
    // vertex order: numbering the sets of two or more at their roots
    // orders the groups by their first vertex.
    std::vector<std::uint32_t> groupOfRecord(records.size(), VertexGroupLookup::kNotInAGroup);
    for (std::uint32_t p = 0; p < records.size(); ++p) {
        parent[p] = Root(parent, p);
        if (parent[p] != p) {
            groupOfRecord[parent[p]] = 0;
        }
    }
    std::vector<std::uint32_t> sizes;
    for (std::uint32_t p = 0; p < records.size(); ++p) {
        if (parent[p] == p && groupOfRecord[p] == 0) {
            groupOfRecord[p] = static_cast<std::uint32_t>(sizes.size());
            sizes.push_back(0);
        }
        if (groupOfRecord[parent[p]] != VertexGroupLookup::kNotInAGroup) {
            groupOfRecord[p] = groupOfRecord[parent[p]];
            ++sizes[groupOfRecord[p]];
        }
    }
    groups.groupStart.resize(sizes.size() + 1);
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        groups.groupStart[g + 1] = groups.groupStart[g] + sizes[g];
    }
    groups.members.resize(groups.groupStart.back());
    std::vector<std::uint32_t> fill(groups.groupStart.begin(), groups.groupStart.end() - 1);
    for (std::uint32_t p = 0; p < records.size(); ++p) {
        const std::uint32_t g = groupOfRecord[p];
        if (g != VertexGroupLookup::kNotInAGroup) {
            groups.members[fill[g]++] = records[p].index;
            used[static_cast<std::size_t>(records[p].index - lookup.firstVertex)] = g;
        }
    }
    return groups;
}

} // namespace tessarin_host
