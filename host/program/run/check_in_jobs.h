// Checking a run's files in jobs, what they send told in file order.
#pragma once

#include <cstddef>
#include <vector>

#include "file_check.h"
#include "file_list.h"
#include "job_runner.h"
#include "options.h"
#include "report_writer.h"
#include "run_verdict.h"

namespace tessarin_host {

// The files of the list that can be checked, with their sizes.
std::vector<JobFile> CheckableFiles(const FileList& list);

// Checks `handed`, which is CheckableFiles(list), in `jobs` jobs that check
// as `settings` says with the plug-in the options name, and tells
// `verdict` each outcome of the list in its place, the entries that cannot
// be checked among them. Once a report cannot be written the jobs are
// cancelled, and the later files are counted as not checked. Throws
// std::runtime_error when no job can be started.
void CheckInJobs(const FileList& list, const std::vector<JobFile>& handed, std::size_t jobs,
                 ReportWriter& reports, const Options& options, const CheckSettings& settings,
                 const char* argv0, Verdict& verdict);

} // namespace tessarin_host
