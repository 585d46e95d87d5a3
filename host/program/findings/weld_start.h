// What an object's check hands to its weld.
#pragma once

#include <array>
#include <vector>

namespace tessarin_host {

// What the check already knows of an object, so that its weld need not
// work it out again; positions in the file's vertex list throughout.
struct WeldStart {
    // For every duplicate pair, its two edges' vertex 0 and their vertex 1:
    // what the first round joins.
    std::vector<std::array<std::array<int, 2>, 2>> pairJoins;
    // Every edge of the object, by its vertex 0 and its vertex 1, in any
    // order.
    std::vector<std::array<int, 2>> edges;
};

} // namespace tessarin_host
