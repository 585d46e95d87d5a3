#include "object_vertices.h"

#include <algorithm>
#include <cstddef>

namespace tessarin_host {

std::vector<int> ObjectVertices(const MeshFile& file, const FileObject& object) {
    std::size_t firstCorner = 0;
    for (std::size_t k = 0; k < object.firstPolygon; ++k) {
        firstCorner += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    std::size_t cornerCount = 0;
    for (std::size_t k = object.firstPolygon; k < object.firstPolygon + object.polygonCount; ++k) {
        cornerCount += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    std::vector<int> vertices;
    if (cornerCount == 0) {
        return vertices;
    }
    const int* corners = file.polygonVertices.data() + firstCorner;
    // By a table over the span of vertices the corners name: linear, where
    // sorting the corners took 80 ms for 1M edges. An object whose corners
    // name a few vertices far apart gets them sorted instead, so the table
    // never outgrows the corners.
    const auto [low, high] = std::minmax_element(corners, corners + cornerCount);
    const auto span = static_cast<std::size_t>(*high - *low) + 1;
    if (span <= 4 * cornerCount) {
        std::vector<char> used(span, 0);
        for (std::size_t k = 0; k < cornerCount; ++k) {
            used[static_cast<std::size_t>(corners[k] - *low)] = 1;
        }
        // Counted first: grown vertex by vertex, the list of 552k vertices
        // held 4.2 MB, twice what it keeps.
        vertices.reserve(static_cast<std::size_t>(std::count(used.begin(), used.end(), 1)));
        for (std::size_t v = 0; v < span; ++v) {
            if (used[v]) {
                vertices.push_back(*low + static_cast<int>(v));
            }
        }
        return vertices;
    }
    vertices.assign(corners, corners + cornerCount);
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    return vertices;
}

} // namespace tessarin_host
