/*
 * Turns lists of duplicate edges into the text of an OBJ file, giving each object its own block of
 * vertices and renumbering its edges to match the lines written.
 */
#include "overlay_file.h"

#include <algorithm>

#include "number_text.h"

namespace tessarin_host {

std::string DuplicatesOverlay(const std::vector<std::array<double, 3>>& positions,
                              const std::vector<OverlayObject>& objects) {
    std::string text = "# Duplicate edges, as lines: shown over the mesh file they were found "
                       "in, they mark where it is to be welded.\n";
    // OBJ numbers vertices from 1 across the whole file.
    std::size_t written = 0;
    for (const OverlayObject& object : objects) {
        text += "o " + object.name + "\n";
        std::vector<int> vertices;
        for (const auto& edge : object.edges) {
            vertices.insert(vertices.end(), edge.begin(), edge.end());
        }
        // Sorted and each once: shared vertices are written a single time, and number can find a
        // vertex's rank by binary search.
        std::sort(vertices.begin(), vertices.end());
        vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
        for (int vertex : vertices) {
            const auto& p = positions[static_cast<std::size_t>(vertex)];
            text += "v ";
            text += ShortestText(p[0]);
            text += ' ';
            text += ShortestText(p[1]);
            text += ' ';
            text += ShortestText(p[2]);
            text += '\n';
        }
        // The number of a vertex in the OBJ file: with vertices 4, 7 and 9 and 3 written before,
        // vertex 7 has rank 1 and gets 3 + 1 + 1 = 5.
        auto number = [&](int vertex) {
            const auto rank =
                std::lower_bound(vertices.begin(), vertices.end(), vertex) - vertices.begin();
            return std::to_string(written + static_cast<std::size_t>(rank) + 1);
        };
        for (const auto& edge : object.edges) {
            text += "l " + number(edge[0]) + " " + number(edge[1]) + "\n";
        }
        // Only after the object's edges, since number reads this count by reference.
        written += vertices.size();
    }
    return text;
}

} // namespace tessarin_host
