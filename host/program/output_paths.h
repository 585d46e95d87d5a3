// Where the files that the program writes beside its reports go: for each
// mesh file checked, its overlay and its welded copy, each in a folder of
// the user's choice. Nothing is ever written over a file being checked,
// and no two files checked share one output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessarin_host {

struct OutputPaths {
    // <folder>/<name>.duplicates.obj, <name> the file's name without its
    // extension.
    std::optional<std::filesystem::path> overlay;
    // <folder>/<the file's name>.
    std::optional<std::filesystem::path> weldedCopy;
    // Why an output that was asked for has no path: "its welded copy would
    // be written over the file itself".
    std::vector<std::string> problems;
};

// The outputs of each of `files`, in order, in the folders given (none: no
// such output). An output that would be one of the files, or the same as
// an output of a file before it, is refused with a problem. Files are told
// apart by their canonical paths, so a link or a "../" does not hide one.
std::vector<OutputPaths> PlanOutputPaths(const std::vector<std::filesystem::path>& files,
                                         const std::optional<std::filesystem::path>& overlays,
                                         const std::optional<std::filesystem::path>& weldedCopies);

// True when writing `output` would write over one of `files`.
bool IsOneOf(const std::filesystem::path& output, const std::vector<std::filesystem::path>& files);

} // namespace tessarin_host
