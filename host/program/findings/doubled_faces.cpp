#include <algorithm>
#include <climits>
#include <cmath>

#include "mesh_findings.h"
#include "vertex_lists.h"

namespace tessarin_host {

namespace {

// A face's corners are read from polygonVertices at offsets[face].
struct Faces {
    const FindingsMesh& mesh;
    std::vector<std::size_t> offsets;

    std::size_t Size(std::size_t face) const { return offsets[face + 1] - offsets[face]; }
    const std::array<double, 3>& Corner(std::size_t face, std::size_t k) const {
        return mesh.positions[static_cast<std::size_t>(mesh.polygonVertices[offsets[face] + k])];
    }
    bool Finite(std::size_t face) const {
        for (std::size_t k = 0; k < Size(face); ++k) {
            if (!IsFinite(Corner(face, k))) {
                return false;
            }
        }
        return true;
    }
};

// Whether faces f and g are doubled: the same corner count, and corner k
// of f matches corner s + k, or s - k, of g, for one s and every k.
bool Doubled(const Faces& faces, std::size_t f, std::size_t g, double threshold) {
    const std::size_t n = faces.Size(f);
    if (n != faces.Size(g) || n == 0) {
        return false;
    }
    for (std::size_t s = 0; s < n; ++s) {
        if (!PositionsMatch(faces.Corner(f, 0), faces.Corner(g, s), threshold)) {
            continue;
        }
        for (std::size_t step : {std::size_t{1}, n - 1}) {
            std::size_t k = 1;
            while (k < n && PositionsMatch(faces.Corner(f, k), faces.Corner(g, (s + step * k) % n),
                                           threshold)) {
                ++k;
            }
            if (k == n) {
                return true;
            }
        }
    }
    return false;
}

// Sorts (key, value) pairs by key, in two passes of 16 bits: four such
// passes over 64-bit keys took a fifth of std::sort's time on 500,000
// faces here.
void SortByKey(std::vector<std::array<std::uint32_t, 2>>& items) {
    std::vector<std::array<std::uint32_t, 2>> scratch(items.size());
    std::vector<std::uint32_t> counts(1 << 16);
    for (int shift = 0; shift < 32; shift += 16) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const auto& item : items) {
            ++counts[(item[0] >> shift) & 0xffff];
        }
        std::uint32_t sum = 0;
        for (std::uint32_t& count : counts) {
            const std::uint32_t here = count;
            count = sum;
            sum += here;
        }
        for (const auto& item : items) {
            scratch[counts[(item[0] >> shift) & 0xffff]++] = item;
        }
        items.swap(scratch);
    }
}

// The faces without a loose corner whose corners are the same vertices
// (the same numbers, each as often), by a hash of their sorted corners:
// the only doubled faces among them, since a corner matches no other
// vertex. Two faces of one hash are compared; a hash of 32 bits lets a
// few faces of a million share one by chance.
void SameVertices(const Faces& faces, const VertexGroupLookup& lookup, double threshold,
                  std::vector<std::array<std::size_t, 2>>& found) {
    std::vector<std::array<std::uint32_t, 2>> keyed;
    keyed.reserve(faces.offsets.size() - 1);
    std::vector<int> sorted;
    const std::span<const int> corners = faces.mesh.polygonVertices;
    for (std::size_t face = 0; face + 1 < faces.offsets.size(); ++face) {
        sorted.assign(corners.begin() + static_cast<std::ptrdiff_t>(faces.offsets[face]),
                      corners.begin() + static_cast<std::ptrdiff_t>(faces.offsets[face + 1]));
        if (std::any_of(sorted.begin(), sorted.end(),
                        [&](int vertex) { return lookup.InAGroup(vertex); })) {
            continue;
        }
        std::sort(sorted.begin(), sorted.end());
        std::uint64_t hash = sorted.size() * 0x9e3779b97f4a7c15ull;
        for (int vertex : sorted) {
            hash = (hash ^ static_cast<std::uint32_t>(vertex)) * 0xff51afd7ed558ccdull;
            hash ^= hash >> 29;
        }
        keyed.push_back({static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(face)});
    }
    SortByKey(keyed);
    for (std::size_t begin = 0, end = 0; begin < keyed.size(); begin = end) {
        for (end = begin + 1; end < keyed.size() && keyed[end][0] == keyed[begin][0]; ++end) {
        }
        for (std::size_t a = begin; a < end; ++a) {
            for (std::size_t b = a + 1; b < end; ++b) {
                const std::size_t f = std::min(keyed[a][1], keyed[b][1]);
                const std::size_t g = std::max(keyed[a][1], keyed[b][1]);
                if (Doubled(faces, f, g, threshold)) {
                    found.push_back({f, g});
                }
            }
        }
    }
}

// A loose face's corner, and the vertices of the corners after and before
// it: two faces doubled with those corners together have their next
// corners together too, told without reading either face.
struct CornerAt {
    std::uint32_t face;
    int after;
    int before;
};

