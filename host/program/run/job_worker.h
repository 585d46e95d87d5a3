// The program as a job of another run (job_runner.h).
#pragma once

namespace tessarin_host {

// Checks the files that the run feeds this job, as its settings frame says,
// and sends back what it shows and finds. Returns the exit status: 2 when
// the settings make no sense, or the plug-in or the baseline cannot be
// loaded.
int RunAsJob();

} // namespace tessarin_host
