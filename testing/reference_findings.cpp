/*
 * Works out the mesh findings by trying every pair, as a yardstick for faster searches.
 * ReferenceEdges derives the edges from the polygons; ReferenceFindings takes a mesh that already
 * has its edges and looks in turn for zero-length edges, reversed copies, doubled faces and
 * unwelded vertices. PositionsMatch with the one threshold decides every comparison. The order of
 * the results is part of the answer, so the loops run upwards.
 */
#include "reference_findings.h"

#include <algorithm>
#include <map>
#include <set>

using tessarin_host::FindingsMesh;
using tessarin_host::MeshFindings;
using tessarin_host::PositionsMatch;

namespace {

using Position = std::array<double, 3>;

const Position& At(const FindingsMesh& mesh, int vertex) {
    return mesh.positions[static_cast<std::size_t>(vertex)];
}

// Every rotation and both windings, tried in full.
bool FacesDoubled(const std::vector<int>& f, const std::vector<int>& g, const FindingsMesh& mesh,
                  double threshold) {
    const std::size_t n = f.size();
    if (n != g.size() || n == 0) {
        return false;
    }
    for (std::size_t s = 0; s < n; ++s) {
        for (int winding : {1, -1}) {
            bool all = true;
            for (std::size_t k = 0; k < n; ++k) {
                // The corner of g to hold against corner k of f, starting at s and going either
                // way round. With n = 4 and s = 1 the forward order is 1, 2, 3, 0 and the backward
                // one 1, 0, 3, 2. Adding n before subtracting keeps the unsigned value from
                // wrapping below zero.
                const std::size_t at = winding == 1 ? (s + k) % n : (s + n - k % n) % n;
                all = all && PositionsMatch(At(mesh, f[k]), At(mesh, g[at]), threshold);
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::vector<std::array<int, 2>> ReferenceEdges(const std::vector<int>& polygonSizes,
                                               const std::vector<int>& polygonVertices) {
    std::vector<std::array<int, 2>> edges;
    std::set<std::array<int, 2>> seen;
    std::size_t first = 0;
    for (int size : polygonSizes) {
        for (int k = 0; k < size; ++k) {
            int a = polygonVertices[first + static_cast<std::size_t>(k)];
            int b = polygonVertices[first + static_cast<std::size_t>((k + 1) % size)];
            // Sorting the two ends makes an edge the same key whichever way a face runs along it.
            // The face 3, 1, 2 gives {1, 3}, {1, 2}, {2, 3}; a following face 1, 3, 4 adds only
            // {3, 4} and {1, 4}.
            std::array<int, 2> edge{std::min(a, b), std::max(a, b)};
            if (a != b && seen.insert(edge).second) {
                edges.push_back(edge);
            }
        }
        first += static_cast<std::size_t>(size);
    }
    return edges;
}

MeshFindings ReferenceFindings(const FindingsMesh& mesh, double threshold) {
    MeshFindings found;
    const std::size_t edgeCount = mesh.edges.size();
    for (std::size_t e = 0; e < edgeCount; ++e) {
        const auto& [e0, e1] = mesh.edges[e];
        if (PositionsMatch(At(mesh, e0), At(mesh, e1), threshold)) {
            found.zeroLengthEdges.push_back(static_cast<int>(e));
        }
        // Starting after e lists each pair once, with the earlier edge first.
        for (std::size_t f = e + 1; f < edgeCount; ++f) {
            const auto& [f0, f1] = mesh.edges[f];
            bool crosswise = PositionsMatch(At(mesh, e0), At(mesh, f1), threshold) &&
                             PositionsMatch(At(mesh, e1), At(mesh, f0), threshold);
            bool direct = PositionsMatch(At(mesh, e0), At(mesh, f0), threshold) &&
                          PositionsMatch(At(mesh, e1), At(mesh, f1), threshold);
            // Edges that match both ways, as when all four ends lie together, have no clear
            // direction and are not counted as reversed.
            if (crosswise && !direct) {
                found.reversedCopies.push_back({static_cast<int>(e), static_cast<int>(f)});
            }
        }
    }

    std::vector<std::vector<int>> faces;
    std::size_t at = 0;
    for (int size : mesh.polygonSizes) {
        // Every polygon gets an entry, even one of size 0, so a face's index here is its polygon
        // number.
        faces.emplace_back(mesh.polygonVertices.begin() + static_cast<std::ptrdiff_t>(at),
                           mesh.polygonVertices.begin() +
                               static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(size)));
        at += static_cast<std::size_t>(size);
    }
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (std::size_t g = f + 1; g < faces.size(); ++g) {
            if (FacesDoubled(faces[f], faces[g], mesh, threshold)) {
                found.doubledFaces.push_back({f, g});
            }
        }
    }

    // Groups: the vertices the faces use, joined by a search from each
    // vertex over every matching vertex.
    std::set<int> usedSet(mesh.polygonVertices.begin(), mesh.polygonVertices.end());
    // In ascending order, so each group is started by its lowest vertex and the groups come out
    // ordered by that vertex. Vertices that no face uses are left out.
    std::vector<int> used(usedSet.begin(), usedSet.end());
    std::map<int, int> groupOf;
    int groups = 0;
    std::vector<std::vector<int>> members;
    for (int start : used) {
        if (groupOf.count(start)) {
            continue;
        }
        std::vector<int> group{start};
        groupOf[start] = groups;
        // The group grows while it is walked, hence the index and the size read anew each time.
        // Matching carries on through neighbours: if A matches B and B matches C, all three form
        // one group even where A and C do not match.
        for (std::size_t k = 0; k < group.size(); ++k) {
            for (int other : used) {
                if (!groupOf.count(other) &&
                    PositionsMatch(At(mesh, group[k]), At(mesh, other), threshold)) {
                    groupOf[other] = groups;
                    group.push_back(other);
                }
            }
        }
        ++groups;
        // A vertex that matches no other is not a finding, though it stays in groupOf. The search
        // adds members in the order it reaches them, so they are sorted here.
        if (group.size() > 1) {
            std::sort(group.begin(), group.end());
            members.push_back(group);
        }
    }
    for (const auto& group : members) {
        found.unweldedVertices.members.insert(found.unweldedVertices.members.end(), group.begin(),
                                              group.end());
        // Records where the group just added ends, which is where the next begins: groups of 2 and
        // 3 vertices add 2 and then 5.
        found.unweldedVertices.groupStart.push_back(
            static_cast<std::uint32_t>(found.unweldedVertices.members.size()));
    }
    return found;
}