// The faces with a loose corner. A doubled face's corner lies at the
// other's corner of the same vertex or of a vertex that it matches, which
// is then loose too: each face is looked for among the loose faces at its
// corner whose vertex matches fewest others, and at those vertices,
// gathered once for all the faces that look from one vertex.
void LooseCorners(const Faces& faces, const VertexGroupLookup& lookup, double threshold,
                  std::vector<std::array<std::size_t, 2>>& found) {
    const std::span<const int> corners = faces.mesh.polygonVertices;
    // Each loose face's corners, as its number and the corner's place in
    // `corners`, and the one it looks from.
    std::vector<std::array<std::size_t, 2>> looseCorners;
    std::vector<std::array<std::size_t, 2>> lookingCorners;
    int lowest = INT_MAX;
    int highest = INT_MIN;
    for (std::size_t face = 0; face + 1 < faces.offsets.size(); ++face) {
        const std::size_t first = faces.offsets[face];
        const std::size_t last = faces.offsets[face + 1];
        if (!std::any_of(corners.begin() + static_cast<std::ptrdiff_t>(first),
                         corners.begin() + static_cast<std::ptrdiff_t>(last),
                         [&](int vertex) { return lookup.InAGroup(vertex); }) ||
            !faces.Finite(face)) {
            continue;
        }
        std::size_t fewest = first;
        for (std::size_t k = first; k < last; ++k) {
            looseCorners.push_back({face, k});
            lowest = std::min(lowest, corners[k]);
            highest = std::max(highest, corners[k]);
            if (lookup.MatchesOf(corners[k]).size() < lookup.MatchesOf(corners[fewest]).size()) {
                fewest = k;
            }
        }
        lookingCorners.push_back({face, fewest});
    }
    if (lookingCorners.size() < 2) {
        return;
    }
    const auto cornerAt = [&](const std::array<std::size_t, 2>& corner) {
        const auto [face, place] = corner;
        const std::size_t first = faces.offsets[face];
        const std::size_t n = faces.Size(face);
        const std::size_t k = place - first;
        return CornerAt{static_cast<std::uint32_t>(face), corners[first + (k + 1) % n],
                        corners[first + (k + n - 1) % n]};
    };
    const auto vertexOf = [&](const std::array<std::size_t, 2>& corner) {
        return corners[corner[1]];
    };
    const ByVertex<CornerAt> facesAt =
        ListByVertex<CornerAt>(looseCorners, lowest, highest, vertexOf, cornerAt);
    looseCorners = std::vector<std::array<std::size_t, 2>>();
    const ByVertex<CornerAt> looking =
        ListByVertex<CornerAt>(lookingCorners, lowest, highest, vertexOf, cornerAt);
    lookingCorners = std::vector<std::array<std::size_t, 2>>();

    const auto positionOf = [&](int vertex) -> const std::array<double, 3>& {
        return faces.mesh.positions[static_cast<std::size_t>(vertex)];
    };
    struct Candidate {
        std::uint32_t face;
        std::array<double, 3> after;
        std::array<double, 3> before;
    };
    std::vector<Candidate> candidates;
    for (int v = lowest; v <= highest; ++v) {
        const std::span<const CornerAt> lookingFromV = looking.At(v);
        if (lookingFromV.empty()) {
            continue;
        }
        candidates.clear();
        // Only a face after one of those looking can be found.
        std::uint32_t firstLooking = lookingFromV.front().face;
        for (const CornerAt& f : lookingFromV) {
            firstLooking = std::min(firstLooking, f.face);
        }
        const auto gather = [&](int vertex) {
            for (const CornerAt& at : facesAt.At(vertex)) {
                if (at.face > firstLooking) {
                    candidates.push_back({at.face, positionOf(at.after), positionOf(at.before)});
                }
            }
        };
        gather(v);
        for (int match : lookup.MatchesOf(v)) {
            gather(match);
        }
        for (const CornerAt& f : lookingFromV) {
            const std::array<double, 3>& after = positionOf(f.after);
            for (const Candidate& g : candidates) {
                if (g.face > f.face &&
                    (PositionsMatch(after, g.after, threshold) ||
                     PositionsMatch(after, g.before, threshold)) &&
                    Doubled(faces, f.face, g.face, threshold)) {
                    found.push_back({f.face, g.face});
                }
            }
        }
    }
}

} // namespace

std::vector<std::array<std::size_t, 2>> FindDoubledFaces(const FindingsMesh& mesh, double threshold,
                                                         const VertexGroupLookup& lookup) {
    std::vector<std::array<std::size_t, 2>> found;
    if (!(threshold > 0.0) || mesh.polygonSizes.size() < 2) {
        return found;
    }
    Faces faces{mesh, std::vector<std::size_t>(mesh.polygonSizes.size() + 1, 0)};
    for (std::size_t face = 0; face < mesh.polygonSizes.size(); ++face) {
        faces.offsets[face + 1] =
            faces.offsets[face] + static_cast<std::size_t>(mesh.polygonSizes[face]);
    }
    SameVertices(faces, lookup, threshold, found);
    LooseCorners(faces, lookup, threshold, found);
    // A pair may be found at more than one of its corners.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace tessarin_host
