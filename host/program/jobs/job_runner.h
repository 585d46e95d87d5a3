// Checking files in jobs: separate runs of the program, each with a host of
// its own, fed one file at a time, whose outputs come back in file order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "job_protocol.h"

namespace tessarin_host {

struct JobSettings {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::size_t jobs = 1;
};

// What the runner tells, all on the calling thread.
struct JobListener {
    // A frame of file `file`, in file order: every frame of a file before
    // any of the next file's, and frames of the first file not yet done as
    // they come. Its outcome frame is its last.
    std::function<void(std::size_t file, const JobFrame& frame)> frame;
    // The job that held `file` ended before the file's outcome came: how it
    // ended. In file order, in place of the outcome.
    std::function<void(std::size_t file, const std::string& how)> lost;
    // A progress frame of the job in `slot` (0 to jobs - 1), checking
    // `file`, as it comes.
    std::function<void(std::size_t slot, std::size_t file, const std::string& bytes)> progress;
    // Called about every 100 ms while the runner waits, for a redraw.
    std::function<void()> idle;
};

// Checks `files` (paths, handed to the jobs as they are) in at most
// `settings.jobs` jobs at once and tells `listener` what they send back.
// A job that ends while it holds a file loses that file only; the next file
// goes to a new job. Finished files wait for those before them, and at most
// twice as many files as there are jobs are started and not yet told, so
// that memory stays bounded. Returns the number of files that were never
// handed to a job because the run was cancelled (the last ones). Throws
// std::runtime_error when no job can be started.
std::size_t RunJobs(const std::vector<std::string>& files, const JobSettings& settings,
                    const JobListener& listener);

// Makes the running RunJobs cancel: each job cancels its scan and the
// file's other runs, and no new file is handed out. Safe to call from a
// signal handler and from any thread.
void CancelJobs() noexcept;

// The job's side, in the program started as a job: reads frames from the
// standard input and, for each file, calls `check` with the file's path and
// a function that sends a frame back. `cancelled` turns true, from another
// thread, once the program asks to cancel, and stays so. Returns when the
// program asks no more, or at once (exiting) when it has gone. Returns the
// exit status.
int ServeJobs(
    const std::function<void(const std::string& file,
                             const std::function<void(char, std::string_view)>& send)>& check,
    const std::function<void()>& cancelled);

} // namespace tessarin_host
