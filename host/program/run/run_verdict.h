// What a run's files come to, as their outcomes are told: the summary, and
// what fails the run.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baseline.h"
#include "file_outcome.h"
#include "options.h"
#include "run_summary.h"

namespace tessarin_host {

// The verdict of the files told so far.
struct Verdict {
    const Options& options;
    std::shared_ptr<const Baseline> baseline;
    RunSummary summary;
    std::vector<FileOutcome> outcomes;
    bool failed = false;
    bool foundDuplicates = false;

    // With a baseline: the objects of the files read, and those of them
    // without duplicates.
    std::set<std::pair<std::string, std::string>> seen;
    std::set<std::pair<std::string, std::string>> clean;
    std::set<std::string> checked;

    // The program's own findings fail by their own count, and against a
    // baseline only where the count grew beyond the baseline's record.
    bool FindingFails(const std::string& file, const ObjectOutcome& object) const;

    // Counts a file's outcome, and keeps it when the SARIF log or the page
    // needs it.
    void Add(FileOutcome outcome);
};

} // namespace tessarin_host
