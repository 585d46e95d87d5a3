// The HTML report of a whole run, made from its files' outcomes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "file_outcome.h"
#include "html_report.h"

namespace tessarin_host {

// The page's model of the run: every file with its objects and their
// counts, or with what was wrong with it; and for each object whose run
// found duplicates and finished, its mesh and its first `mostPairs` pairs
// (FindObjectDuplicates, at the threshold its run was given, or
// `defaultThreshold`). The files with such objects are read again for
// them; one that cannot be read again keeps its table rows, without views,
// and a warning says why. `threshold` is how the run chose its thresholds.
HtmlReport HtmlReportOfRun(const std::vector<FileOutcome>& outcomes, const std::string& threshold,
                           double defaultThreshold, std::size_t mostPairs,
                           std::vector<std::string>& warnings);

} // namespace tessarin_host
