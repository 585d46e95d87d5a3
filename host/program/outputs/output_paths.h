// Where the files that the program writes go: the reports a user names
// (--output, --html, --summary-json), and for each mesh file checked, its
// overlay and its welded copy, each in a folder of the user's choice.
// Nothing is ever written over a file that the run reads, and no two
// outputs share one file.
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
// an output of a file before it, is refused with a problem. Two paths are
// one file when they lead to the same file (FileIdentity: a hard link, a
// symbolic link, "../" or on Windows another case does not hide one), or,
// for a file not there yet, when their NameKeyOf is the same.
std::vector<OutputPaths> PlanOutputPaths(const std::vector<std::filesystem::path>& files,
                                         const std::optional<std::filesystem::path>& overlays,
                                         const std::optional<std::filesystem::path>& weldedCopies);

// An output that the user names by its path.
struct NamedOutput {
    // "--html".
    std::string option;
    // As given.
    std::string name;
    std::filesystem::path path;
};

// Everything a run would write, planned before anything is checked: why it
// cannot be written as asked, a message each, none when it can. `files`
// are the files checked, shown as `shownFiles` says; `fileList` the file
// that lists them, if one does. A named output may be none of the files
// read nor another output; each file's overlay and welded copy are planned
// as PlanOutputPaths plans them, and may not be the file list nor a named
// output either ("a.obj: its welded copy would be fx/a.obj, which --html
// writes too").
std::vector<std::string> RunOutputProblems(
    const std::vector<std::filesystem::path>& files, const std::vector<std::string>& shownFiles,
    const std::optional<std::filesystem::path>& fileList, const std::vector<NamedOutput>& named,
    const std::optional<std::filesystem::path>& overlays,
    const std::optional<std::filesystem::path>& weldedCopies);

} // namespace tessarin_host
