// The run as one SARIF 2.1.0 log, for code-review tools: a result for each
// object with duplicate edges, each file that could not be read and each run
// that did not finish, placed on the lines of the mesh files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "file_outcome.h"

namespace tessarin_host {

struct SarifTool {
    std::string name;
    std::string version;
};

// The rules, by their ids, in the order of the log's rule list.
inline constexpr const char* kDuplicateEdgesRule = "duplicate-edges";
inline constexpr const char* kUnreadableFileRule = "unreadable-mesh-file";
inline constexpr const char* kIncompleteCheckRule = "incomplete-check";

// The log of the files' outcomes, in their order, as JSON text. Files are
// placed relative to `sourceRoot`, the folder that paths are relative to,
// under the base id "%SRCROOT%"; a file outside it gets an absolute URI. A
// result of duplicate edges lists the locations its outcome holds and says
// how many more there are.
std::string SarifLog(const std::vector<FileOutcome>& outcomes, const SarifTool& tool,
                     const std::filesystem::path& sourceRoot);

// A path as a URI reference relative to `sourceRoot`, or as an absolute
// file URI when it lies outside it; the bool tells which.
std::pair<std::string, bool> FileUri(const std::string& path,
                                     const std::filesystem::path& sourceRoot);

} // namespace tessarin_host
