// The job's side of checking files in jobs (job_runner.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessarin_host {

// The job's side, in the program started as a job: reads frames from the
// standard input, calls `begin` with the bytes of the settings frame and,
// for each file, calls `check` with the file's path and a function that
// sends a frame back. A status other than 0 from `begin` ends the job at
// once with that status. Once the program asks to cancel,
// `cancelled` is called, from another thread, and each file not yet begun
// is answered with a not-checked frame. Returns when the
// program asks no more, or at once (exiting) when it has gone. Returns the
// exit status.
int ServeJobs(
    const std::function<int(const std::string& settings)>& begin,
    const std::function<void(const std::string& file,
                             const std::function<void(char, std::string_view)>& send)>& check,
    const std::function<void()>& cancelled);

} // namespace tessarin_host
