// Running a scan in a fresh host and taking down all it leaves that anyone
// can observe: shared by the differential tests and the fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin.h"

// As the run driver prepares a run: match count 0, the bar prepared as a
// run prepares it; then the edge list built from the object.
void PrepareRun(const XSI::CRef& object);

struct ScanOutcome {
    std::vector<std::int32_t> indices;
    std::int64_t matchCount = 0;
    // The host calls the scan made, in order.
    std::vector<std::wstring> calls;
    bool operator==(const ScanOutcome&) const = default;
};

enum class ScanKind { Reference, Fast };

struct ScanInput {
    standin::MeshData mesh;
    double threshold = 0.001;
    // Cancel is pressed once this many polls have answered false; negative:
    // never.
    long long cancelAfterPolls = -1;
    // Edges for which the host gives one vertex only, so that the list
    // leaves them out.
    std::vector<int> damagedEdges;
};

// Resets the host, builds the mesh, prepares the run and scans, with the
// all-pairs walk or ScanEdgeList.
ScanOutcome RunScan(ScanKind kind, const ScanInput& input);
