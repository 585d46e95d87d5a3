// What a run writes once its files are checked: the SARIF log, the HTML
// report and the summary, each write checked.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "baseline.h"
#include "file_outcome.h"
#include "options.h"
#include "report_writer.h"
#include "run_verdict.h"
#include "sarif_output.h"
#include "shard_manifest.h"

namespace tessarin_host {

// Ends the reports' output: in SARIF mode the log of the verdict's
// outcomes and the baseline's `absent` objects is all it holds, written
// now. False after saying on the error stream that the output could not be
// written.
bool EndReports(const Options& options, const SarifTool& tool,
                const std::vector<AbsentObject>& absent, ReportWriter& reports, Verdict& verdict);

// Writes the HTML report of the run's files; false when it cannot.
bool WriteHtml(const Options& options, std::vector<FileOutcome>& outcomes,
               std::size_t filesNotChecked, double defaultThreshold);

// Writes the summary of the run with exit status `status` to the options'
// --summary-json file, with `manifest` for a shard; false after saying
// why it cannot.
bool WriteSummaryJson(const Options& options, const RunSummary& summary,
                      std::optional<ShardManifest>& manifest, int status);

} // namespace tessarin_host
