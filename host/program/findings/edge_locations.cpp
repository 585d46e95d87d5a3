#include "edge_locations.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tessarin_host {

std::vector<EdgeLocation> LocateEdges(const MeshFile& file, const FileObject& object) {
    std::size_t corner = 0;
    for (std::size_t k = 0; k < object.firstPolygon; ++k) {
        corner += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    // Each corner pair that makes an edge: its two ends as one key, lower
    // end first, and the pair's place in the walk. Sorting them puts each
    // edge's first appearance first among its repeats; a sort, since the
    // pairs of a million-edge mesh do not fit a cache and lookups in a table
    // of them would each miss it.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
    std::vector<std::size_t> polygonOfPair;
    for (std::size_t p = object.firstPolygon; p < object.firstPolygon + object.polygonCount; ++p) {
        const std::size_t size = static_cast<std::size_t>(file.polygonSizes[p]);
        for (std::size_t k = 0; k < size; ++k) {
            const int a = file.polygonVertices[corner + k];
            const int b = file.polygonVertices[corner + (k + 1) % size];
            if (a == b) {
                continue;
            }
            const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) |
                                      static_cast<std::uint32_t>(std::max(a, b));
            pairs.emplace_back(key, pairs.size());
            polygonOfPair.push_back(p);
        }
        corner += size;
    }
    std::sort(pairs.begin(), pairs.end());
    // Each edge's first appearance, then back in the order of the walk.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> firsts;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (k == 0 || pairs[k].first != pairs[k - 1].first) {
            firsts.emplace_back(pairs[k].second, pairs[k].first);
        }
    }
    std::sort(firsts.begin(), firsts.end());

    std::vector<EdgeLocation> edges;
    edges.reserve(firsts.size());
    for (const auto& [place, key] : firsts) {
        edges.push_back({{static_cast<int>(key >> 32), static_cast<int>(key & 0xffffffffu)},
                         polygonOfPair[static_cast<std::size_t>(place)]});
    }
    return edges;
}

} // namespace tessarin_host
