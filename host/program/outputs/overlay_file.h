// The duplicate edges of a mesh file as an OBJ file of lines, to be shown
// over the file in any viewer.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tessarin_host {

struct OverlayObject {
    // The object's full name, in UTF-8, as the host names it.
    std::string name;
    // Each duplicate edge's vertex 0 and vertex 1, as positions in the
    // file's vertex list.
    std::vector<std::array<int, 2>> edges;
};

// The text of an OBJ file: for each object, an "o" line with its name, the
// vertices of its duplicate edges (each once, at its position in
// `positions`, in the shortest form that reads back as the same number),
// and one "l" line per edge.
std::string DuplicatesOverlay(const std::vector<std::array<double, 3>>& positions,
                              const std::vector<OverlayObject>& objects);

} // namespace tessarin_host
