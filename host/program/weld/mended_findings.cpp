/*
 * Turns what the mesh searches find into pairs of vertices to join and a list of faces to drop,
 * changing no mesh itself. Joins are appended to the caller's list, so those of several kinds of
 * finding can gather there before a weld applies them.
 */
#include "mended_findings.h"

#include <algorithm>

namespace tessarin_host {

namespace {

void AddGroupJoins(const VertexGroups& groups, std::vector<std::array<int, 2>>& joins) {
    for (std::size_t g = 0; g < groups.Count(); ++g) {
        const int first = groups.members[groups.groupStart[g]];
        // Group g's members run from groupStart[g] up to groupStart[g + 1], so members 4, 7, 9
        // give the joins {4, 7} and {4, 9}.
        for (std::uint32_t m = groups.groupStart[g] + 1; m < groups.groupStart[g + 1]; ++m) {
            joins.push_back({first, groups.members[m]});
        }
    }
}

} // namespace

void AddUnweldedJoins(const FindingsMesh& faces, double threshold,
                      std::vector<std::array<int, 2>>& joins, VertexGroupLookup& lookup) {
    AddGroupJoins(FindUnweldedVertices(faces, threshold, lookup), joins);
}

void AddFindingJoins(const MeshFindings& found, unsigned mends,
                     const std::vector<std::array<int, 2>>& edges,
                     std::vector<std::array<int, 2>>& joins) {
    if (mends & kUnweldedVertices) {
        AddGroupJoins(found.unweldedVertices, joins);
    }
    if (mends & kZeroLengthEdges) {
        for (int edge : found.zeroLengthEdges) {
            // The finding is an index into `edges`, which must therefore be in the order the check
            // numbered them.
            joins.push_back(edges[static_cast<std::size_t>(edge)]);
        }
    }
}

std::vector<std::array<std::size_t, 2>>
FindDoubledFacesOf(const FindingsMesh& faces, double threshold, const VertexGroupLookup* lookup) {
    if (lookup) {
        return FindDoubledFaces(faces, threshold, *lookup);
    }
    VertexGroupLookup made;
    // Called only to fill `made`; the groups it returns are not needed.
    FindUnweldedVertices(faces, threshold, made);
    return FindDoubledFaces(faces, threshold, made);
}

std::vector<std::size_t> FacesToDrop(std::vector<std::array<std::size_t, 2>> doubled,
                                     std::size_t firstFace) {
    // By their later face: whether the earlier one is kept is known by then.
    std::sort(doubled.begin(), doubled.end(), [](const auto& a, const auto& b) {
        return a[1] != b[1] ? a[1] < b[1] : a[0] < b[0];
    });
    std::vector<std::size_t> dropped;
    for (const auto& [earlier, later] : doubled) {
        // `dropped` stays ascending because pairs come by later face, which the binary search
        // relies on. Pairs {0, 1}, {1, 2} drop 1 but keep 2.
        const bool earlierKept = !std::binary_search(dropped.begin(), dropped.end(), earlier);
        if (earlierKept && (dropped.empty() || dropped.back() != later)) {
            dropped.push_back(later);
        }
    }
    // Shifted only now, since the search above compares indices within the object.
    for (std::size_t& face : dropped) {
        face += firstFace;
    }
    return dropped;
}

} // namespace tessarin_host
