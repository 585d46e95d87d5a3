// The HTML report of a whole run, made from its files' outcomes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "file_outcome.h"
#include "html_report.h"

namespace tessarin_host {

// The page's model of the run: every file with its objects and their
// counts, or with what was wrong with it; each object whose check did not
// finish marked so, with why; the counts of the program's own findings of
// each object; and for each object whose run found duplicates and
// finished, or that has findings, the pairs and the view that its check
// kept. No file is read again. `threshold` is how the run chose its thresholds;
// `filesNotChecked` the files it left unchecked.
HtmlReport HtmlReportOfRun(std::vector<FileOutcome>& outcomes, const std::string& threshold,
                           std::size_t filesNotChecked);

} // namespace tessarin_host
