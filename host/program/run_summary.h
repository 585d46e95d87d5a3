// The closing account of a run over many files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "file_outcome.h"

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
    std::size_t runsCancelled = 0;
    // Runs that ended with an error in the host's log.
    std::size_t runsStopped = 0;
    double seconds = 0;

    // Counts one file's outcome.
    void Add(const FileOutcome& outcome);
};

// One line, e.g. "12 files checked, 30 objects, 2 with duplicate edges,
// 5 duplicate pairs, 1 file failed, 3 files skipped, 0.84 seconds"; runs
// cancelled or stopped and files not checked come before the seconds when
// there are any.
std::string SummaryLine(const RunSummary& summary);

// The same as one JSON object, every count always present.
std::string SummaryJson(const RunSummary& summary);

// The duplicate pairs that a run's message box reports ("Found : 3 duplicate
// edge[s]."), 0 for "No duplicate edges found."; none for another text.
std::optional<long long> ReportedDuplicatePairs(std::wstring_view messageBoxText);

} // namespace tessarin_host
