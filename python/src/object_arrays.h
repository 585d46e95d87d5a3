// What the module hands back for one object: the host's run on it and the
// pairs the host program lists with --locations, as plain arrays.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "json_output.h"
#include "object_findings.h"

namespace tessarin_python {

struct ObjectArrays {
    std::string name;
    int edgeCount = 0;
    double threshold = 0;
    std::size_t joinedVertices = 0;
    // Each edge's vertex 0 and vertex 1, as positions in the file's (or the
    // arrays') vertex list from 0: 2 entries an edge.
    std::vector<int> edgeVertices;
    // Each pair's two edges, the earlier first, 2 entries a pair; the place
    // of each edge's first face, 2 a pair; the largest coordinate difference.
    std::vector<int> pairs;
    std::vector<tessarin_host::FacePlace> places;
    std::vector<double> largestDifferences;
    std::vector<int> selectedEdges;
    std::optional<std::string> message;
    bool cancelled = false;
    // The error the run logged, if it ended with one.
    std::string error;
};

// What the module takes of an object's findings: its edges and every pair.
tessarin_host::FindingsWanted ArraysWanted();

// The arrays of an object from its report and its findings, made with
// ArraysWanted.
ObjectArrays ArraysOf(const tessarin_host::ObjectReport& report,
                      const tessarin_host::ObjectFindings& findings);

} // namespace tessarin_python
