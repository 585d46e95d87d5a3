// The program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "checked_output.h"

namespace tessarin_host {

struct Options {
    std::vector<std::string> files;
    // Passed to the command as its argument, as text; none: the command's
    // own default.
    std::optional<std::string> threshold;
    bool json = false;
    bool check = false;
    bool noProgress = false;
    // Empty: the plug-in beside the program.
    std::string plugin;
};

// Fills `options` from the command line. Returns an exit status when the
// program is to end at once: 0 after writing the help to `output`; 2 after a
// message on the error stream for a usage error (an unknown option, no file,
// an option whose value is missing or empty, a threshold that is not a
// positive number) or for help that could not be written.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options,
                                CheckedOutput& output);

} // namespace tessarin_host
