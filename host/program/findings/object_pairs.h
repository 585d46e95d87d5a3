// The duplicate edges of one object of a mesh file, with their places in
// the file.
#pragma once

#include <cstddef>
#include <vector>

#include "edge_locations.h"
#include "mesh_file.h"
#include "pair_search.h"

namespace tessarin_host {

struct ObjectDuplicates {
    // Every edge of the object, numbered as the host numbers them.
    std::vector<EdgeLocation> edges;
    // The first pairs, in order of their first edge and then their second,
    // as many as were asked for.
    std::vector<DuplicatePair> pairs;
    // All the pairs, those not in `pairs` included.
    std::size_t pairCount = 0;
    // The edges of all the pairs, ascending, each once: the edges that the
    // command selects.
    std::vector<int> duplicateEdges;
};

// The duplicate pairs of the object's edges under `threshold`
// (ForEachDuplicatePair), keeping the first `mostPairs` of them.
ObjectDuplicates FindObjectDuplicates(const MeshFile& file, const FileObject& object,
                                      double threshold, std::size_t mostPairs);

} // namespace tessarin_host
