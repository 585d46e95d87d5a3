// How a job checks the files that the run feeds it, as the run sends it in
// the job's settings frame.
#pragma once

#include <optional>
#include <string>

#include "file_check.h"

namespace tessarin_host {

struct JobCheckSettings {
    // As the run checks its files, but for what is the job's own: its
    // reading threads, its weld's stop and its baseline, which it reads from
    // `baseline`.
    CheckSettings check;
    // The plug-in the run loaded, as an absolute path.
    std::string plugin;
    // The baseline file, as named; none: no baseline.
    std::optional<std::string> baseline;
    // The job sends progress frames.
    bool progress = false;
};

// The bytes of a settings frame that carries `settings`.
std::string JobCheckSettingsBytes(const JobCheckSettings& settings);

// The settings that a settings frame carries; throws std::invalid_argument,
// saying what is wrong, for bytes that no run sent.
JobCheckSettings JobCheckSettingsOfBytes(const std::string& bytes);

} // namespace tessarin_host
