#include "mesh_edges.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace standin {

// Corner pairs are bucketed by their lower vertex, in the order they come.
// Within a bucket, a pair appears first where its upper vertex is not yet
// marked with the bucket's vertex: linear in the corners, and it walks
// memory in order, also for a vertex shared by a million edges.
std::vector<std::array<int, 2>> NumberEdges(const std::vector<int>& polygonSizes,
                                            const std::vector<int>& polygonVertices,
                                            int vertexCount) {
    assert(std::all_of(polygonVertices.begin(), polygonVertices.end(),
                       [vertexCount](int v) { return v >= 0 && v < vertexCount; }));
    std::vector<std::array<int, 2>> pairs;
    pairs.reserve(polygonVertices.size());
    std::size_t first = 0;
    for (int size : polygonSizes) {
        for (int k = 0; k < size; ++k) {
            int a = polygonVertices[first + static_cast<std::size_t>(k)];
            int b = polygonVertices[first + static_cast<std::size_t>((k + 1) % size)];
            if (a != b) {
                pairs.push_back({std::min(a, b), std::max(a, b)});
            }
        }
        first += static_cast<std::size_t>(size);
    }
    if (pairs.size() > UINT32_MAX) {
        throw std::invalid_argument("a mesh with more than 2^32 corners");
    }

    std::vector<std::size_t> bucketStart(static_cast<std::size_t>(vertexCount) + 1, 0);
    for (const auto& pair : pairs) {
        ++bucketStart[static_cast<std::size_t>(pair[0]) + 1];
    }
    for (std::size_t v = 0; v < static_cast<std::size_t>(vertexCount); ++v) {
        bucketStart[v + 1] += bucketStart[v];
    }
    // Each entry: the upper vertex in the high half, the pair's position in
    // the low half.
    std::vector<std::uint64_t> bucketed(pairs.size());
    std::vector<std::size_t> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (std::size_t seq = 0; seq < pairs.size(); ++seq) {
        bucketed[fill[static_cast<std::size_t>(pairs[seq][0])]++] =
            (static_cast<std::uint64_t>(pairs[seq][1]) << 32) | seq;
    }
    std::vector<bool> isFirst(pairs.size(), false);
    std::vector<int> seenInBucket(static_cast<std::size_t>(vertexCount), -1);
    std::size_t edgeCount = 0;
    for (std::size_t v = 0; v < static_cast<std::size_t>(vertexCount); ++v) {
        for (std::size_t e = bucketStart[v]; e < bucketStart[v + 1]; ++e) {
            auto upper = static_cast<std::size_t>(bucketed[e] >> 32);
            if (seenInBucket[upper] != static_cast<int>(v)) {
                seenInBucket[upper] = static_cast<int>(v);
                isFirst[bucketed[e] & 0xffffffffu] = true;
                ++edgeCount;
            }
        }
    }
    if (edgeCount > static_cast<std::size_t>(INT_MAX)) {
        throw std::invalid_argument("a mesh with more than 2^31 - 1 edges");
    }

    std::vector<std::array<int, 2>> edges;
    edges.reserve(edgeCount);
    for (std::size_t seq = 0; seq < pairs.size(); ++seq) {
        if (isFirst[seq]) {
            edges.push_back(pairs[seq]);
        }
    }
    return edges;
}

} // namespace standin
