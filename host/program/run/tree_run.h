// A run of the program over its files: in the program itself or in jobs
// (job_worker.h), the reports in file order, then the SARIF log, the
// summary and the exit status.
#pragma once

#include "checked_output.h"
#include "options.h"

namespace tessarin_host {

// The exit statuses of a run besides 0.
inline constexpr int kDuplicatesFound = 1;
inline constexpr int kFailure = 2;

// Lists the files that the options name, loads the plug-in, checks the
// files (in jobs when more than one is to be checked at once) and writes
// what the options ask for. Returns the exit status: 2 for a usage error, a
// file that could not be read or checked, a run that was cancelled or ended
// with an error, or an output that could not be written; otherwise 1 with
// --check when an object has at least --fail-on duplicate pairs; 0.
// The reports go to `standardOutput` unless the options name a file.
int RunChecks(const Options& options, const char* argv0, CheckedOutput& standardOutput);

} // namespace tessarin_host
