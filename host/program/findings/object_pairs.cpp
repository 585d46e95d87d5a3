/*
 * Locates the object's edges, searches their records for duplicates and gathers the result as the
 * pairs arrive: the first ones up to the cap, the full count, and a flag per edge. The flags then
 * become an ascending list, so an edge that is in several pairs is listed once.
 */
#include "object_pairs.h"

namespace tessarin_host {

ObjectDuplicates FindObjectDuplicates(const MeshFile& file, const FileObject& object,
                                      double threshold, std::size_t mostPairs) {
    ObjectDuplicates found;
    found.edges = LocateEdges(file, object);
    std::vector<bool> inAPair(found.edges.size(), false);
    ForEachDuplicatePair(EdgeRecordsOf(file.positions, found.edges), threshold,
                         [&](const DuplicatePair& pair) {
                             // Past the cap a pair is still counted and its edges flagged: with
                             // `mostPairs` 0, `pairs` stays empty while the other fields are
                             // complete.
                             if (found.pairs.size() < mostPairs) {
                                 found.pairs.push_back(pair);
                             }
                             ++found.pairCount;
                             inAPair[static_cast<std::size_t>(pair.edges[0])] = true;
                             inAPair[static_cast<std::size_t>(pair.edges[1])] = true;
                         });
    for (std::size_t edge = 0; edge < inAPair.size(); ++edge) {
        if (inAPair[edge]) {
            found.duplicateEdges.push_back(static_cast<int>(edge));
        }
    }
    return found;
}

} // namespace tessarin_host
