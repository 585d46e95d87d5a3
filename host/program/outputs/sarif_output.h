// The run as one SARIF 2.1.0 log, for code-review tools: a result for each
// object with duplicate edges, each file that could not be read and each run
// that did not finish, placed on the lines of the mesh files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "file_outcome.h"

namespace tessarin_host {

struct SarifTool {
    std::string name;
    std::string version;
    // The page that documents the log; its rules' help points into it.
    // Empty: no help URI.
    std::string docsUri = {};
};

// What code scanning takes of a log: the results of one run, and the
// locations of one result (it shows 100).
inline constexpr std::size_t kMaxSarifResults = 25000;
inline constexpr std::size_t kMaxSarifLocations = 1000;
inline constexpr std::size_t kDefaultSarifLocations = 100;

// An object of the baseline with duplicates that this run found without
// any: its check is clean now, or it is gone.
struct AbsentObject {
    std::string file;
    std::string fullName;
    long long baselinePairs = 0;
    // Its file or the object itself is no longer among those checked.
    bool gone = false;
};

struct SarifLogText {
    std::string text;
    // The results of objects with duplicates left out to stay within
    // `maxResults`.
    std::size_t resultsOmitted = 0;
};

// The rules, by their ids, in the order of the log's rule list.
inline constexpr const char* kDuplicateEdgesRule = "duplicate-edges";
inline constexpr const char* kUnreadableFileRule = "unreadable-mesh-file";
inline constexpr const char* kIncompleteCheckRule = "incomplete-check";

// The log of the files' outcomes, in their order, as JSON text. Files are
// placed relative to `sourceRoot`, the folder that paths are relative to,
// under the base id "%SRCROOT%"; a file outside it gets an absolute URI. A
// result of duplicate edges says briefly what and how many ("a: 3,200
// duplicate edge pairs at threshold 0.001; 100 of 6,400 edges located"),
// and each location names its edge, its vertices and the edge it doubles.
// Every result carries partialFingerprints made of its file, its object and
// its counts, the same from run to run while they are. Past `maxResults`
// results, every problem is kept and then the results of the objects with
// the most pairs; a notification of the invocation says how many were left
// out. With a baseline (objects' `baseline` set), results carry their
// baselineState and `absent` adds an absent result each.
SarifLogText SarifLog(const std::vector<FileOutcome>& outcomes, const SarifTool& tool,
                      const std::filesystem::path& sourceRoot,
                      const std::vector<AbsentObject>& absent = {},
                      std::size_t maxResults = kMaxSarifResults);

// The log of results made already, in their order (those of shards' logs,
// say), kept within `maxResults` as SarifLog keeps them; `omittedBefore`
// results were left out already. `complete`: every file was read and every
// check finished.
SarifLogText SarifLogOfResults(nlohmann::ordered_json results, const SarifTool& tool,
                               const std::filesystem::path& sourceRoot, bool complete,
                               std::size_t maxResults = kMaxSarifResults,
                               std::size_t omittedBefore = 0);

// "3,200": the count with a comma between each group of three digits.
std::string WithThousands(long long count);

// A 64-bit FNV-1a hash of `bytes`, as 16 hex digits: the same on every
// machine.
std::string StableHash(std::string_view bytes);

// A path as a URI reference relative to `sourceRoot`, or as an absolute
// file URI when it lies outside it; the bool tells which.
std::pair<std::string, bool> FileUri(const std::string& path,
                                     const std::filesystem::path& sourceRoot);

} // namespace tessarin_host
