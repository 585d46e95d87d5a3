// Checking a run's files in the program itself, one after the other.
#pragma once

#include "file_check.h"
#include "file_list.h"
#include "report_writer.h"
#include "run_verdict.h"

namespace tessarin_host {

// Checks the files of `list` in turn, the reports to `reports` and the
// rest to the error stream, and tells `verdict` each outcome; stops once a
// report cannot be written. Expects the plug-in loaded.
void CheckInProgram(const FileList& list, const CheckSettings& settings, ReportWriter& reports,
                    Verdict& verdict);

} // namespace tessarin_host
