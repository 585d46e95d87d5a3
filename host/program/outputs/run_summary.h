// The closing account of a run over many files.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "file_outcome.h"
#include "mesh_findings.h"

namespace tessarin_host {

struct RunSummary {
    // Files read and examined, and those that could not be.
    std::size_t filesChecked = 0;
    std::size_t filesFailed = 0;
    // Files in folders that are no mesh files.
    std::size_t filesSkipped = 0;
    // Files left unchecked when the run was cancelled.
    std::size_t filesNotChecked = 0;
    std::size_t objects = 0;
    std::size_t objectsWithDuplicates = 0;
    long long duplicatePairs = 0;
    // The program's own findings that the run checked (MeshFindingBits),
    // and for each, in the order of kMeshFindingNames, the objects with it
    // and its count over them (pairs, pairs, groups or edges).
    unsigned meshChecks = 0;
    struct FindingTotal {
        std::size_t objects = 0;
        long long count = 0;
    };
    std::array<FindingTotal, std::size(kMeshFindingNames)> findings{};
    std::size_t runsCancelled = 0;
    // Runs that ended with an error in the host's log.
    std::size_t runsStopped = 0;
    double seconds = 0;
    // Results of a SARIF log left out past what a run holds.
    std::size_t sarifResultsOmitted = 0;
    // Against a baseline: objects by how they compare, and the baseline's
    // objects with duplicates that have none now or are gone.
    bool withBaseline = false;
    std::size_t baselineNew = 0;
    std::size_t baselineWorse = 0;
    std::size_t baselineUnchanged = 0;
    std::size_t baselineBetter = 0;
    std::size_t baselineAbsent = 0;

    // Counts one file's outcome.
    void Add(const FileOutcome& outcome);
};

// One line, e.g. "12 files checked, 30 objects, 2 with duplicate edges,
// 5 duplicate pairs, 1 file failed, 3 files skipped, 0.84 seconds"; each
// finding checked that some object has comes after the duplicate pairs
// (", 1 with doubled faces, 2 doubled face pairs"), and runs cancelled or
// stopped, files not checked, SARIF results left out and a baseline's
// counts before the seconds, when there are any.
std::string SummaryLine(const RunSummary& summary);

// The same as one JSON object, every count always present but those of the
// findings, "findings": {"reversed-copies": {"objects", "count"}, ...} with
// each finding checked when there are any, and those of a baseline,
// "baseline": {"new", "worse", "unchanged", "better", "absent"} with one.
std::string SummaryJson(const RunSummary& summary);

// A summary back from SummaryJson's text (the keys of a shard's manifest
// aside); throws std::invalid_argument for another text.
RunSummary SummaryOfJson(const std::string& text);

// The counts of `shard` added to `summary`; the longer time of the two.
void AddSummary(RunSummary& summary, const RunSummary& shard);

// The duplicate pairs that a run's message box reports ("Found : 3 duplicate
// edge[s]."), 0 for "No duplicate edges found."; none for another text.
std::optional<long long> ReportedDuplicatePairs(std::wstring_view messageBoxText);

} // namespace tessarin_host
