// Checking files in jobs: separate runs of the program, each with a host of
// its own, fed files ahead of the one it checks, whose outputs come back in
// file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "job_protocol.h"

namespace tessarin_host {

// A file to check in a job: its path, handed to the job as it is, and its
// size in bytes, which decides how many files a job holds.
struct JobFile {
    std::string path;
    std::uintmax_t bytes = 0;
};

// A job holds files beyond the one it checks, so that it does not wait for
// the program between files: up to kHeldFiles of them, and no more once they
// hold kHeldBytes. Handed one file at a time, 50,000 files of two quads
// took 23 s with 2 jobs against 5 s in one process: a job waited some
// 0.8 ms between files for a check of 0.1 ms.
inline constexpr std::size_t kHeldFiles = 64;
inline constexpr std::uintmax_t kHeldBytes = 1 << 20;

// How many of at most `most` jobs pay for themselves on `files`: one for
// each kJobWork bytes of work, where a file's work is its bytes and
// kFileWork more. Starting a job and loading its plug-in takes some 7 ms,
// while the program itself checks a file of two quads in 0.11 ms and reads
// 70 MB a second: 2 jobs were slower than 1 on 200 such files and faster
// on 400 (2 start from 250).
// Fewer than 2 means that the files are checked in the program itself.
inline constexpr std::uintmax_t kFileWork = 8 << 10;
inline constexpr std::uintmax_t kJobWork = 1 << 20;
std::size_t JobsThatPay(const std::vector<JobFile>& files, std::size_t most);

struct JobSettings {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    // What each job is sent first, in its settings frame: how it checks the
    // files.
    std::string checkSettings;
    std::size_t jobs = 1;
};

// What the runner tells, all on the calling thread.
struct JobListener {
    // A frame of file `file`, in file order: every frame of a file before
    // any of the next file's, and frames of the first file not yet done as
    // they come. Its outcome frame is its last.
    std::function<void(std::size_t file, const JobFrame& frame)> frame;
    // The job checking `file` ended before the file's outcome came: how it
    // ended. In file order, in place of the outcome.
    std::function<void(std::size_t file, const std::string& how)> lost;
    // A progress frame of the job in `slot` (0 to jobs - 1), checking
    // `file`, as it comes.
    std::function<void(std::size_t slot, std::size_t file, const std::string& bytes)> progress;
    // Called about every 100 ms while the runner waits, for a redraw.
    std::function<void()> idle;
};

// Checks `files` in at most `settings.jobs` jobs at once and tells
// `listener` what they send back. A job that ends loses the file it checks
// only; the files it held and had not begun, and the next files, go to a
// new job. Finished files wait for those before them, and at most
// 2 * kHeldFiles files a job are handed and not yet told, so that memory
// stays bounded. Returns the number of files that were not checked because
// the run was cancelled: never handed to a job, or let go by a job unbegun.
// Throws std::runtime_error when no job can be started.
std::size_t RunJobs(const std::vector<JobFile>& files, const JobSettings& settings,
                    const JobListener& listener);

// Makes the running RunJobs cancel: each job cancels its scan and the
// file's other runs and begins none of the files it holds, and no new file
// is handed out. Safe to call from a
// signal handler and from any thread.
void CancelJobs() noexcept;

} // namespace tessarin_host
