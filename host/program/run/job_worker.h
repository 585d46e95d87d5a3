// The program as a job of another run (job_runner.h).
#pragma once

#include "options.h"

namespace tessarin_host {

// Checks the files that the run feeds this job and sends back what it shows
// and finds. Returns the exit status: 2 when the plug-in cannot be loaded.
int RunAsJob(const Options& options, const char* argv0);

} // namespace tessarin_host
